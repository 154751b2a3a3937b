/*
 * Chains header lookup, section table, index and translation into single calls; RvaToPointer uses
 * `ntHeaders` only as a null check and builds a new index per call.
 */
#include "support/one_call_lookups.h"

#include "image/pe_headers.h"

SectionTable SectionTableOf(const ImageBytes& image) {
    return GetSectionTable(image, GetFileHeader(image));
}

RvaTranslator RvaIndexOf(const ImageBytes& image) {
    return BuildRvaTranslator(image, SectionTableOf(image));
}

const uint8_t* RvaToPointer(const uint8_t* ntHeaders, const ImageBytes& image, uint32_t rva) {
    if (ntHeaders == nullptr) return nullptr;
    return TranslateRva(RvaIndexOf(image), rva);
}
