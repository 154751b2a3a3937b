// The 32 texts of the data directory window: the VirtualAddress and Size of
// all 16 entries at offset 96 of the optional header (the PE32 layout, whatever
// Magic says; NumberOfRvaAndSizes is not consulted).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "image/pe_format.h"
#include "image/pe_image.h"
#include "views/window_description.h"
#include "views/window_tables.h"
#include "views/window_texts.h"

// The heading over the Size fields (the template holds its own copy).
inline constexpr const char16_t* kSizeHeading = u"数据长度";

// The label beside each entry's two fields, in entry order.
inline constexpr std::array<const char16_t*, pe::kDirectoryEntryCount> kDataDirectoryLabels = {
    kExportWindowTitle, kImportWindowTitle, kResourceLabel,
    kExceptionLabel,    kSecurityLabel,     kBaseRelocationLabel,
    kDebugLabel,        kArchitectureLabel, kGlobalPointerLabel,
    kTlsLabel,          kLoadConfigLabel,   kBoundImportLabel,
    kIatLabel,          kDelayImportLabel,  kComDescriptorLabel,
    kReservedLabel,
};

// The two values of each entry; the window shows them as fields in two
// columns under these headings, marrowby-dump as a list with the labels
// before the rows.
inline constexpr std::array<ListColumn, 2> kDataDirectoryColumns = {{
    {kRvaText, 0},
    {kSizeHeading, 0},
}};

struct DataDirControlRow {
    int32_t rvaControl;   // edit control for the entry's VirtualAddress
    int32_t sizeControl;  // edit control for the entry's Size
};

// Row i (entry order) holds IDC_DATA_DIRECTORY_RVA_FIRST + i and
// IDC_DATA_DIRECTORY_SIZE_FIRST + i.
extern const DataDirControlRow g_DataDirControls[pe::kDirectoryEntryCount];

struct DataDirectoryTexts {
    bool hasOptionalHeader = false;  // false: GetOptionalHeader gave null, every text empty
    // "%08lX" of each entry's fields, in entry order; a value that does not
    // lie wholly in the file is an empty text.
    std::array<std::u16string, pe::kDirectoryEntryCount> rva;
    std::array<std::u16string, pe::kDirectoryEntryCount> size;
};

DataDirectoryTexts BuildDataDirectoryTexts(const PeImage& image);

// The data directory window's block: the 16 entries as a labelled list.
extern const WindowDescription kDataDirectoryWindowDescription;
