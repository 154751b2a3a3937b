#include "image/section_table.h"

#include <cstddef>

#include "image/pe_format.h"
#include "image/pe_headers.h"

SectionTable GetSectionTable(const ImageBytes& image) {
    SectionTable table;
    const uint8_t* fileHeader = GetFileHeader(image);
    uint16_t declared = 0;
    if (!ReadU16At(image, fileHeader, offsetof(pe::IMAGE_FILE_HEADER, NumberOfSections), &declared))
        return table;
    table.first = GetFirstSection(image);
    uint64_t whole = EntriesInFile(image, table.first, sizeof(pe::IMAGE_SECTION_HEADER));
    table.count = static_cast<uint32_t>(declared < whole ? declared : whole);
    return table;
}

const uint8_t* GetSectionHeader(const ImageBytes& image, const SectionTable& table,
                                uint32_t index) {
    return PlaceAt(image, table.first, uint64_t{index} * sizeof(pe::IMAGE_SECTION_HEADER),
                   sizeof(pe::IMAGE_SECTION_HEADER));
}

SectionRange ReadSectionRange(const ImageBytes& image, const SectionTable& table, uint32_t index) {
    const uint8_t* header = GetSectionHeader(image, table, index);
    uint32_t virtualAddress = 0, sizeOfRawData = 0, pointerToRawData = 0;
    ReadU32At(image, header, offsetof(pe::IMAGE_SECTION_HEADER, VirtualAddress), &virtualAddress);
    ReadU32At(image, header, offsetof(pe::IMAGE_SECTION_HEADER, SizeOfRawData), &sizeOfRawData);
    ReadU32At(image, header, offsetof(pe::IMAGE_SECTION_HEADER, PointerToRawData),
              &pointerToRawData);
    return {virtualAddress, sizeOfRawData, pointerToRawData};
}
