// The texts that more than one window shows: every window's title (a button
// or label that leads to a window carries it), the data directory's entry
// labels (each is also the title of the window its entry leads to, if any),
// the few column texts that several lists share, and the program's own
// messages. A window's other labels, headings and messages live with its
// field and column tables in views/<window>_rows.h. The windows,
// marrowby-dump's text form and the rows take every text from one of those
// two places; the dialog templates in res/ hold their own copies (the
// resource compiler cannot read C++), and tests/windows/window_tables_test.cpp
// holds the two against each other.
#pragma once

// ---- Window titles ------------------------------------------------------------
// A button or label that leads to a window carries that window's title.
inline constexpr const char16_t* kMainWindowTitle = u"PE文件分析器";
inline constexpr const char16_t* kAboutBoxTitle = u"关于Marrowby";
inline constexpr const char16_t* kSectionWindowTitle = u"段表";
inline constexpr const char16_t* kDataDirectoryWindowTitle = u"数据目录";
inline constexpr const char16_t* kExportWindowTitle = u"导出符号表";
inline constexpr const char16_t* kImportWindowTitle = u"导入符号表";
// The open-file dialog's title, and the main window's button that opens it.
inline constexpr const char16_t* kOpenFileTitle = u"打开文件";

// ---- Shared by several windows --------------------------------------------------
// The RVA column of the section and export lists, and the heading over the
// data directory's RVA fields.
inline constexpr const char16_t* kRvaText = u"相对虚址";
// The section list's Characteristics column, and the export directory's
// Characteristics field.
inline constexpr const char16_t* kCharacteristicsText = u"段属性";
// The name column of the export list and of the thunk list.
inline constexpr const char16_t* kFunctionNameText = u"函数名";

// ---- Data directory entries -------------------------------------------------------
// The labels of entries 2 to 15; entries 0 and 1 carry the titles of the
// export and import windows. A window opened from an entry takes its label as
// its title.
inline constexpr const char16_t* kResourceLabel = u"资源数据";
inline constexpr const char16_t* kExceptionLabel = u"异常目录";
inline constexpr const char16_t* kSecurityLabel = u"安全目录";
inline constexpr const char16_t* kBaseRelocationLabel = u"重定位表";
inline constexpr const char16_t* kDebugLabel = u"调试目录";
inline constexpr const char16_t* kArchitectureLabel = u"版权信息";
inline constexpr const char16_t* kGlobalPointerLabel = u"机器值";
inline constexpr const char16_t* kTlsLabel = u"TLS目录表";
inline constexpr const char16_t* kLoadConfigLabel = u"载入配置表";
inline constexpr const char16_t* kBoundImportLabel = u"绑定的导入表";
inline constexpr const char16_t* kIatLabel = u"IAT";
inline constexpr const char16_t* kDelayImportLabel = u"延迟加载的导入表";
inline constexpr const char16_t* kComDescriptorLabel = u"COM";
inline constexpr const char16_t* kReservedLabel = u"未使用";

// ---- Messages -----------------------------------------------------------------
// Every message box bears this caption, but for the one of the export window
// (kExportTableUnreadableMessage in views/export_rows.h), which bears the
// system's default. A window's own messages live in its rows header.
inline constexpr const char16_t* kMessageCaption = u"消息";
inline constexpr const char16_t* kLoadFailedMessage = u"载入文件失败!";
inline constexpr const char16_t* kNotPeMessage = u"无效的PE文件!";
