// The one-call forms of what the program finds once per image value
// (MakePeImage): each call finds the headers and the section table afresh and
// keeps nothing. The tests hold the program's one index per image value
// (PlaceOfRva) against them, and state a case in one line.
#pragma once

#include <cstdint>

#include "image/image_bytes.h"
#include "image/rva_translator.h"
#include "image/section_table.h"

// The section table after the file header of `image` (GetSectionTable).
SectionTable SectionTableOf(const ImageBytes& image);

// A new index of that table (BuildRvaTranslator).
RvaTranslator RvaIndexOf(const ImageBytes& image);

// Where the byte at `rva` lies in the file, by the rule of
// image/rva_translator.h through a new index; null also when `ntHeaders`
// (what GetNtHeaders gave for the same image) is.
const uint8_t* RvaToPointer(const uint8_t* ntHeaders, const ImageBytes& image, uint32_t rva);
