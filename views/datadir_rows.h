// The 32 texts of the data directory window: the VirtualAddress and Size of
// all 16 entries at offset 96 of the optional header (the PE32 layout, whatever
// Magic says; NumberOfRvaAndSizes is not consulted).
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "image/image_bytes.h"

constexpr size_t kDataDirectoryEntryCount = 16;

struct DataDirectoryEntryInfo {
    const char16_t* label;  // the label beside the entry's fields
    const char* entryName;  // the IMAGE_DIRECTORY_ENTRY_ name, as the command-line dump names it
};

inline constexpr std::array<DataDirectoryEntryInfo, kDataDirectoryEntryCount>
    kDataDirectoryEntries = {{
        {u"导出符号表", "EXPORT"},
        {u"导入符号表", "IMPORT"},
        {u"资源数据", "RESOURCE"},
        {u"异常目录", "EXCEPTION"},
        {u"安全目录", "SECURITY"},
        {u"重定位表", "BASERELOC"},
        {u"调试目录", "DEBUG"},
        {u"版权信息", "ARCHITECTURE"},
        {u"机器值", "GLOBALPTR"},
        {u"TLS目录表", "TLS"},
        {u"载入配置表", "LOAD_CONFIG"},
        {u"绑定的导入表", "BOUND_IMPORT"},
        {u"IAT", "IAT"},
        {u"延迟加载的导入表", "DELAY_IMPORT"},
        {u"COM", "COM_DESCRIPTOR"},
        {u"未使用", "RESERVED"},
    }};

struct DataDirectoryTexts {
    bool hasOptionalHeader = false;  // false: GetOptionalHeader gave null, every text empty
    // "%08lX" of each entry's fields, in entry order; a value that does not
    // lie wholly in the file is an empty text.
    std::array<std::u16string, kDataDirectoryEntryCount> rva;
    std::array<std::u16string, kDataDirectoryEntryCount> size;
};

DataDirectoryTexts BuildDataDirectoryTexts(const ImageBytes& image);
