#include "image/data_directory.h"

#include <cstddef>

#include "image/pe_format.h"
#include "image/pe_headers.h"
#include "image/rva_translator.h"

namespace {

// The VirtualAddress of entry `index`; false when it is 0 or not in the file.
bool ReadDirectoryRva(const ImageBytes& image, uint16_t index, uint32_t* virtualAddress) {
    const uint8_t* ntHeaders = GetNtHeaders(image);
    const uint8_t* optionalHeader = GetOptionalHeader(image);
    if (ntHeaders == nullptr || optionalHeader == nullptr) return false;
    uint64_t entry = pe::kOptionalHeaderFixedPart + sizeof(pe::IMAGE_DATA_DIRECTORY) * index;
    return ReadU32At(image, optionalHeader, entry, virtualAddress) && *virtualAddress != 0;
}

}  // namespace

const uint8_t* GetDirectoryData(const ImageBytes& image, uint16_t index) {
    uint32_t virtualAddress = 0;
    if (!ReadDirectoryRva(image, index, &virtualAddress)) return nullptr;
    return RvaToPointer(GetNtHeaders(image), image, virtualAddress);
}

const uint8_t* GetDirectoryData(const RvaTranslator& translator, uint16_t index) {
    uint32_t virtualAddress = 0;
    if (!ReadDirectoryRva(translator.image, index, &virtualAddress)) return nullptr;
    return TranslateRva(translator, virtualAddress);
}

const uint8_t* GetExportDirectory(const RvaTranslator& translator) {
    return GetDirectoryData(translator, pe::kDirectoryExport);
}

const uint8_t* GetImportDescriptors(const RvaTranslator& translator) {
    return GetDirectoryData(translator, pe::kDirectoryImport);
}

const uint8_t* GetExportDirectory(const ImageBytes& image) {
    return GetDirectoryData(image, pe::kDirectoryExport);
}

const uint8_t* GetImportDescriptors(const ImageBytes& image) {
    return GetDirectoryData(image, pe::kDirectoryImport);
}

bool HasExportTable(const ImageBytes& image) {
    return GetExportDirectory(image) != nullptr;
}

bool HasImportTable(const ImageBytes& image) {
    return GetImportDescriptors(image) != nullptr;
}
