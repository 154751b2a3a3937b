/*
 * Turns the data directory entries into rows of two hexadecimal texts and describes the window
 * that shows them. The description holds one block with one list part, and that part names
 * EntryTexts as the source of its rows. EntryTexts hands its rows one by one to the visitor it is
 * given. The same part carries the edit controls, so the rows and cells must come in the order of
 * kDataDirectoryCellControls.
 */
#include "views/data_directory_rows.h"

#include <cstddef>
#include <iterator>

#include "image/pe_format.h"
#include "res/resource.h"
#include "views/hex_text.h"

// The cell in row r, column c stands at index 2 * r + c: index 7 is row 3's Size,
// IDC_DATA_DIRECTORY_SIZE_FIRST + 3.
const std::array<int, 2 * pe::kDirectoryEntryCount> kDataDirectoryCellControls = {
    IDC_DATA_DIRECTORY_RVA_FIRST + 0,  IDC_DATA_DIRECTORY_SIZE_FIRST + 0,
    IDC_DATA_DIRECTORY_RVA_FIRST + 1,  IDC_DATA_DIRECTORY_SIZE_FIRST + 1,
    IDC_DATA_DIRECTORY_RVA_FIRST + 2,  IDC_DATA_DIRECTORY_SIZE_FIRST + 2,
    IDC_DATA_DIRECTORY_RVA_FIRST + 3,  IDC_DATA_DIRECTORY_SIZE_FIRST + 3,
    IDC_DATA_DIRECTORY_RVA_FIRST + 4,  IDC_DATA_DIRECTORY_SIZE_FIRST + 4,
    IDC_DATA_DIRECTORY_RVA_FIRST + 5,  IDC_DATA_DIRECTORY_SIZE_FIRST + 5,
    IDC_DATA_DIRECTORY_RVA_FIRST + 6,  IDC_DATA_DIRECTORY_SIZE_FIRST + 6,
    IDC_DATA_DIRECTORY_RVA_FIRST + 7,  IDC_DATA_DIRECTORY_SIZE_FIRST + 7,
    IDC_DATA_DIRECTORY_RVA_FIRST + 8,  IDC_DATA_DIRECTORY_SIZE_FIRST + 8,
    IDC_DATA_DIRECTORY_RVA_FIRST + 9,  IDC_DATA_DIRECTORY_SIZE_FIRST + 9,
    IDC_DATA_DIRECTORY_RVA_FIRST + 10, IDC_DATA_DIRECTORY_SIZE_FIRST + 10,
    IDC_DATA_DIRECTORY_RVA_FIRST + 11, IDC_DATA_DIRECTORY_SIZE_FIRST + 11,
    IDC_DATA_DIRECTORY_RVA_FIRST + 12, IDC_DATA_DIRECTORY_SIZE_FIRST + 12,
    IDC_DATA_DIRECTORY_RVA_FIRST + 13, IDC_DATA_DIRECTORY_SIZE_FIRST + 13,
    IDC_DATA_DIRECTORY_RVA_FIRST + 14, IDC_DATA_DIRECTORY_SIZE_FIRST + 14,
    IDC_DATA_DIRECTORY_RVA_FIRST + 15, IDC_DATA_DIRECTORY_SIZE_FIRST + 15,
};

namespace {

using DD = pe::IMAGE_DATA_DIRECTORY;

// A failed read gives no text at all, which keeps it apart from a stored zero, shown as 00000000.
std::u16string ValueText(const ImageBytes& image, const uint8_t* at, uint64_t offset) {
    uint32_t value = 0;
    if (!ReadU32At(image, at, offset, &value)) return std::u16string();
    return Hex8(value);
}

// Without an optional header the window's fields stay empty, and so do these
// rows.
void EntryTexts(const PeImage& image, const TextRowVisitor& each) {
    const uint8_t* optionalHeader = image.optionalHeader;
    for (size_t i = 0; i < pe::kDirectoryEntryCount; ++i) {
        std::array<std::u16string, kDataDirectoryColumns.size()> row;
        if (optionalHeader != nullptr) {
            uint64_t entry = pe::DataDirectoryEntryOffset(i);
            row[0] = ValueText(image.bytes, optionalHeader, entry + offsetof(DD, VirtualAddress));
            row[1] = ValueText(image.bytes, optionalHeader, entry + offsetof(DD, Size));
        }
        // Called for every entry, header or not, so that later rows keep their places. The visitor
        // gets a pointer into `row`, which is gone after this pass, so it cannot hold on to it.
        each({row.data(), row.size()});
    }
}

// ShowDataDirectory fills the window from blocks[0].parts[0], so this list has to stay the first
// part.
const WindowPart kDataDirectoryParts[] = {
    {.shape = PartShape::kList,
     .columns = kDataDirectoryColumns.data(),
     .columnCount = kDataDirectoryColumns.size(),
     .rowLabels = kDataDirectoryLabels.data(),
     .rows = EntryTexts,
     .cellControls = kDataDirectoryCellControls.data()},
};

const WindowBlock kDataDirectoryBlocks[] = {
    {.title = kDataDirectoryWindowTitle,
     .jsonMember = "data_directory",
     .parts = kDataDirectoryParts,
     .partCount = std::size(kDataDirectoryParts)},
};

}  // namespace

const WindowDescription kDataDirectoryWindowDescription = {
    .templateId = IDD_DATA_DIRECTORY,
    .title = kDataDirectoryWindowTitle,
    .openerTemplateId = IDD_MAIN,
    .openerButton = IDC_SHOW_DATA_DIRECTORY,
    .blocks = kDataDirectoryBlocks,
    .blockCount = std::size(kDataDirectoryBlocks),
};
