// RVA translation: where the byte at an RVA lies in the file. The first
// section header in table order (of those GetSectionTable gives) with
// VirtualAddress <= rva < VirtualAddress + SizeOfRawData holds it; the place
// is PointerToRawData + (rva - VirtualAddress), and must be inside the file.
// RVAs that only the headers hold are not translated.
//
// The rule is kept as an index of the section table, built once per image
// value (image/pe_image.h), so that translating every entry of a large table
// does not scan tens of thousands of section headers each time.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image_bytes.h"

struct RvaSegment {
    uint64_t start;           // first RVA of the segment
    uint64_t end;             // one past its last RVA
    uint64_t fileOffsetBase;  // PointerToRawData - VirtualAddress of the section that holds it
};

struct RvaTranslator {
    ImageBytes image;
    std::vector<RvaSegment> segments;  // disjoint, sorted by start
};

RvaTranslator BuildRvaTranslator(const ImageBytes& image);

// How many indexes this process has built so far: the tests and the timing
// tool hold a window's opening and a file's dump to one.
uint64_t RvaIndexBuildCount();

// Where the byte at `rva` lies in the file, or null.
const uint8_t* TranslateRva(const RvaTranslator& translator, uint32_t rva);

// The same for a single RVA, with nothing kept from one call to the next (it
// builds an index for each call); null also when `ntHeaders` (what
// GetNtHeaders gave for the same image) is. The program translates through
// the index of its image value instead.
const uint8_t* RvaToPointer(const uint8_t* ntHeaders, const ImageBytes& image, uint32_t rva);
