/*
 * Follows data-directory entry 0 to the export directory, then places its three lists and cuts
 * each to the entries the file holds. An early return hands back what was filled in so far, with
 * the other members at their zero or null defaults. The table holds pointers to places in the
 * file, not copies, so the image bytes must outlive it. One call records at most one finding.
 */
#include "image/export_table.h"

#include <algorithm>
#include <cstddef>

#include "image/pe_format.h"
#include "image/pe_headers.h"

namespace {

using ED = pe::IMAGE_EXPORT_DIRECTORY;

// The three lists' entries: a function's RVA, a name's RVA, an index into
// the address table.
constexpr uint64_t kAddressEntrySize = sizeof(uint32_t);
constexpr uint64_t kNameEntrySize = sizeof(uint32_t);
constexpr uint64_t kOrdinalEntrySize = sizeof(uint16_t);

// ExportList alone shows that entries are missing, not why, so the section flag travels beside it
// until ListCut has used it.
struct PlacedList {
    ExportList list;
    bool inSection = false;  // a section holds its RVA
};

PlacedList PlaceList(const ImageBytes& image, const RvaTranslator& rvas, uint32_t rva,
                     uint32_t count, uint64_t entrySize) {
    RvaLocation at = LocateRva(rvas, rva);
    PlacedList placed;
    placed.inSection = at.inSection;
    placed.list.rva = rva;
    placed.list.first = at.place;
    placed.list.count = count;
    // With a count of 10 and room for only 5 whole entries, `entries` becomes 5 while `count`
    // stays 10; ListCut relies on that difference. The comparison is made in 64 bits, so a large
    // result is not truncated first.
    placed.list.entries = std::min(uint64_t{count}, EntriesInFile(image, at.place, entrySize));
    return placed;
}

// A list is cut when a section holds it but the file ends before its last
// entry. A list that no section holds has no rows and says nothing.
bool ListCut(const PlacedList& placed) {
    return placed.inSection && placed.list.entries < placed.list.count;
}

Finding ListCutFinding(const ImageBytes& image, ExportPart part, const ExportList& list) {
    // `listEntries` carries the count the directory declares, not the smaller number found in the
    // file.
    return {.code = FindingCode::kExportTableCut,
            .fileLength = image.length,
            .rva = list.rva,
            .exportPart = part,
            .listEntries = list.count};
}

// A directory that the file cuts: the rows read what of it lies in the file.
void ReadCutDirectory(const ImageBytes& image, const RvaTranslator& rvas, ExportTable* table) {
    uint32_t numberOfFunctions = 0, functionsRva = 0;
    // The reads run in file order and stop at the first failure. AddressOfFunctions ends at byte
    // 32 of the directory: with 32 bytes present the list is placed, with 30 only `base` is sure
    // to be filled.
    if (!ReadU32At(image, table->directory, offsetof(ED, Base), &table->base) ||
        !ReadU32At(image, table->directory, offsetof(ED, NumberOfFunctions), &numberOfFunctions) ||
        !ReadU32At(image, table->directory, offsetof(ED, AddressOfFunctions), &functionsRva))
        return;
    // The section flag is dropped here because the caller has already recorded the directory
    // itself as cut.
    table->functions =
        PlaceList(image, rvas, functionsRva, numberOfFunctions, kAddressEntrySize).list;
}

}  // namespace

ExportTable FindExportTable(const ImageBytes& image, const uint8_t* optionalHeader,
                            const RvaTranslator& rvas, Findings* findings) {
    ExportTable table;
    if (!ReadDirectoryEntryRva(image, optionalHeader, pe::kDirectoryExport, &table.rva))
        return table;
    RvaLocation at = LocateRva(rvas, table.rva);
    table.directory = at.place;
    if (!at.inSection) {
        RecordFinding(findings, {.code = FindingCode::kExportTableOutside, .rva = table.rva});
        return table;
    }
    ED directory;
    if (!ReadRecord(image, table.directory, 0, &directory)) {
        RecordFinding(findings, {.code = FindingCode::kExportTableCut,
                                 .fileLength = image.length,
                                 .rva = table.rva,
                                 .exportPart = ExportPart::kDirectory});
        ReadCutDirectory(image, rvas, &table);
        return table;
    }
    table.base = directory.Base;
    PlacedList functions = PlaceList(image, rvas, directory.AddressOfFunctions,
                                     directory.NumberOfFunctions, kAddressEntrySize);
    PlacedList names =
        PlaceList(image, rvas, directory.AddressOfNames, directory.NumberOfNames, kNameEntrySize);
    // Ordinals run parallel to names, hence the same count, but their entries are 2 bytes wide, so
    // the file may cut the two lists at different indexes.
    PlacedList ordinals = PlaceList(image, rvas, directory.AddressOfNameOrdinals,
                                    directory.NumberOfNames, kOrdinalEntrySize);
    table.functions = functions.list;
    table.names = names.list;
    table.ordinals = ordinals.list;
    // Only the starts are tested. An index must still be checked against the `entries` of both
    // lists.
    table.named = names.list.first != nullptr && ordinals.list.first != nullptr;
    if (ListCut(functions))
        RecordFinding(findings, ListCutFinding(image, ExportPart::kAddressTable, functions.list));
    else if (ListCut(names))
        RecordFinding(findings, ListCutFinding(image, ExportPart::kNameTable, names.list));
    else if (ListCut(ordinals))
        RecordFinding(findings, ListCutFinding(image, ExportPart::kOrdinalTable, ordinals.list));
    return table;
}
