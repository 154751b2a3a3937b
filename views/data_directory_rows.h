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

// The edit controls of the window's two columns: entry i's VirtualAddress in
// IDC_DATA_DIRECTORY_RVA_FIRST + i, its Size in IDC_DATA_DIRECTORY_SIZE_FIRST
// + i, in the list's order (row by row, RVA before Size).
extern const std::array<int, 2 * pe::kDirectoryEntryCount> kDataDirectoryCellControls;

// The data directory window's block: the 16 entries as a labelled list, each
// "%08lX" of VirtualAddress and Size; a value that does not lie wholly in the
// file, and every value without an optional header, is an empty text.
extern const WindowDescription kDataDirectoryWindowDescription;
