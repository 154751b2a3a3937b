// Where the PE/COFF headers of an image lie, and the data-directory entries
// in them. Every function is a pure function of the bytes: nothing is
// cached, and every address returned points at bytes inside the file.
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

// The first section header (NT headers + 24 + SizeOfOptionalHeader), given
// the file header that GetFileHeader found; null when that is null or the
// place is not inside the file.
const uint8_t* GetFirstSection(const ImageBytes& image, const uint8_t* fileHeader);

// The VirtualAddress of data-directory entry `index` (0 to 15) of the optional
// header that GetOptionalHeader found: false when it does not lie in the file
// or is 0, for then the entry names no table. The entry lies at its PE32
// place whatever Magic and NumberOfRvaAndSizes say; its Size plays no part.
bool ReadDirectoryEntryRva(const ImageBytes& image, const uint8_t* optionalHeader, uint16_t index,
                           uint32_t* rva);
