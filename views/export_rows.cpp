#include "views/export_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "image/pe_format.h"
#include "image/pe_headers.h"
#include "image/rva_translator.h"
#include "views/ansi_text.h"
#include "views/hex_text.h"

namespace {

using ED = pe::IMAGE_EXPORT_DIRECTORY;

struct DirectoryField {
    int controlId;
    const char* fieldName;
    size_t offset;
};

constexpr DirectoryField kDirectoryFields[kExportDirectoryTextCount] = {
    {1035, "Characteristics", offsetof(ED, Characteristics)},
    {1036, "TimeDateStamp", offsetof(ED, TimeDateStamp)},
    {1037, "Base", offsetof(ED, Base)},
    {1038, "Name", offsetof(ED, Name)},
    {1039, "NumberOfFunctions", offsetof(ED, NumberOfFunctions)},
    {1040, "NumberOfNames", offsetof(ED, NumberOfNames)},
    {1041, "AddressOfFunctions", offsetof(ED, AddressOfFunctions)},
    {1042, "AddressOfNames", offsetof(ED, AddressOfNames)},
    {1043, "AddressOfNameOrdinals", offsetof(ED, AddressOfNameOrdinals)},
};

constexpr int kModuleNameControl = 1034;

// An ordinal-table entry is 16 bits wide: no entry can name an index above this.
constexpr uint64_t kNameableIndexCount = 0x10000;
constexpr uint32_t kUnnamed = UINT32_MAX;

// The name and ordinal tables, or count 0 when either cannot be used: then no
// function has a name.
struct NameTables {
    const uint8_t* names = nullptr;
    const uint8_t* ordinals = nullptr;
    uint32_t count = 0;
};

// How many whole entries of `entrySize` bytes lie in the file from `at` on.
uint64_t EntriesInFile(const ImageBytes& image, const uint8_t* at, uint64_t entrySize) {
    size_t start = 0;
    if (!OffsetInImage(image, at, &start)) return 0;
    return (image.length - start) / entrySize;
}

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
    for (uint32_t j = 0; j < tables.count; ++j) {
        uint16_t index = 0;
        if (!ReadU16At(image, tables.ordinals, 2 * uint64_t{j}, &index)) break;
        if (index < indexCount && first[index] == kUnnamed) first[index] = j;
    }
    return first;
}

void AssignFunctionName(std::u16string& text, const ImageBytes& image,
                        const RvaTranslator& translator, const NameTables& tables,
                        uint32_t position) {
    uint32_t nameRva = 0;
    if (!ReadU32At(image, tables.names, 4 * uint64_t{position}, &nameRva)) {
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
    ExportHeader header;
    for (size_t i = 0; i < kExportDirectoryTextCount; ++i)
        header.directory[i] = {kDirectoryFields[i].controlId, kDirectoryFields[i].fieldName, {}};
    header.moduleName = {kModuleNameControl, "ModuleName", {}};

    if (directory == nullptr) return header;
    header.available = true;
    for (size_t i = 0; i < kExportDirectoryTextCount; ++i) {
        uint32_t value = 0;
        if (ReadU32At(image, directory, kDirectoryFields[i].offset, &value))
            header.directory[i].text = Hex8(value);
    }
    uint32_t nameRva = 0;
    header.moduleName.text =
        ReadU32At(image, directory, offsetof(ED, Name), &nameRva)
            ? NameText(image, RvaToPointer(GetNtHeaders(image), image, nameRva),
                       kExportModuleNameField)
            : kNoNameText;
    return header;
}

void ForEachExportRow(const ImageBytes& image, const std::function<void(ExportRow&&)>& add) {
    ForEachExportRowAt(image, GetExportDirectory(image), add);
}

void ForEachExportRowAt(const ImageBytes& image, const uint8_t* directory,
                        const std::function<void(ExportRow&&)>& add) {
    uint32_t base = 0, numberOfFunctions = 0, functionsRva = 0;
    if (!ReadU32At(image, directory, offsetof(ED, Base), &base) ||
        !ReadU32At(image, directory, offsetof(ED, NumberOfFunctions), &numberOfFunctions) ||
        !ReadU32At(image, directory, offsetof(ED, AddressOfFunctions), &functionsRva))
        return;
    RvaTranslator translator = BuildRvaTranslator(image);
    const uint8_t* functions = TranslateRva(translator, functionsRva);
    if (functions == nullptr || numberOfFunctions == 0) return;

    NameTables tables = FindNameTables(image, directory, translator);
    uint64_t indexCount = std::min(
        {uint64_t{numberOfFunctions}, kNameableIndexCount, EntriesInFile(image, functions, 4)});
    std::vector<uint32_t> firstName = FirstNamePositions(image, tables, indexCount);

    // One row filled anew for each function: its texts keep their room.
    ExportRow row;
    for (uint32_t i = 0; i < numberOfFunctions; ++i) {
        uint32_t rva = 0;
        if (!ReadU32At(image, functions, 4 * uint64_t{i}, &rva)) break;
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
