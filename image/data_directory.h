// The data directory's entries as places in the file: where the table that
// an entry names lies, found through the image value's RVA index.
#pragma once

#include <cstdint>

#include "image/pe_image.h"

// Where the data of data-directory entry `index` (0 to 15) lies, or null when
// the entry's VirtualAddress is 0, does not translate, or the entry itself is
// not inside the file. The entry lies at a fixed place after the optional
// header's first 96 bytes, whatever Magic and NumberOfRvaAndSizes say; its
// Size plays no part.
const uint8_t* GetDirectoryData(const PeImage& image, uint16_t index);
// Entry 0: the IMAGE_EXPORT_DIRECTORY, or null (image.exports.directory).
const uint8_t* GetExportDirectory(const PeImage& image);
// Entry 1: the first IMAGE_IMPORT_DESCRIPTOR, or null (image.imports.descriptors).
const uint8_t* GetImportDescriptors(const PeImage& image);

// Whether the export / import table can be shown at all: the data directory
// window's two buttons open their windows only then.
bool HasExportTable(const PeImage& image);
bool HasImportTable(const PeImage& image);
