// The words the windows show around their texts: titles, panel headings,
// labels beside fields and the messages of missing headers and tables. The
// text form of the dump repeats them so that it reads like the windows.
#pragma once

#include <array>
#include <cstddef>

// Window titles and panel headings.
inline constexpr const char16_t* kFileHeaderHeading = u"\"文件头\"信息";
inline constexpr const char16_t* kOptionalHeaderHeading = u"\"选项头\"信息";
inline constexpr const char16_t* kSectionWindowTitle = u"段表";
inline constexpr const char16_t* kDataDirectoryWindowTitle = u"数据目录";
inline constexpr const char16_t* kExportWindowTitle = u"导出符号表";
inline constexpr const char16_t* kImportWindowTitle = u"导入符号表";

// The data directory window's headings over its RVA and size fields.
inline constexpr const char16_t* kDataDirectoryRvaHeading = u"相对虚址";
inline constexpr const char16_t* kDataDirectorySizeHeading = u"数据长度";

// What the main window reports for a file it cannot load or that is not a
// PE image.
inline constexpr const char16_t* kLoadFailedMessage = u"载入文件失败!";
inline constexpr const char16_t* kNotPeMessage = u"无效的PE文件!";

// What the windows report when a header or a table cannot be found.
inline constexpr const char16_t* kNoFileHeaderMessage = u"无法获取PE文件头!";
inline constexpr const char16_t* kNoOptionalHeaderMessage = u"无法获取PE选项头!";
inline constexpr const char16_t* kNoExportTableMessage = u"没有导出符号表!";
inline constexpr const char16_t* kNoImportTableMessage = u"没有导入符号表!";

// The label beside the field with this control id (main window and export
// window), or null for an id that has none.
const char16_t* LabelOfControl(int controlId);

// The export window's ten fields as a reader meets them: the left column from
// the top (the module name last), then the right one.
inline constexpr std::array<int, 10> kExportFieldLayout = {1035, 1036, 1037, 1038, 1034,
                                                           1039, 1040, 1041, 1042, 1043};
