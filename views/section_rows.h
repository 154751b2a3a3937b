// The rows of the section table window: one per usable section header, in
// table order, each six texts in the order of the list's columns.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "image/image_bytes.h"

constexpr size_t kSectionColumnCount = 6;

struct SectionColumn {
    const char16_t* heading;  // the list's column heading
    int width;                // the column's width in pixels
    const char* fieldName;    // the IMAGE_SECTION_HEADER field, as the command-line dump names it
};

// The list shows the RVA before the size in memory and the file offset before
// the size in the file, unlike the order of the fields in the header.
inline constexpr std::array<SectionColumn, kSectionColumnCount> kSectionColumns = {{
    {u"段名", 60, "Name"},
    {u"相对虚址", 80, "VirtualAddress"},
    {u"段\"实际大小\"", 96, "VirtualSize"},
    {u"文件偏移", 80, "PointerToRawData"},
    {u"段\"扇区取整\"大小", 120, "SizeOfRawData"},
    {u"段属性", 80, "Characteristics"},
}};

struct SectionRow {
    std::array<std::u16string, kSectionColumnCount> texts;  // in column order
};

// One row per header that GetSectionTable gives; none without a file header.
std::vector<SectionRow> BuildSectionRows(const ImageBytes& image);
// The same rows handed to `each` one at a time, in one record filled anew for
// each row; `each` may move the texts out.
void ForEachSectionRow(const ImageBytes& image, const std::function<void(SectionRow&)>& each);
