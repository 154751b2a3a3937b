// The main window's eighteen header texts: seven from the COFF file header,
// eleven from the optional header (always read in the PE32 layout).
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "image/pe_format.h"
#include "image/pe_image.h"
#include "res/resource.h"
#include "views/window_description.h"
#include "views/window_tables.h"
#include "views/window_texts.h"

// This window's own texts (the templates hold their own copies).
inline constexpr const char16_t* kFileHeaderHeading = u"\"文件头\"信息";
inline constexpr const char16_t* kOptionalHeaderHeading = u"\"选项头\"信息";

inline constexpr const char16_t* kMachineLabel = u"运行平台(CPU)";
inline constexpr const char16_t* kNumberOfSectionsLabel = u"文件中段的个数";
inline constexpr const char16_t* kTimeDateStampLabel = u"文件创建日期";
inline constexpr const char16_t* kPointerToSymbolTableLabel = u"Coff符号表的文件偏移";
inline constexpr const char16_t* kNumberOfSymbolsLabel = u"Coff符号表中的符号数";
inline constexpr const char16_t* kSizeOfOptionalHeaderLabel = u"\"选项头\"大小";
inline constexpr const char16_t* kFileCharacteristicsLabel = u"属性标志";

inline constexpr const char16_t* kEntryPointLabel = u"程序入口";
inline constexpr const char16_t* kImageBaseLabel = u"进程首选基址";
inline constexpr const char16_t* kBaseOfCodeLabel = u"代码段起始RVA";
inline constexpr const char16_t* kBaseOfDataLabel = u"数据段起始RVA";
inline constexpr const char16_t* kSizeOfImageLabel = u"内存映像总大小";
inline constexpr const char16_t* kSizeOfHeadersLabel = u"\"头部+段表\"大小";
inline constexpr const char16_t* kSectionAlignmentLabel = u"段内存对齐粒度";
inline constexpr const char16_t* kFileAlignmentLabel = u"段文件对齐粒度";
inline constexpr const char16_t* kSubsystemLabel = u"子系统";
inline constexpr const char16_t* kCheckSumLabel = u"校验码";
inline constexpr const char16_t* kDllCharacteristicsLabel = u"DLL标志";

// Shown in place of a header's fields when the file lacks it.
inline constexpr const char16_t* kNoFileHeaderMessage = u"无法获取PE文件头!";
inline constexpr const char16_t* kNoOptionalHeaderMessage = u"无法获取PE选项头!";

constexpr size_t kFileHeaderTextCount = 7;
constexpr size_t kOptionalHeaderTextCount = 11;

// In writing order, which is also the order of the dump.
inline constexpr std::array<WindowField, kFileHeaderTextCount> kFileHeaderFields = {{
    {IDC_MACHINE, kMachineLabel, "Machine", {offsetof(pe::IMAGE_FILE_HEADER, Machine), 16, 4}},
    {IDC_NUMBER_OF_SECTIONS,
     kNumberOfSectionsLabel,
     "NumberOfSections",
     {offsetof(pe::IMAGE_FILE_HEADER, NumberOfSections), 16, 4}},
    {IDC_TIME_DATE_STAMP,
     kTimeDateStampLabel,
     "TimeDateStamp",
     {offsetof(pe::IMAGE_FILE_HEADER, TimeDateStamp), 32, 8}},
    {IDC_POINTER_TO_SYMBOL_TABLE,
     kPointerToSymbolTableLabel,
     "PointerToSymbolTable",
     {offsetof(pe::IMAGE_FILE_HEADER, PointerToSymbolTable), 32, 8}},
    {IDC_NUMBER_OF_SYMBOLS,
     kNumberOfSymbolsLabel,
     "NumberOfSymbols",
     {offsetof(pe::IMAGE_FILE_HEADER, NumberOfSymbols), 32, 8}},
    {IDC_SIZE_OF_OPTIONAL_HEADER,
     kSizeOfOptionalHeaderLabel,
     "SizeOfOptionalHeader",
     {offsetof(pe::IMAGE_FILE_HEADER, SizeOfOptionalHeader), 16, 4}},
    {IDC_CHARACTERISTICS,
     kFileCharacteristicsLabel,
     "Characteristics",
     {offsetof(pe::IMAGE_FILE_HEADER, Characteristics), 16, 4}},
}};

// Subsystem is 16 bits shown with eight digits and CheckSum 32 bits padded only
// to four: the window has always shown them so.
inline constexpr std::array<WindowField, kOptionalHeaderTextCount> kOptionalHeaderFields = {{
    {IDC_ENTRY_POINT,
     kEntryPointLabel,
     "AddressOfEntryPoint",
     {offsetof(pe::IMAGE_OPTIONAL_HEADER32, AddressOfEntryPoint), 32, 8}},
    {IDC_IMAGE_BASE,
     kImageBaseLabel,
     "ImageBase",
     {offsetof(pe::IMAGE_OPTIONAL_HEADER32, ImageBase), 32, 8}},
    {IDC_BASE_OF_CODE,
     kBaseOfCodeLabel,
     "BaseOfCode",
     {offsetof(pe::IMAGE_OPTIONAL_HEADER32, BaseOfCode), 32, 8}},
    {IDC_BASE_OF_DATA,
     kBaseOfDataLabel,
     "BaseOfData",
     {offsetof(pe::IMAGE_OPTIONAL_HEADER32, BaseOfData), 32, 8}},
    {IDC_SIZE_OF_IMAGE,
     kSizeOfImageLabel,
     "SizeOfImage",
     {offsetof(pe::IMAGE_OPTIONAL_HEADER32, SizeOfImage), 32, 8}},
    {IDC_SIZE_OF_HEADERS,
     kSizeOfHeadersLabel,
     "SizeOfHeaders",
     {offsetof(pe::IMAGE_OPTIONAL_HEADER32, SizeOfHeaders), 32, 8}},
    {IDC_SECTION_ALIGNMENT,
     kSectionAlignmentLabel,
     "SectionAlignment",
     {offsetof(pe::IMAGE_OPTIONAL_HEADER32, SectionAlignment), 32, 8}},
    {IDC_FILE_ALIGNMENT,
     kFileAlignmentLabel,
     "FileAlignment",
     {offsetof(pe::IMAGE_OPTIONAL_HEADER32, FileAlignment), 32, 8}},
    {IDC_SUBSYSTEM,
     kSubsystemLabel,
     "Subsystem",
     {offsetof(pe::IMAGE_OPTIONAL_HEADER32, Subsystem), 16, 8}},
    {IDC_CHECKSUM,
     kCheckSumLabel,
     "CheckSum",
     {offsetof(pe::IMAGE_OPTIONAL_HEADER32, CheckSum), 32, 4}},
    {IDC_DLL_CHARACTERISTICS,
     kDllCharacteristicsLabel,
     "DllCharacteristics",
     {offsetof(pe::IMAGE_OPTIONAL_HEADER32, DllCharacteristics), 16, 4}},
}};

// The main window's two blocks: the file header, then the optional header,
// each shown only when its header lies wholly in the file.
extern const WindowDescription kMainWindowDescription;
