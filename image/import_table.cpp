/*
 * Turns the import directory's RVA into a place in the file, then reads descriptors and thunk
 * arrays from there. FindImportTable comes first, since the other reads start from the table it
 * returns. The full walk takes each descriptor in turn, picks its thunk array and charges the
 * entries to one shared row limit.
 */
#include "image/import_table.h"

#include "image/pe_headers.h"

ImportTable FindImportTable(const ImageBytes& image, const uint8_t* optionalHeader,
                            const RvaTranslator& rvas, Findings* findings) {
    ImportTable table;
    // A failed read returns with descriptors still null and records nothing, so a walk over this
    // table hands out no descriptors.
    if (!ReadDirectoryEntryRva(image, optionalHeader, pe::kDirectoryImport, &table.rva))
        return table;
    RvaLocation at = LocateRva(rvas, table.rva);
    table.descriptors = at.place;
    if (!at.inSection)
        RecordFinding(findings, {.code = FindingCode::kImportTableOutside, .rva = table.rva});
    else if (at.place == nullptr)
        RecordFinding(findings, ImportTableCutFinding(image, table, 0));
    return table;
}

DescriptorEntry ReadImportDescriptor(const ImageBytes& image, const ImportTable& table,
                                     uint64_t index, pe::IMAGE_IMPORT_DESCRIPTOR* descriptor) {
    // On kCut the record keeps its former contents, so callers must check the result before using
    // it.
    if (!ReadEntry(image, table.descriptors, index, descriptor)) return DescriptorEntry::kCut;
    return descriptor->FirstThunk == 0 ? DescriptorEntry::kTerminator : DescriptorEntry::kListed;
}

Finding ImportTableCutFinding(const ImageBytes& image, const ImportTable& table,
                              uint64_t descriptors) {
    return {.code = FindingCode::kImportTableCut,
            .fileLength = image.length,
            .rva = table.rva,
            .descriptorsInFile = descriptors};
}

ThunkArray ThunkArrayOf(const RvaTranslator& rvas, uint32_t originalFirstThunk,
                        uint32_t firstThunk) {
    ThunkArray array;
    array.rva = originalFirstThunk != 0 ? originalFirstThunk : firstThunk;
    array.first = TranslateRva(rvas, array.rva);
    return array;
}

void WalkThunkArrays(const ImageBytes& image, const RvaTranslator& rvas, const ImportTable& table,
                     size_t limit, const ThunkWalkCalls& calls, Findings* findings) {
    bool truncated = false;
    size_t left = limit;
    ForEachImportDescriptor(
        image, table, findings, [&](const pe::IMAGE_IMPORT_DESCRIPTOR& descriptor) {
            calls.begin(descriptor);
            ThunkArray array =
                ThunkArrayOf(rvas, descriptor.OriginalFirstThunk, descriptor.FirstThunk);
            size_t given = 0;
            // With a limit of 5 and arrays of 3 and 4 entries, the second call gets 2, hands out 2
            // and returns false.
            bool whole = ForEachThunkEntry(image, array, left, [&](uint32_t rva, uint32_t value) {
                ++given;
                calls.entry(rva, value);
            });
            // given never exceeds left, so this cannot wrap.
            left -= given;
            // Stays set even when a later, empty array is whole.
            truncated = truncated || !whole;
            calls.end(whole);
        });
    if (truncated)
        RecordFinding(findings, {.code = FindingCode::kThunksTruncated, .rowLimit = limit});
}
