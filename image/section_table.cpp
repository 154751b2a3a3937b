/*
 * Decides which section headers count and reads from them the ranges that RVA translation is built
 * on. GetSectionTable fixes the first header and the count; the other functions take that table
 * and find a header by its index in it. Damage does not stop the reading: a short table or raw
 * data past the end of the file becomes a finding, and what remains is still returned.
 */
#include "image/section_table.h"

#include <cstring>

#include "image/pe_format.h"
#include "image/pe_headers.h"

SectionTable GetSectionTable(const ImageBytes& image, const uint8_t* fileHeader,
                             Findings* findings) {
    SectionTable table;
    pe::IMAGE_FILE_HEADER header;
    if (!ReadRecord(image, fileHeader, 0, &header)) return table;
    table.first = GetFirstSection(image, fileHeader);
    uint64_t whole = EntriesInFile(image, table.first, sizeof(pe::IMAGE_SECTION_HEADER));
    uint16_t declared = header.NumberOfSections;
    // The smaller number wins: with 5 declared and 3 whole headers in the file, count is 3 and the
    // finding says 3 of 5.
    table.count = static_cast<uint32_t>(declared < whole ? declared : whole);
    if (table.count < declared)
        RecordFinding(findings, {.code = FindingCode::kSectionTableCut,
                                 .sectionsInFile = table.count,
                                 .numberOfSections = declared});
    return table;
}

const uint8_t* GetSectionHeader(const ImageBytes& image, const SectionTable& table,
                                uint32_t index) {
    return PlaceAt(image, table.first, uint64_t{index} * sizeof(pe::IMAGE_SECTION_HEADER),
                   sizeof(pe::IMAGE_SECTION_HEADER));
}

namespace {

SectionRange ReadSectionRange(const ImageBytes& image, const SectionTable& table, uint32_t index) {
    // Zeroed first, so a header that cannot be read gives a range of size 0, which holds no RVA.
    pe::IMAGE_SECTION_HEADER header{};
    ReadEntry(image, table.first, index, &header);
    return {header.VirtualAddress, header.SizeOfRawData, header.PointerToRawData};
}

// The first section whose raw data runs past the end of the file, named in
// its finding. Only a damaged file comes here.
void NameFirstCutSection(const ImageBytes& image, const SectionTable& table, uint32_t index,
                         Finding* cut) {
    pe::IMAGE_SECTION_HEADER header{};
    ReadEntry(image, table.first, index, &header);
    cut->section = index;
    std::memcpy(cut->sectionName, header.Name, sizeof cut->sectionName);
    cut->pointerToRawData = header.PointerToRawData;
    cut->sizeOfRawData = header.SizeOfRawData;
}

}  // namespace

std::vector<SectionRange> ReadSectionRanges(const ImageBytes& image, const SectionTable& table,
                                            Findings* findings) {
    std::vector<SectionRange> ranges;
    ranges.reserve(table.count);
    Finding cut{.code = FindingCode::kSectionDataCut, .fileLength = image.length};
    for (uint32_t i = 0; i < table.count; ++i) {
        SectionRange range = ReadSectionRange(image, table, i);
        ranges.push_back(range);
        // Data ending exactly at the end of the file is whole: pointer 0x400 and size 0x200 fit a
        // length of 0x600 but are cut at 0x5FF.
        if (range.sizeOfRawData != 0 && range.pointerToRawData + range.sizeOfRawData > image.length)
            [[unlikely]] {
            if (cut.sectionsCut++ == 0) NameFirstCutSection(image, table, i, &cut);
        }
    }
    if (cut.sectionsCut > 0) RecordFinding(findings, cut);
    return ranges;
}
