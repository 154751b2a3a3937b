// RVA translation: where the byte at an RVA lies in the file. The first
// section header in table order (of those GetSectionTable gives) with
// VirtualAddress <= rva < VirtualAddress + SizeOfRawData holds it; the place
// is PointerToRawData + (rva - VirtualAddress), and must be inside the file.
// RVAs that only the headers hold are not translated.
//
// The rule is kept as an index of the section table, built once per image
// value (image/pe_image.h) from the table that value found, so that
// translating every entry of a large table does not scan tens of thousands of
// section headers each time.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image_bytes.h"
#include "image/section_table.h"

struct RvaSegment {
    uint64_t start;           // first RVA of the segment
    uint64_t end;             // one past its last RVA
    uint64_t fileOffsetBase;  // PointerToRawData - VirtualAddress of the section that holds it
};

struct RvaTranslator {
    ImageBytes image;
    std::vector<RvaSegment> segments;  // disjoint, sorted by start
};

// The index of the sections whose ranges are `ranges`, in table order
// (ReadSectionRanges of a table that GetSectionTable found in `image`).
RvaTranslator BuildRvaTranslator(const ImageBytes& image, const std::vector<SectionRange>& ranges);
// The same, reading the ranges of `sections` first.
RvaTranslator BuildRvaTranslator(const ImageBytes& image, const SectionTable& sections);

// Where the byte at `rva` lies by the rule above: whether a section holds it,
// and its place in the file, null when the place lies past the end of the
// file (or no section holds it). The one rule that both a lookup and a
// finding follow: a table that a section holds but the file does not reach
// is cut, one that no section holds lies outside.
struct RvaLocation {
    bool inSection = false;
    const uint8_t* place = nullptr;
};
RvaLocation LocateRva(const RvaTranslator& translator, uint32_t rva);

// Where the byte at `rva` lies in the file, or null: LocateRva's place.
const uint8_t* TranslateRva(const RvaTranslator& translator, uint32_t rva);
