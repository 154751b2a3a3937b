/*
 * Gathers what the lookups need from a file's bytes into one value, each step feeding the next:
 * header places, the section table, the RVA index over its ranges, then the export and import
 * tables found through that index.
 */
#include "image/pe_image.h"

#include <cstddef>

#include "image/pe_format.h"
#include "image/pe_headers.h"

namespace {

bool MagicSaysPe32Plus(const ImageBytes& bytes, const uint8_t* optionalHeader) {
    uint16_t magic = 0;
    // Magic comes first in both the PE32 and PE32+ layouts, so this read holds although
    // optionalHeader was placed by the PE32 layout.
    return ReadU16At(bytes, optionalHeader, offsetof(pe::IMAGE_OPTIONAL_HEADER64, Magic), &magic) &&
           magic == pe::kPe32PlusMagic;
}

}  // namespace

PeImage MakePeImage(const ImageBytes& bytes) {
    PeImage image;
    image.bytes = bytes;
    image.ntHeaders = GetNtHeaders(bytes);
    image.fileHeader = GetFileHeader(bytes);
    image.optionalHeader = GetOptionalHeader(bytes);
    if (MagicSaysPe32Plus(bytes, image.optionalHeader))
        RecordFinding(&image.findings, {.code = FindingCode::kPe32Plus});
    image.sections = GetSectionTable(bytes, image.fileHeader, &image.findings);
    image.rvaIndex =
        BuildRvaTranslator(bytes, ReadSectionRanges(bytes, image.sections, &image.findings));
    image.exports = FindExportTable(bytes, image.optionalHeader, image.rvaIndex, &image.findings);
    image.imports = FindImportTable(bytes, image.optionalHeader, image.rvaIndex, &image.findings);
    return image;
}

const uint8_t* PlaceOfRva(const PeImage& image, uint32_t rva) {
    if (image.ntHeaders == nullptr) return nullptr;
    return TranslateRva(image.rvaIndex, rva);
}
