// The section headers that the program uses, shared by the section list and
// RVA translation so that both see the same headers.
#pragma once

#include <cstdint>
#include <vector>

#include "image/findings.h"
#include "image/image_bytes.h"

struct SectionTable {
    const uint8_t* first = nullptr;  // first section header, or null
    uint32_t count = 0;              // headers lying wholly in the file, in table order
};

// NumberOfSections headers from GetFirstSection, cut before the first one that
// does not lie wholly in the file; `fileHeader` is what GetFileHeader found
// (none without one). A cut is recorded in `findings` (kSectionTableCut)
// when it is given.
SectionTable GetSectionTable(const ImageBytes& image, const uint8_t* fileHeader,
                             Findings* findings = nullptr);

// The address of header `index` of the table (index < table.count).
const uint8_t* GetSectionHeader(const ImageBytes& image, const SectionTable& table, uint32_t index);

// The three fields that place a section, widened so that sums cannot overflow;
// all 0 for a header that does not lie wholly in the file.
struct SectionRange {
    uint64_t virtualAddress;
    uint64_t sizeOfRawData;
    uint64_t pointerToRawData;
};

// Every header's range, in table order, each header read once. Sections whose
// raw data runs past the end of the file are recorded in `findings` (one
// kSectionDataCut naming the first) when it is given; a section without raw
// data (SizeOfRawData 0) has nothing to cut, wherever its pointer leads.
std::vector<SectionRange> ReadSectionRanges(const ImageBytes& image, const SectionTable& table,
                                            Findings* findings = nullptr);
