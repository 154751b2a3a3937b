#include "views/export_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "image/pe_format.h"
#include "image/data_directory.h"
#include "image/pe_headers.h"
#include "image/rva_translator.h"
#include "views/ansi_text.h"
#include "views/hex_text.h"

namespace {

using ED = pe::IMAGE_EXPORT_DIRECTORY;

// An ordinal-table entry is 16 bits wide: no entry can name an index above this.
constexpr uint64_t kNameableIndexCount = 0x10000;
constexpr uint32_t kUnnamed = UINT32_MAX;
constexpr uint64_t kAddressEntrySize = 4;
constexpr uint64_t kOrdinalEntrySize = 2;
constexpr uint64_t kNameEntrySize = 4;

// The name and ordinal tables, or count 0 when either cannot be used: then no
// function has a name.
struct NameTables {
    const uint8_t* names = nullptr;
    const uint8_t* ordinals = nullptr;
    uint32_t count = 0;
};

NameTables FindNameTables(const ImageBytes& image, const uint8_t* directory,
                          const RvaTranslator& translator) {
    NameTables tables;
    uint32_t count = 0, namesRva = 0, ordinalsRva = 0;
    if (!ReadU32At(image, directory, offsetof(ED, NumberOfNames), &count) ||
        !ReadU32At(image, directory, offsetof(ED, AddressOfNames), &namesRva) ||
        !ReadU32At(image, directory, offsetof(ED, AddressOfNameOrdinals), &ordinalsRva))
        return tables;
    tables.names = TranslateRva(translator, namesRva);
    tables.ordinals = TranslateRva(translator, ordinalsRva);
    if (tables.names != nullptr && tables.ordinals != nullptr) tables.count = count;
    return tables;
}

// For each address-table index below `indexCount`, the lowest ordinal-table
// position holding it, or kUnnamed: the answer a scan of the ordinal table
// from its start would give, found with one pass instead of one per function.
// The pass ends at the first entry that does not lie wholly in the file.
std::vector<uint32_t> FirstNamePositions(const ImageBytes& image, const NameTables& tables,
                                         uint64_t indexCount) {
    std::vector<uint32_t> first(indexCount, kUnnamed);
    uint64_t entries =
        std::min(uint64_t{tables.count}, EntriesInFile(image, tables.ordinals, kOrdinalEntrySize));
    for (uint32_t j = 0; j < entries; ++j) {
        uint16_t index = 0;
        ReadU16At(image, tables.ordinals, kOrdinalEntrySize * j, &index);
        if (index < indexCount && first[index] == kUnnamed) first[index] = j;
    }
    return first;
}

void AssignFunctionName(std::u16string& text, const ImageBytes& image,
                        const RvaTranslator& translator, const NameTables& tables,
                        uint32_t position) {
    uint32_t nameRva = 0;
    if (!ReadU32At(image, tables.names, kNameEntrySize * position, &nameRva)) {
        text = kNoNameText;
        return;
    }
    AssignNameText(text, image, TranslateRva(translator, nameRva), kExportFunctionNameField);
}

}  // namespace

ExportHeader BuildExportHeader(const ImageBytes& image) {
    return BuildExportHeaderAt(image, GetExportDirectory(image));
}

ExportHeader BuildExportHeaderAt(const ImageBytes& image, const uint8_t* directory) {
    if (directory == nullptr) return BuildExportHeaderAt(RvaTranslator{image, {}}, nullptr);
    return BuildExportHeaderAt(BuildRvaTranslator(image), directory);
}

ExportHeader BuildExportHeaderAt(const RvaTranslator& translator, const uint8_t* directory) {
    const ImageBytes& image = translator.image;
    ExportHeader header;
    for (size_t i = 0; i < kExportDirectoryTextCount; ++i)
        header.directory[i].field = kExportDirectoryFields[i].field;
    header.moduleName.field = kExportModuleName;

    if (directory == nullptr) return header;
    header.available = true;
    for (size_t i = 0; i < kExportDirectoryTextCount; ++i) {
        uint32_t value = 0;
        if (ReadU32At(image, directory, kExportDirectoryFields[i].offset, &value))
            header.directory[i].text = Hex8(value);
    }
    uint32_t nameRva = 0;
    header.moduleName.text =
        ReadU32At(image, directory, offsetof(ED, Name), &nameRva)
            ? NameText(image,
                       GetNtHeaders(image) != nullptr ? TranslateRva(translator, nameRva) : nullptr,
                       kExportModuleNameField)
            : kNoNameText;
    return header;
}

void ForEachExportRow(const ImageBytes& image, const std::function<void(ExportRow&&)>& add) {
    ForEachExportRowAt(image, GetExportDirectory(image), add);
}

void ForEachExportRowAt(const ImageBytes& image, const uint8_t* directory,
                        const std::function<void(ExportRow&&)>& add) {
    if (directory != nullptr) ForEachExportRowAt(BuildRvaTranslator(image), directory, add);
}

void ForEachExportRowAt(const RvaTranslator& translator, const uint8_t* directory,
                        const std::function<void(ExportRow&&)>& add) {
    const ImageBytes& image = translator.image;
    uint32_t base = 0, numberOfFunctions = 0, functionsRva = 0;
    if (!ReadU32At(image, directory, offsetof(ED, Base), &base) ||
        !ReadU32At(image, directory, offsetof(ED, NumberOfFunctions), &numberOfFunctions) ||
        !ReadU32At(image, directory, offsetof(ED, AddressOfFunctions), &functionsRva))
        return;
    const uint8_t* functions = TranslateRva(translator, functionsRva);
    if (functions == nullptr || numberOfFunctions == 0) return;

    // The address table ends at NumberOfFunctions or at the end of the file.
    uint64_t slots =
        std::min(uint64_t{numberOfFunctions}, EntriesInFile(image, functions, kAddressEntrySize));
    uint64_t indexCount = std::min(slots, kNameableIndexCount);
    NameTables tables = FindNameTables(image, directory, translator);
    std::vector<uint32_t> firstName = FirstNamePositions(image, tables, indexCount);

    // One row filled anew for each function: its texts keep their room.
    ExportRow row;
    for (uint32_t i = 0; i < slots; ++i) {
        uint32_t rva = 0;
        ReadU32At(image, functions, kAddressEntrySize * i, &rva);
        if (rva == 0) continue;  // an empty slot adds no row
        AssignHexText(row.ordinal, base + i, 4);
        AssignHexText(row.rva, rva, 8);
        if (i < indexCount && firstName[i] != kUnnamed)
            AssignFunctionName(row.name, image, translator, tables, firstName[i]);
        else
            row.name = kNoNameText;
        add(std::move(row));
    }
}

std::vector<ExportRow> BuildExportRows(const ImageBytes& image) {
    std::vector<ExportRow> rows;
    ForEachExportRow(image, [&rows](ExportRow&& row) { rows.push_back(std::move(row)); });
    return rows;
}
