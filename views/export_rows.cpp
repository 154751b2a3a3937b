#include "views/export_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "image/pe_format.h"
#include "image/data_directory.h"
#include "views/ansi_text.h"
#include "views/hex_text.h"

namespace {

// An ordinal-table entry is 16 bits wide: no entry can name an index above this.
constexpr uint64_t kNameableIndexCount = 0x10000;
constexpr uint32_t kUnnamed = UINT32_MAX;
// The three tables' entries: a function's RVA, an index into the address
// table, a name's RVA.
using AddressEntry = uint32_t;
using OrdinalEntry = uint16_t;
using NameEntry = uint32_t;

// A list as FindExportTable cut it: the entries that lie in the file.
ImageBytes EntriesOf(const ImageBytes& image, const ExportList& list, uint64_t entrySize) {
    return BytesAt(image, list.first, list.entries * entrySize);
}

// For each address-table index below `indexCount`, the lowest ordinal-table
// position holding it, or kUnnamed: the answer a scan of the ordinal table
// from its start would give, found with one pass instead of one per function.
// The pass reads the entries the file holds.
std::vector<uint32_t> FirstNamePositions(const ImageBytes& ordinals, uint64_t indexCount) {
    std::vector<uint32_t> first(indexCount, kUnnamed);
    OrdinalEntry index = 0;
    for (uint32_t j = 0; ReadEntry(ordinals, ordinals.pBase, j, &index); ++j)
        if (index < indexCount && first[index] == kUnnamed) first[index] = j;
    return first;
}

// The name at `position` of the name table; "-" past the entries the file holds.
void AssignFunctionName(std::u16string& text, const PeImage& image, const ImageBytes& names,
                        uint32_t position) {
    NameEntry nameRva = 0;
    if (!ReadEntry(names, names.pBase, position, &nameRva)) {
        text = kNoNameText;
        return;
    }
    AssignNameText(text, image.bytes, PlaceOfRva(image, nameRva), kExportFunctionNameField);
}

}  // namespace

void ForEachExportRow(const PeImage& image, const std::function<void(ExportRow&&)>& add) {
    // The lists as FindExportTable found them: the address table ends at
    // NumberOfFunctions or at the end of the file; a function has a name only
    // when both the name and the ordinal table lead into the file.
    const ExportTable& table = image.exports;
    const ImageBytes functions = EntriesOf(image.bytes, table.functions, sizeof(AddressEntry));
    const ImageBytes names =
        table.named ? EntriesOf(image.bytes, table.names, sizeof(NameEntry)) : ImageBytes{};
    const ImageBytes ordinals =
        table.named ? EntriesOf(image.bytes, table.ordinals, sizeof(OrdinalEntry)) : ImageBytes{};
    const uint32_t base = table.base;
    uint64_t slots = table.functions.entries;
    if (slots == 0) return;
    uint64_t indexCount = std::min(slots, kNameableIndexCount);
    std::vector<uint32_t> firstName = FirstNamePositions(ordinals, indexCount);

    // One row filled anew for each function: its texts keep their room.
    ExportRow row;
    AddressEntry rva = 0;
    for (uint32_t i = 0; ReadEntry(functions, functions.pBase, i, &rva); ++i) {
        if (rva == 0) continue;  // an empty slot adds no row
        AssignHexText(row.texts[0], base + i, 4);
        AssignHexText(row.texts[1], rva, 8);
        if (i < indexCount && firstName[i] != kUnnamed)
            AssignFunctionName(row.texts[2], image, names, firstName[i]);
        else
            row.texts[2] = kNoNameText;
        add(std::move(row));
    }
}

namespace {

// Without an export directory every text is empty.
void HeaderTexts(const PeImage& image, const TextRowVisitor& each) {
    const uint8_t* directory = GetExportDirectory(image);
    std::array<std::u16string, kExportFieldCount> texts;
    for (size_t i = 0; i < kExportFieldCount && directory != nullptr; ++i) {
        const WindowField& field = kExportFields[i];
        if (!field.value.name) {
            texts[i] = NumberFieldText(image.bytes, directory, field);
            continue;
        }
        uint32_t nameRva = 0;
        texts[i] = ReadU32At(image.bytes, directory, field.value.offset, &nameRva)
                       ? NameText(image.bytes, PlaceOfRva(image, nameRva), kExportModuleNameField)
                       : kNoNameText;
    }
    each({texts.data(), texts.size()});
}

void FunctionRows(const PeImage& image, const TextRowVisitor& each) {
    ForEachExportRow(image, [&each](ExportRow&& row) {
        each({row.texts.data(), row.texts.size()});
    });
}

const WindowPart kExportParts[] = {
    {.shape = PartShape::kFields,
     .jsonName = "header",
     .fields = kExportFields.data(),
     .fieldCount = kExportFields.size(),
     .rows = HeaderTexts},
    {.shape = PartShape::kList,
     .jsonName = "functions",
     .columns = kExportColumns.data(),
     .columnCount = kExportColumns.size(),
     .rows = FunctionRows,
     .controlId = IDC_EXPORT_LIST},
};

const WindowBlock kExportBlocks[] = {
    {.title = kExportWindowTitle,
     .jsonMember = "exports",
     .shown = HasExportTable,
     .missingMessage = kNoExportTableMessage,
     .parts = kExportParts,
     .partCount = std::size(kExportParts)},
};

}  // namespace

const WindowDescription kExportWindowDescription = {
    .templateId = IDD_EXPORTS,
    .title = kExportWindowTitle,
    .openerTemplateId = IDD_DATA_DIRECTORY,
    .openerButton = IDC_SHOW_EXPORTS,
    .blocks = kExportBlocks,
    .blockCount = std::size(kExportBlocks),
};
