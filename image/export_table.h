// The export table: the directory that data-directory entry 0 names and its
// three lists, found once for an image value (image/pe_image.h). The rows of
// the export window read the lists as found here, and what cuts them is
// recorded here, so that both follow the same stop rule.
#pragma once

#include <cstdint>

#include "image/findings.h"
#include "image/image_bytes.h"
#include "image/rva_translator.h"

// One list of the directory: the entries the directory gives it, cut before
// the first entry that does not lie wholly in the file.
struct ExportList {
    uint32_t rva = 0;                // where the directory says it starts
    const uint8_t* first = nullptr;  // where that is in the file, or null
    uint32_t count = 0;              // the entries the directory gives it
    uint64_t entries = 0;            // of those, the ones the file holds from the first on
};

struct ExportTable {
    uint32_t rva = 0;                    // data-directory entry 0's VirtualAddress
    const uint8_t* directory = nullptr;  // where it leads in the file, or null: no table
    uint32_t base = 0;                   // Base, the ordinal of address-table entry 0
    // The address table: empty unless Base, NumberOfFunctions and
    // AddressOfFunctions lie in the file (a directory that the file cuts
    // after them still gives its rows).
    ExportList functions;
    // The name and ordinal tables: NumberOfNames entries each, and empty
    // unless the whole directory lies in the file. A function has a name
    // only when both lead into the file (`named`).
    ExportList names;
    ExportList ordinals;
    bool named = false;
};

// The export table of the optional header that GetOptionalHeader found, its
// RVAs translated through `rvas`. What lies outside or is cut by the end of
// the file is recorded in `findings`: kExportTableOutside when the entry's
// RVA lies in no section; kExportTableCut when the directory does not lie
// wholly in the file, or else for the first list, in the order address,
// name, ordinal table, that a section holds but the file cuts.
ExportTable FindExportTable(const ImageBytes& image, const uint8_t* optionalHeader,
                            const RvaTranslator& rvas, Findings* findings);
