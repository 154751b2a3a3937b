#include "image/data_directory.h"

#include "image/pe_headers.h"

const uint8_t* GetDirectoryData(const PeImage& image, uint16_t index) {
    uint32_t virtualAddress = 0;
    if (image.ntHeaders == nullptr ||
        !ReadDirectoryEntryRva(image.bytes, image.optionalHeader, index, &virtualAddress))
        return nullptr;
    return PlaceOfRva(image, virtualAddress);
}

const uint8_t* GetExportDirectory(const PeImage& image) {
    return image.exports.directory;
}

const uint8_t* GetImportDescriptors(const PeImage& image) {
    return image.imports.descriptors;
}

bool HasExportTable(const PeImage& image) {
    return GetExportDirectory(image) != nullptr;
}

bool HasImportTable(const PeImage& image) {
    return GetImportDescriptors(image) != nullptr;
}
