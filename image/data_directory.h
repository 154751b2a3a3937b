// The data directory's entries as places in the file: where the table that
// an entry names lies, found through RVA translation.
#pragma once

#include <cstdint>

#include "image/image_bytes.h"
#include "image/rva_translator.h"

// Where the data of data-directory entry `index` (0 to 15) lies, or null when
// the entry's VirtualAddress is 0, does not translate, or the entry itself is
// not inside the file. The entry lies at a fixed place after the optional
// header's first 96 bytes, whatever Magic and NumberOfRvaAndSizes say; its
// Size plays no part.
const uint8_t* GetDirectoryData(const ImageBytes& image, uint16_t index);
// Entry 0: the IMAGE_EXPORT_DIRECTORY, or null.
const uint8_t* GetExportDirectory(const ImageBytes& image);
// Entry 1: the first IMAGE_IMPORT_DESCRIPTOR, or null.
const uint8_t* GetImportDescriptors(const ImageBytes& image);
// The same through a translator the caller already built for the image:
// tens of thousands of sections are not indexed again.
const uint8_t* GetDirectoryData(const RvaTranslator& translator, uint16_t index);
const uint8_t* GetExportDirectory(const RvaTranslator& translator);
const uint8_t* GetImportDescriptors(const RvaTranslator& translator);

// Whether the export / import table can be shown at all: the data directory
// window's two buttons open their windows only then.
bool HasExportTable(const ImageBytes& image);
bool HasImportTable(const ImageBytes& image);
