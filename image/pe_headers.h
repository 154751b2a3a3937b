// Where the PE/COFF headers of an image lie, and RVA translation. Every
// function is a pure function of the bytes: nothing is cached, and every
// address returned points at bytes inside the file.
#pragma once

#include <cstdint>

#include "image/image_bytes.h"

// 1 when the file starts with "MZ" and e_lfanew leads to "PE\0\0", else 0.
// A read that falls outside the file makes it 0.
int IsPeImage(const ImageBytes& image);

// The NT headers (at e_lfanew), or null when IsPeImage gives 0.
const uint8_t* GetNtHeaders(const ImageBytes& image);

// The COFF file header (NT headers + 4), or null unless the image is a PE
// image whose 20-byte file header lies wholly in the file.
const uint8_t* GetFileHeader(const ImageBytes& image);

// The optional header (NT headers + 24), always in the PE32 layout, or null
// unless its 96 bytes before the data directory lie wholly in the file.
const uint8_t* GetOptionalHeader(const ImageBytes& image);

// The first section header (NT headers + 24 + SizeOfOptionalHeader), or null
// when there is no file header or that place is not inside the file.
const uint8_t* GetFirstSection(const ImageBytes& image);

// How many section headers the program uses: NumberOfSections, cut before
// the first header that does not lie wholly in the file. 0 without a file
// header.
uint32_t CountUsableSections(const ImageBytes& image);

// Where the byte at `rva` lies in the file, or null. The first section header
// in table order with VirtualAddress <= rva < VirtualAddress + SizeOfRawData
// holds it; the place is PointerToRawData + (rva - VirtualAddress), and must be
// inside the file. RVAs that only the headers hold are not translated.
// `ntHeaders` is what GetNtHeaders gave for the same image.
const uint8_t* RvaToPointer(const uint8_t* ntHeaders, const ImageBytes& image, uint32_t rva);

// Where the data of data-directory entry `index` (0 to 15) lies, or null when
// the entry's VirtualAddress is 0, does not translate, or the entry itself is
// not inside the file. The entry's Size plays no part.
const uint8_t* GetDirectoryData(const ImageBytes& image, uint16_t index);
const uint8_t* GetExportDirectory(const ImageBytes& image);
const uint8_t* GetImportDescriptors(const ImageBytes& image);
