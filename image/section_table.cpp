#include "image/section_table.h"

#include "image/pe_format.h"
#include "image/pe_headers.h"

SectionTable GetSectionTable(const ImageBytes& image, const uint8_t* fileHeader) {
    SectionTable table;
    pe::IMAGE_FILE_HEADER header;
    if (!ReadRecord(image, fileHeader, 0, &header)) return table;
    table.first = GetFirstSection(image, fileHeader);
    uint64_t whole = EntriesInFile(image, table.first, sizeof(pe::IMAGE_SECTION_HEADER));
    uint16_t declared = header.NumberOfSections;
    table.count = static_cast<uint32_t>(declared < whole ? declared : whole);
    return table;
}

const uint8_t* GetSectionHeader(const ImageBytes& image, const SectionTable& table,
                                uint32_t index) {
    return PlaceAt(image, table.first, uint64_t{index} * sizeof(pe::IMAGE_SECTION_HEADER),
                   sizeof(pe::IMAGE_SECTION_HEADER));
}

SectionRange ReadSectionRange(const ImageBytes& image, const SectionTable& table, uint32_t index) {
    pe::IMAGE_SECTION_HEADER header{};
    ReadEntry(image, table.first, index, &header);
    return {header.VirtualAddress, header.SizeOfRawData, header.PointerToRawData};
}
