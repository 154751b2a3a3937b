#include "image/data_directory.h"

#include <cstddef>

#include "image/pe_format.h"
#include "image/pe_headers.h"
#include "image/rva_translator.h"

const uint8_t* GetDirectoryData(const ImageBytes& image, uint16_t index) {
    const uint8_t* ntHeaders = GetNtHeaders(image);
    const uint8_t* optionalHeader = GetOptionalHeader(image);
    if (ntHeaders == nullptr || optionalHeader == nullptr) return nullptr;
    uint32_t virtualAddress = 0;
    uint64_t entry = pe::kOptionalHeaderFixedPart + sizeof(pe::IMAGE_DATA_DIRECTORY) * index;
    if (!ReadU32At(image, optionalHeader, entry, &virtualAddress) || virtualAddress == 0)
        return nullptr;
    return RvaToPointer(ntHeaders, image, virtualAddress);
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
