// RVA translation for a whole fill: the same answers as RvaToPointer, but
// from an index built once, so that translating every entry of a large table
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

// Builds the index of the image's usable section headers. Where sections
// overlap, each RVA belongs to the first of them in table order.
RvaTranslator BuildRvaTranslator(const ImageBytes& image);

// Same result as RvaToPointer(GetNtHeaders(image), image, rva).
const uint8_t* TranslateRva(const RvaTranslator& translator, uint32_t rva);
