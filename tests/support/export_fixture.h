// Builds PE images with an export directory from a short description: the
// tables' contents, and where a test needs it, directory values that disagree
// with the tables or tables placed at chosen RVAs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/pe_builder.h"

struct ExportTableSpec {
    uint32_t characteristics = 0;
    uint32_t timeDateStamp = 0;
    std::string moduleName = "fixture.dll";
    uint32_t base = 1;
    std::vector<uint32_t> functions;  // the address table
    std::vector<std::string> names;   // one string per name-table entry
    std::vector<uint16_t> ordinals;   // the ordinal table
    // Directory values written instead of the ones the layout gives.
    std::optional<uint32_t> numberOfFunctions, numberOfNames, nameRva, addressOfFunctions,
        addressOfNames, addressOfNameOrdinals;
    // RVAs at which to put a table; 0 lays it out after what comes before.
    uint32_t functionsAt = 0, namesAt = 0, ordinalsAt = 0;
};

struct ExportImage {
    PeBuilder pe;
    uint32_t directoryRva = 0;
    uint32_t moduleNameRva = 0;
    uint32_t functionsRva = 0, namesRva = 0, ordinalsRva = 0;
    std::vector<uint32_t> nameRvas;  // where each name string lies
    uint32_t endRva = 0;             // one past the last byte; the file ends there
    uint32_t dataOffset = 0;         // file offset of RVA 0x1000
};

constexpr uint32_t kExportSectionRva = 0x1000;

// One section at RVA 0x1000 holds, in this order unless placed elsewhere: the
// directory (also data-directory entry 0), the module name, the name strings,
// the name table, the ordinal table and the address table. The section and the
// file end right after the last of them. `sectionsBefore` other sections, at
// RVAs above everything, come first in the section table, so that every RVA is
// found only after all of them.
ExportImage MakeExportImage(const ExportTableSpec& spec, uint32_t sectionsBefore = 0);

// Functions at 0x1100, 0x1200 and 0x1300 named "alpha", "beta" and "gamma",
// each name for its own function.
ExportTableSpec ThreeNamedFunctions();

// `count` functions at distinct RVAs, every one named ("fn00000", ...), with
// the ordinal table in reverse: name-table entry j names index count - 1 - j.
ExportTableSpec ManyNamedFunctionsInReverse(uint32_t count);

// Adds `bytes` (no terminator added) at the end of the export section, which
// grows with the file to hold them; returns their RVA.
uint32_t AppendToExportSection(ExportImage& image, std::string_view bytes);

// File offset of an RVA of the export section.
inline uint64_t ExportOffsetOfRva(const ExportImage& image, uint32_t rva) {
    return image.dataOffset + (uint64_t{rva} - kExportSectionRva);
}
