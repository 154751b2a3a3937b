// One file as the program reads it: its bytes, where its headers lie, its
// section table, the index that translates RVAs, and where its export and
// import tables lie, found once and then handed to every lookup and row
// builder. A window makes one when it opens, marrowby-dump one per file;
// nothing in it changes afterwards, and every address in it points into the
// bytes it was made from. What these reads found cut or out of place goes
// with it (`findings`).
#pragma once

#include <cstdint>

#include "image/export_table.h"
#include "image/findings.h"
#include "image/image_bytes.h"
#include "image/import_table.h"
#include "image/rva_translator.h"
#include "image/section_table.h"

struct PeImage {
    ImageBytes bytes;
    const uint8_t* ntHeaders = nullptr;       // GetNtHeaders: null unless IsPeImage gives 1
    const uint8_t* fileHeader = nullptr;      // GetFileHeader, or null
    const uint8_t* optionalHeader = nullptr;  // GetOptionalHeader, or null
    SectionTable sections;                    // GetSectionTable, found once
    RvaTranslator rvaIndex;                   // BuildRvaTranslator of `sections`: the one index
    ExportTable exports;                      // FindExportTable through that index
    ImportTable imports;                      // FindImportTable through that index
    // What the reads above found, in the windows' order: PE32+, the section
    // table, the sections' raw data, the export table, the import table.
    // The walks over the import descriptors and the thunk lists give theirs
    // as they stop (image/import_table.h).
    Findings findings;
};

// Reads the headers, the section table and where the two tables lie in
// `bytes`, which must outlive the value, each once. Any bytes make a value:
// one that is not a PE image has null header places, no sections, no tables
// and no findings, and translates no RVA.
PeImage MakePeImage(const ImageBytes& bytes);

// Where the byte at `rva` lies in the file, by the rule of
// image/rva_translator.h through the value's index; null for an image that is
// not a PE image.
const uint8_t* PlaceOfRva(const PeImage& image, uint32_t rva);
