// The rows of the section table window: one per usable section header, in
// table order, each six texts in the order of the list's columns.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "image/pe_image.h"
#include "views/window_description.h"
#include "views/window_tables.h"
#include "views/window_texts.h"

// This window's own column headings.
inline constexpr const char16_t* kSectionNameHeading = u"段名";
inline constexpr const char16_t* kVirtualSizeHeading = u"段\"实际大小\"";
inline constexpr const char16_t* kPointerToRawDataHeading = u"文件偏移";
inline constexpr const char16_t* kSizeOfRawDataHeading = u"段\"扇区取整\"大小";

constexpr size_t kSectionColumnCount = 6;

// The list shows the RVA before the size in memory and the file offset before
// the size in the file, unlike the order of the fields in the header.
inline constexpr std::array<ListColumn, kSectionColumnCount> kSectionColumns = {{
    {kSectionNameHeading, 60},
    {kRvaText, 80},
    {kVirtualSizeHeading, 96},
    {kPointerToRawDataHeading, 80},
    {kSizeOfRawDataHeading, 120},
    {kCharacteristicsText, 80},
}};

struct SectionRow {
    std::array<std::u16string, kSectionColumnCount> texts;  // in column order
};

// One row per header of the image's section table (GetSectionTable), none
// without a file header, handed to `each` one at a time in one record filled
// anew for each row; `each` may move the texts out.
void ForEachSectionRow(const PeImage& image, const std::function<void(SectionRow&)>& each);

// The section table window's block: its list.
extern const WindowDescription kSectionWindowDescription;
