#include "image/data_directory.h"

#include "image/pe_format.h"
#include "image/pe_headers.h"

const uint8_t* GetDirectoryData(const PeImage& image, uint16_t index) {
    uint32_t virtualAddress = 0;
    if (image.ntHeaders == nullptr ||
        !ReadDirectoryEntryRva(image.bytes, image.optionalHeader, index, &virtualAddress))
        return nullptr;
    return PlaceOfRva(image, virtualAddress);
}

// The same places that MakePeImage found for the two tables (and recorded
// its findings about): one entry read and one lookup in the index.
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
