#include "image/pe_image.h"

#include <cstddef>

#include "image/pe_format.h"
#include "image/pe_headers.h"

PeImage MakePeImage(const ImageBytes& bytes) {
    PeImage image;
    image.bytes = bytes;
    image.ntHeaders = GetNtHeaders(bytes);
    image.fileHeader = GetFileHeader(bytes);
    image.optionalHeader = GetOptionalHeader(bytes);
    image.sections = GetSectionTable(bytes, image.fileHeader);
    image.rvaIndex = BuildRvaTranslator(bytes, image.sections);
    return image;
}

bool HasPe32PlusMagic(const PeImage& image) {
    uint16_t magic = 0;
    return ReadU16At(image.bytes, image.optionalHeader,
                     offsetof(pe::IMAGE_OPTIONAL_HEADER32, Magic), &magic) &&
           magic == pe::kPe32PlusMagic;
}

const uint8_t* PlaceOfRva(const PeImage& image, uint32_t rva) {
    if (image.ntHeaders == nullptr) return nullptr;
    return TranslateRva(image.rvaIndex, rva);
}
