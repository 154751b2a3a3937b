// Every word the windows show around their values and every message they
// give, each written once: the windows, marrowby-dump's text form and the
// tables in views/*_rows.h take them from here. The dialog templates in res/
// hold their own copies (the resource compiler cannot read this file);
// tests/windows/window_tables_test.cpp holds the two against each other.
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

// ---- Main window --------------------------------------------------------------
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

// ---- Shared by several windows --------------------------------------------------
// The RVA column of the section and export lists, and the heading over the
// data directory's RVA fields.
inline constexpr const char16_t* kRvaText = u"相对虚址";
// The section list's Characteristics column, and the export directory's
// Characteristics field.
inline constexpr const char16_t* kCharacteristicsText = u"段属性";
// The name column of the export list and of the thunk list.
inline constexpr const char16_t* kFunctionNameText = u"函数名";

// ---- Section table window ---------------------------------------------------------
inline constexpr const char16_t* kSectionNameHeading = u"段名";
inline constexpr const char16_t* kVirtualSizeHeading = u"段\"实际大小\"";
inline constexpr const char16_t* kPointerToRawDataHeading = u"文件偏移";
inline constexpr const char16_t* kSizeOfRawDataHeading = u"段\"扇区取整\"大小";

// ---- Data directory window --------------------------------------------------------
inline constexpr const char16_t* kSizeHeading = u"数据长度";
// The labels of entries 2 to 15; entries 0 and 1 carry the titles of the
// export and import windows.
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

// ---- Export window ----------------------------------------------------------------
inline constexpr const char16_t* kExportTimeDateStampLabel = u"创建时间";
inline constexpr const char16_t* kBaseLabel = u"序号表中的起始序号";
inline constexpr const char16_t* kNameRvaLabel = u"模块名的相对虚址";
inline constexpr const char16_t* kModuleNameLabel = u"模块名";
inline constexpr const char16_t* kNumberOfFunctionsLabel = u"地址表中的条目数";
inline constexpr const char16_t* kNumberOfNamesLabel = u"名称表中的条目数";
inline constexpr const char16_t* kAddressOfFunctionsLabel = u"地址表的相对虚址";
inline constexpr const char16_t* kAddressOfNamesLabel = u"名称表的相对虚址";
inline constexpr const char16_t* kAddressOfNameOrdinalsLabel = u"序号表的相对虚址";
inline constexpr const char16_t* kOrdinalHeading = u"序号";

// ---- Import window ----------------------------------------------------------------
inline constexpr const char16_t* kModuleNameHeading = u"DLL名";
inline constexpr const char16_t* kModuleNameRvaHeading = u"DLL名的RVA";
inline constexpr const char16_t* kImportTimeDateStampHeading = u"时间戳";
inline constexpr const char16_t* kLookupTableRvaHeading = u"INT的RVA";
inline constexpr const char16_t* kAddressTableRvaHeading = u"IAT的RVA";
inline constexpr const char16_t* kForwarderChainHeading = u"ForwarderChin";
inline constexpr const char16_t* kThunkRvaHeading = u"ThunkRVA";
inline constexpr const char16_t* kThunkValueHeading = u"ThunkValue";
inline constexpr const char16_t* kHintHeading = u"Hint";

// ---- Messages -----------------------------------------------------------------
// Every message box bears this caption, but for the one of the export window
// (kExportTableUnreadableMessage), which bears the system's default.
inline constexpr const char16_t* kMessageCaption = u"消息";
inline constexpr const char16_t* kLoadFailedMessage = u"载入文件失败!";
inline constexpr const char16_t* kNotPeMessage = u"无效的PE文件!";
inline constexpr const char16_t* kNoFileHeaderMessage = u"无法获取PE文件头!";
inline constexpr const char16_t* kNoOptionalHeaderMessage = u"无法获取PE选项头!";
inline constexpr const char16_t* kNoExportTableMessage = u"没有导出符号表!";
inline constexpr const char16_t* kNoImportTableMessage = u"没有导入符号表!";
inline constexpr const char16_t* kExportTableUnreadableMessage = u"无法获取导出表!";
inline constexpr const char16_t* kImportTableUnreadableMessage = u"无法获取导入表!";
