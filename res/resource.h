// Resource and control identifiers. The numbers are fixed: templates, icons,
// bitmaps and controls are found by them.
#pragma once

// Dialog templates
#define IDD_ABOUT 128
#define IDD_MAIN 129
#define IDD_SECTIONS 130
#define IDD_DATA_DIRECTORY 131
#define IDD_EXPORTS 132
#define IDD_IMPORTS 133

// Bitmaps and icons
#define IDB_FOLDER 100
#define IDB_CHOOSE_BUTTON 101
#define IDI_MARROWBY 109
#define IDI_SMALL 110

// Main window and about box
#define IDC_ABOUT_ICON 111
#define IDC_ABOUT 112
#define IDC_EXIT 113
#define IDC_PATH 114
#define IDC_SHOW_SECTIONS 117
#define IDC_SHOW_DATA_DIRECTORY 118
#define IDC_OPEN 124
#define IDC_FOLDER_PICTURE 126

// File-header fields
#define IDC_MACHINE 134
#define IDC_NUMBER_OF_SECTIONS 135
#define IDC_TIME_DATE_STAMP 136
#define IDC_POINTER_TO_SYMBOL_TABLE 137
#define IDC_NUMBER_OF_SYMBOLS 138
#define IDC_SIZE_OF_OPTIONAL_HEADER 139
#define IDC_CHARACTERISTICS 140

// Optional-header fields
#define IDC_ENTRY_POINT 1062
#define IDC_IMAGE_BASE 1063
#define IDC_BASE_OF_CODE 1064
#define IDC_BASE_OF_DATA 1065
#define IDC_SIZE_OF_IMAGE 1066
#define IDC_SIZE_OF_HEADERS 1067
#define IDC_SECTION_ALIGNMENT 1068
#define IDC_FILE_ALIGNMENT 1069
#define IDC_SUBSYSTEM 1070
#define IDC_CHECKSUM 1071
#define IDC_DLL_CHARACTERISTICS 1072

// The "退出" button of every secondary window
#define IDC_CLOSE 115

// Section table window
#define IDC_SECTION_LIST 116

// Data directory window: RVA fields 1001-1016, size fields 1017-1032
#define IDC_DATA_DIRECTORY_RVA_FIRST 1001
#define IDC_DATA_DIRECTORY_SIZE_FIRST 1017
#define IDC_SHOW_EXPORTS 119
#define IDC_SHOW_IMPORTS 120

// Export window
#define IDC_EXPORT_LIST 121
#define IDC_EXPORT_MODULE_NAME 1034
#define IDC_EXPORT_CHARACTERISTICS 1035
#define IDC_EXPORT_TIME_DATE_STAMP 1036
#define IDC_EXPORT_BASE 1037
#define IDC_EXPORT_NAME 1038
#define IDC_EXPORT_NUMBER_OF_FUNCTIONS 1039
#define IDC_EXPORT_NUMBER_OF_NAMES 1040
#define IDC_EXPORT_ADDRESS_OF_FUNCTIONS 1041
#define IDC_EXPORT_ADDRESS_OF_NAMES 1042
#define IDC_EXPORT_ADDRESS_OF_NAME_ORDINALS 1043

// Import window
#define IDC_MODULE_LIST 122
#define IDC_THUNK_LIST 123

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
