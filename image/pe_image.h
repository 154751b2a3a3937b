// One file as the program reads it: its bytes, where its headers lie, its
// section table and the index that translates RVAs, found once and then
// handed to every lookup and row builder. A window makes one when it opens,
// marrowby-dump one per file; nothing in it changes afterwards, and every
// address in it points into the bytes it was made from.
#pragma once

#include <cstdint>

#include "image/image_bytes.h"
#include "image/rva_translator.h"
#include "image/section_table.h"

struct PeImage {
    ImageBytes bytes;
    const uint8_t* ntHeaders = nullptr;       // GetNtHeaders: null unless IsPeImage gives 1
    const uint8_t* fileHeader = nullptr;      // GetFileHeader, or null
    const uint8_t* optionalHeader = nullptr;  // GetOptionalHeader, or null
    SectionTable sections;                    // GetSectionTable, found once
    RvaTranslator rvaIndex;                   // BuildRvaTranslator of `sections`: the one index
};

// Reads the headers and indexes the section table of `bytes`, which must
// outlive the value. Any bytes make a value: one that is not a PE image has
// null header places, no sections and translates no RVA.
PeImage MakePeImage(const ImageBytes& bytes);

// Whether the optional header's Magic says PE32+ (64-bit): the program reads
// such a file at the PE32 offsets all the same, and marrowby-dump says so.
bool HasPe32PlusMagic(const PeImage& image);

// Where the byte at `rva` lies in the file, by the rule of
// image/rva_translator.h through the value's index; null for an image that is
// not a PE image.
const uint8_t* PlaceOfRva(const PeImage& image, uint32_t rva);
