/*
 * Reads the data directory entries of the optional header into arrays of hexadecimal texts,
 * returned by value with a flag for a missing header.
 */
#include "views/datadir_rows.h"

#include <cstddef>

#include "image/pe_format.h"
#include "image/pe_headers.h"
#include "views/hex_text.h"

namespace {

using DD = pe::IMAGE_DATA_DIRECTORY;

std::u16string ValueText(const ImageBytes& image, const uint8_t* at, uint64_t offset) {
    uint32_t value = 0;
    if (!ReadU32At(image, at, offset, &value)) return std::u16string();
    return Hex8(value);
}

}  // namespace

DataDirectoryTexts BuildDataDirectoryTexts(const ImageBytes& image) {
    DataDirectoryTexts texts;
    const uint8_t* optionalHeader = GetOptionalHeader(image);
    if (optionalHeader == nullptr) return texts;
    texts.hasOptionalHeader = true;
    for (size_t i = 0; i < kDataDirectoryEntryCount; ++i) {
        // Entries are 8 bytes each and follow the 96 fixed bytes: entry 2 starts at 96 + 16 = 112,
        // its Size at 116.
        uint64_t entry = pe::kOptionalHeaderFixedPart + sizeof(DD) * i;
        texts.rva[i] = ValueText(image, optionalHeader, entry + offsetof(DD, VirtualAddress));
        texts.size[i] = ValueText(image, optionalHeader, entry + offsetof(DD, Size));
    }
    return texts;
}
