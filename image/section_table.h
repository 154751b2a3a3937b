// The section headers that the program uses, shared by the section list and
// RVA translation so that both see the same headers.
#pragma once

#include <cstdint>

#include "image/image_bytes.h"

struct SectionTable {
    const uint8_t* first = nullptr;  // first section header, or null
    uint32_t count = 0;              // headers lying wholly in the file, in table order
};

// NumberOfSections headers from GetFirstSection, cut before the first one that
// does not lie wholly in the file; `fileHeader` is what GetFileHeader found
// (none without one).
SectionTable GetSectionTable(const ImageBytes& image, const uint8_t* fileHeader);

// The address of header `index` of the table (index < table.count).
const uint8_t* GetSectionHeader(const ImageBytes& image, const SectionTable& table, uint32_t index);

// The three fields that place a section, widened so that sums cannot overflow;
// all 0 when header `index` does not lie wholly in the file.
struct SectionRange {
    uint64_t virtualAddress;
    uint64_t sizeOfRawData;
    uint64_t pointerToRawData;
};
SectionRange ReadSectionRange(const ImageBytes& image, const SectionTable& table, uint32_t index);
