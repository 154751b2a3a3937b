// Damaged and hostile files of the kinds people open with a PE viewer
// (malware, packed and broken files), each built byte by byte, and a set of
// well-formed files beside them: together the seeds for fuzzing, and the cases
// of the hostile-file tests.
#pragma once

#include <cstdint>
#include <vector>

#include "support/export_fixture.h"
#include "support/import_fixture.h"

using FileBytes = std::vector<uint8_t>;

// Appends an import table for `modules` to the export section (names,
// hint/name entries, lookup and address tables, then the descriptors with
// their zero terminator) and points data-directory entry 1 at it.
void AppendImportTable(ExportImage& image, const std::vector<FixtureModule>& modules);

// ---- Well-formed ------------------------------------------------------------
FileBytes HeadersOnly();
FileBytes Pe32PlusWithOneSection();
FileBytes ThreeNamedSections();
FileBytes ExportsWithForwarder();
FileBytes ManyExportsBehindOtherSections();
FileBytes ImportsByNameAndOrdinal();
FileBytes ExportsAndImports();

// ---- Hostile ----------------------------------------------------------------
// e_lfanew exactly at the end of the file.
FileBytes LfanewAtTheEnd();
// e_lfanew 0x80000080: its low bits lead to a real "PE\0\0".
FileBytes LfanewWithTopBitSet();
// e_lfanew 0xFFFFFFFC, which 32-bit address arithmetic turns into base - 4.
FileBytes LfanewWrappingBelowTheFile();
// NumberOfSections 4, and the file ends where the section table starts.
FileBytes SectionTableAtTheEnd();
// SizeOfOptionalHeader 0xFFFF puts the section table beyond the end.
FileBytes OptionalHeaderSizeFfff();
// SizeOfOptionalHeader 0xFFFF with the file long enough to hold the table
// there: one section, holding the export table.
FileBytes OptionalHeaderSizeFfffWithFarTable();
// NumberOfFunctions 0xFFFFFFFF; the address table is followed by 1,000
// non-zero words up to the end of the file.
FileBytes ExportFunctionCountMax();
// NumberOfNames 0xFFFFFFFF; the three-entry ordinal table ends the file.
FileBytes ExportNameCountMax();
// The module name and the third function name are one string without a
// terminator that runs to the end of the file.
FileBytes ExportNamesRunningToTheEnd();
// The module name and a hint/name entry run to the end of the file; two more
// thunks put their hint in the last two bytes and across the end.
FileBytes ImportNamesRunningToTheEnd();
// Import descriptors fill the section to the end of the file with no zero
// FirstThunk; every module's lookup table runs through the descriptor table
// itself, with no zero entry, to the end of the file.
FileBytes ImportTableWithoutAnyTerminator();
// A section at VirtualAddress 0xFFFFF000 with 0x2000 bytes: its end overflows
// 32 bits. The export tables lie at the top of the address space, and the
// address table's entries run past RVA 0xFFFFFFFF.
FileBytes SectionEndPastFourGigabytes();
// Sections that overlap in RVAs and in the file, one of them mapping the
// headers: the export directory lies in the headers, the import table in the
// RVAs that two sections claim.
FileBytes OverlappingSections();
// 64 bytes: "MZ" and e_lfanew 0x40, where the file ends.
FileBytes SixtyFourBytesWithoutSignature();
// 64 bytes: e_lfanew 4, the NT headers overlapping the DOS header.
FileBytes SixtyFourBytesOverlappingHeaders();
// 97 bytes: e_lfanew 4, a 4-byte optional header and one section header that
// covers the whole file.
FileBytes NinetySevenBytes();
// The empty file.
FileBytes EmptyFile();
// 65,535 section headers; the export and import tables lie in the last
// section, so every RVA is found only behind all the others. About 2.6 MB.
FileBytes SixtyFiveThousandSections();

struct NamedFixture {
    const char* name;  // a file name without extension
    FileBytes (*build)();
};

// Every fixture above but the 65,535-section one (too large to fuzz from).
const std::vector<NamedFixture>& SeedFixtures();
