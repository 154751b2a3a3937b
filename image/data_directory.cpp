#include "image/data_directory.h"

#include "image/pe_format.h"

const uint8_t* GetDirectoryData(const PeImage& image, uint16_t index) {
    uint32_t virtualAddress = 0;
    if (image.ntHeaders == nullptr ||
        !ReadU32At(image.bytes, image.optionalHeader, pe::DataDirectoryEntryOffset(index),
                   &virtualAddress) ||
        virtualAddress == 0)
        return nullptr;
    return PlaceOfRva(image, virtualAddress);
}

const uint8_t* GetExportDirectory(const PeImage& image) {
    return GetDirectoryData(image, pe::kDirectoryExport);
}

const uint8_t* GetImportDescriptors(const PeImage& image) {
    return GetDirectoryData(image, pe::kDirectoryImport);
}

bool HasExportTable(const PeImage& image) {
    return GetExportDirectory(image) != nullptr;
}

bool HasImportTable(const PeImage& image) {
    return GetImportDescriptors(image) != nullptr;
}
