// The findings that reading a file records where a read stops or cuts:
// one table of files built byte by byte, each boundary from both sides (the
// entry that just fits and the one that just does not), with every finding
// the image value and the walk over the import lists give, numbers and all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "image/findings.h"
#include "image/import_table.h"
#include "image/pe_format.h"
#include "image/pe_image.h"
#include "support/import_fixture.h"
#include "support/pe_builder.h"

// How a finding shows in a failure: its code and the members it fills.
void PrintTo(const Finding& f, std::ostream* out) {
    *out << "{code " << static_cast<int>(f.code) << ", fileLength " << f.fileLength
         << ", sectionsInFile " << f.sectionsInFile << ", numberOfSections " << f.numberOfSections
         << ", sectionsCut " << f.sectionsCut << ", section " << f.section << " "
         << std::string(reinterpret_cast<const char*>(f.sectionName),
                        strnlen(reinterpret_cast<const char*>(f.sectionName), 8))
         << ", pointerToRawData " << f.pointerToRawData << ", sizeOfRawData " << f.sizeOfRawData
         << ", rva " << f.rva << ", exportPart " << static_cast<int>(f.exportPart)
         << ", listEntries " << f.listEntries << ", descriptorsInFile " << f.descriptorsInFile
         << ", rowLimit " << f.rowLimit << "}";
}

namespace {

using ED = pe::IMAGE_EXPORT_DIRECTORY;

// ---- The files -----------------------------------------------------------------

// One section of data, RVAs [0x1000, 0x1200) at file offsets [0x200, 0x400):
// the file ends with it, so its last RVA is the file's last byte.
constexpr uint32_t kSectionRva = 0x1000;
constexpr uint32_t kSectionOffset = 0x200;
constexpr uint32_t kSectionSize = 0x200;
constexpr uint32_t kSectionEnd = kSectionRva + kSectionSize;
constexpr uint64_t kFileLength = kSectionOffset + kSectionSize;

PeBuilder OneSection() {
    PeBuilder pe = MakePe();
    AddDataSection(pe, kSectionRva, kSectionOffset, kSectionSize);
    return pe;
}

Finding SectionDataCut(uint64_t fileLength, uint32_t sectionsCut, uint32_t section,
                       const char* name, uint32_t pointer, uint32_t size) {
    Finding f{.code = FindingCode::kSectionDataCut,
              .fileLength = fileLength,
              .sectionsCut = sectionsCut,
              .section = section,
              .pointerToRawData = pointer,
              .sizeOfRawData = size};
    std::memcpy(f.sectionName, name, std::min<size_t>(std::strlen(name), sizeof f.sectionName));
    return f;
}

// `count` section headers (no raw data), the file ending `shortBy` bytes
// before the end of the last one.
PeBuilder Headers(uint16_t count, uint64_t shortBy) {
    PeBuilder pe = MakePe();
    for (uint16_t i = 0; i < count; ++i) AddSection(pe, {".bss", 0x100, 0x1000u * (i + 1), 0, 0});
    Resize(pe, pe.bytes.size() - shortBy);
    return pe;
}

PeBuilder SectionTableClaims(uint16_t held, uint16_t declared) {
    PeBuilder pe = Headers(held, 0);
    SetNumberOfSections(pe, declared);
    return pe;
}

// One section whose raw data [0x200, 0x400) ends `past` bytes past the end of
// the file (0: at its last byte).
PeBuilder RawDataPast(uint64_t past) {
    PeBuilder pe = MakePe();
    AddSection(pe, {".text", 0x200, 0x1000, 0x200, 0x200});
    Resize(pe, 0x400 - past);
    return pe;
}

// Beside a sound section, a .bss with SizeOfRawData 0 whose PointerToRawData
// lies far past the end.
PeBuilder BssPointingPastTheEnd() {
    PeBuilder pe = OneSection();
    AddSection(pe, {".bss", 0x100, 0x3000, 0, 0x10000});
    return pe;
}

// Three sections whose data lie past the end and one that holds none: one
// finding, for the first.
PeBuilder ThreeSectionsCut() {
    PeBuilder pe = OneSection();
    AddSection(pe, {".rdata", 0x200, 0x2000, 0x200, 0x400});
    AddSection(pe, {".bss", 0x100, 0x3000, 0, 0x10000});
    AddSection(pe, {".edata", 0x200, 0x4000, 0x200, 0x600});
    AddSection(pe, {".idata", 0x200, 0x5000, 0x200, 0x800});
    return pe;
}

PeBuilder ExportEntryAt(uint32_t rva) {
    PeBuilder pe = OneSection();
    SetDirectory(pe, pe::kDirectoryExport, rva, sizeof(ED));
    return pe;
}

// A whole export directory at the section's start, whose three lists the
// case places; a name table or ordinal table left at RVA 0 lies in no section.
struct Lists {
    uint32_t functionsRva = 0;
    uint32_t functions = 0;
    uint32_t namesRva = 0;
    uint32_t ordinalsRva = 0;
    uint32_t names = 0;
};

PeBuilder ExportLists(const Lists& lists) {
    PeBuilder pe = ExportEntryAt(kSectionRva);
    EditRecord<ED>(pe, kSectionOffset, [&](ED& d) {
        d.NumberOfFunctions = lists.functions;
        d.AddressOfFunctions = lists.functionsRva;
        d.NumberOfNames = lists.names;
        d.AddressOfNames = lists.namesRva;
        d.AddressOfNameOrdinals = lists.ordinalsRva;
    });
    return pe;
}

Finding ExportCut(ExportPart part, uint32_t rva, uint32_t entries = 0,
                  uint64_t fileLength = kFileLength) {
    return {.code = FindingCode::kExportTableCut,
            .fileLength = fileLength,
            .rva = rva,
            .exportPart = part,
            .listEntries = entries};
}

// The section's last `entries` entries of `size` bytes start here.
constexpr uint32_t LastEntries(uint32_t entries, uint32_t size) {
    return kSectionEnd - entries * size;
}

// The 1 KB start of a DLL: its export and import entries lie in sections
// whose raw data the file no longer holds.
PeBuilder TablesPastTheEnd() {
    PeBuilder pe = OneSection();
    AddSection(pe, {".edata", 0x200, 0x7000, 0x200, 0x3600});
    AddSection(pe, {".idata", 0x600, 0x8000, 0x600, 0x3800});
    SetDirectory(pe, pe::kDirectoryExport, 0x7000, 0x169);
    SetDirectory(pe, pe::kDirectoryImport, 0x8000, 0x48C);
    return pe;
}

// The import section: RVAs from kImportSectionRva, the file ending with it.
constexpr uint32_t kImportSize = 0x200;
constexpr uint32_t kImportEnd = kImportSectionRva + kImportSize;
constexpr uint64_t kImportFileLength = kImportSectionFileOffset + kImportSize;
constexpr uint32_t kDescriptorSize = sizeof(pe::IMAGE_IMPORT_DESCRIPTOR);

// Descriptors from `tableRva`, each with a FirstThunk of its own but for
// those `zero` marks; the thunk arrays lie at the section's start.
PeBuilder Descriptors(uint32_t tableRva, const std::vector<bool>& zero) {
    PeBuilder pe = MakeImportImage(tableRva, kImportSize);
    for (uint32_t i = 0; i < zero.size(); ++i)
        PutImportDescriptor(pe, tableRva, i, {0, 0, 0, 0, zero[i] ? 0 : kImportSectionRva});
    return pe;
}

Finding ImportCut(uint32_t rva, uint64_t descriptors, uint64_t fileLength = kImportFileLength) {
    return {.code = FindingCode::kImportTableCut,
            .fileLength = fileLength,
            .rva = rva,
            .descriptorsInFile = descriptors};
}

// One module of two named imports: two thunk rows.
PeBuilder TwoThunkRows() {
    return MakeImportPe({{"KERNEL32.dll", {ByName(1, "ExitProcess"), ByName(2, "Sleep")}}});
}

PeBuilder WithMagic(uint16_t magic, size_t optionalHeaderBytes) {
    PeBuilder pe = MakePe();
    SetMagic(pe, magic);
    Resize(pe, OptionalHeaderOffset(pe) + optionalHeaderBytes);
    return pe;
}

// ---- The table -------------------------------------------------------------------

struct FindingCase {
    const char* what;
    PeBuilder pe;
    Findings expected;
    size_t rowLimit = SIZE_MAX;  // of the walk over the thunk lists
};

std::vector<FindingCase> Cases() {
    const uint32_t ordinalsElsewhere = kSectionRva + 0x100;
    const uint32_t namesElsewhere = kSectionRva + 0x140;
    return {
        // The optional header's Magic.
        {"Magic 0x10B", WithMagic(pe::kPe32Magic, sizeof(pe::IMAGE_OPTIONAL_HEADER32)), {}},
        {"Magic 0x20B",
         WithMagic(pe::kPe32PlusMagic, sizeof(pe::IMAGE_OPTIONAL_HEADER32)),
         {{.code = FindingCode::kPe32Plus}}},
        {"Magic 0x20B in an optional header one byte short of its 96",
         WithMagic(pe::kPe32PlusMagic, pe::kOptionalHeaderFixedPart - 1),
         {}},

        // The section table.
        {"the last section header ends at the file's last byte", Headers(2, 0), {}},
        {"the last section header one byte past the end",
         Headers(2, 1),
         {{.code = FindingCode::kSectionTableCut, .sectionsInFile = 1, .numberOfSections = 2}}},
        {"NumberOfSections one more than the file holds",
         SectionTableClaims(2, 3),
         {{.code = FindingCode::kSectionTableCut, .sectionsInFile = 2, .numberOfSections = 3}}},

        // A section's raw data.
        {"raw data ending at the file's last byte", RawDataPast(0), {}},
        {"raw data one byte past the end",
         RawDataPast(1),
         {SectionDataCut(0x3FF, 1, 0, ".text", 0x200, 0x200)}},
        {"a section without raw data whose pointer lies past the end", BssPointingPastTheEnd(), {}},
        {"three sections cut, and one without raw data among them",
         ThreeSectionsCut(),
         {SectionDataCut(kFileLength, 3, 1, ".rdata", 0x400, 0x200)}},

        // The export directory.
        {"export RVA at its section's last byte",
         ExportEntryAt(kSectionEnd - 1),
         {ExportCut(ExportPart::kDirectory, kSectionEnd - 1)}},
        {"export RVA at its section's end",
         ExportEntryAt(kSectionEnd),
         {{.code = FindingCode::kExportTableOutside, .rva = kSectionEnd}}},
        {"export directory ending at the file's last byte",
         ExportEntryAt(kSectionEnd - sizeof(ED)),
         {}},
        {"export directory one byte past the end",
         ExportEntryAt(kSectionEnd - sizeof(ED) + 1),
         {ExportCut(ExportPart::kDirectory, kSectionEnd - sizeof(ED) + 1)}},
        {"export and import tables in sections whose data lie past the end",
         TablesPastTheEnd(),
         {SectionDataCut(kFileLength, 2, 1, ".edata", 0x3600, 0x200),
          ExportCut(ExportPart::kDirectory, 0x7000), ImportCut(0x8000, 0, kFileLength)}},

        // The export directory's three lists.
        {"an address table of 3 entries ending at the file's last byte",
         ExportLists({.functionsRva = LastEntries(3, 4), .functions = 3}),
         {}},
        {"an address table of 3 entries whose last is cut",
         ExportLists({.functionsRva = LastEntries(2, 4), .functions = 3}),
         {ExportCut(ExportPart::kAddressTable, LastEntries(2, 4), 3)}},
        {"an address table starting at the file's last byte",
         ExportLists({.functionsRva = kSectionEnd - 1, .functions = 1}),
         {ExportCut(ExportPart::kAddressTable, kSectionEnd - 1, 1)}},
        {"an address table in no section",
         ExportLists({.functionsRva = 0x9000, .functions = 0x1000}),
         {}},
        {"a one-entry name table in the file's last 4 bytes",
         ExportLists({.namesRva = LastEntries(1, 4), .ordinalsRva = ordinalsElsewhere, .names = 1}),
         {}},
        {"a two-entry name table whose last is cut",
         ExportLists({.namesRva = LastEntries(1, 4), .ordinalsRva = ordinalsElsewhere, .names = 2}),
         {ExportCut(ExportPart::kNameTable, LastEntries(1, 4), 2)}},
        {"a one-entry ordinal table in the file's last 2 bytes",
         ExportLists({.namesRva = namesElsewhere, .ordinalsRva = LastEntries(1, 2), .names = 1}),
         {}},
        {"a two-entry ordinal table whose last is cut",
         ExportLists({.namesRva = namesElsewhere, .ordinalsRva = LastEntries(1, 2), .names = 2}),
         {ExportCut(ExportPart::kOrdinalTable, LastEntries(1, 2), 2)}},
        {"the address and ordinal tables both cut: the address table is told",
         ExportLists({.functionsRva = LastEntries(1, 4),
                      .functions = 2,
                      .namesRva = namesElsewhere,
                      .ordinalsRva = LastEntries(1, 2),
                      .names = 2}),
         {ExportCut(ExportPart::kAddressTable, LastEntries(1, 4), 2)}},

        // The import descriptors.
        {"import RVA at its section's end",
         Descriptors(kImportEnd, {}),
         {{.code = FindingCode::kImportTableOutside, .rva = kImportEnd}}},
        {"descriptors ending at the file's end with the zero one",
         Descriptors(kImportEnd - 2 * kDescriptorSize, {false, true}),
         {}},
        {"descriptors ending at the file's end without the zero one",
         Descriptors(kImportEnd - 2 * kDescriptorSize, {false, false}),
         {ImportCut(kImportEnd - 2 * kDescriptorSize, 2)}},
        {"the first descriptor one byte short",
         Descriptors(kImportEnd - kDescriptorSize + 1, {}),
         {ImportCut(kImportEnd - kDescriptorSize + 1, 0)}},

        // The thunk rows' limit.
        {"a limit the thunk rows just fit", TwoThunkRows(), {}, 2},
        {"a limit one row short",
         TwoThunkRows(),
         {{.code = FindingCode::kThunksTruncated, .rowLimit = 1}},
         1},
    };
}

// What the image value records, then what the walk over every module's thunk
// rows records as it stops.
Findings FindingsOf(const PeBuilder& pe, size_t rowLimit) {
    PeImage image = MakePeImage(ImageOf(pe));
    Findings found = image.findings;
    ThunkWalkCalls calls;
    calls.begin = [](const pe::IMAGE_IMPORT_DESCRIPTOR&) {};
    calls.entry = [](uint32_t, uint32_t) {};
    calls.end = [](bool) {};
    WalkThunkArrays(image.bytes, image.rvaIndex, image.imports, rowLimit, calls, &found);
    return found;
}

TEST(Findings, EachOnBothSidesOfItsBoundary) {
    for (const FindingCase& c : Cases())
        EXPECT_EQ(FindingsOf(c.pe, c.rowLimit), c.expected) << c.what;
}

}  // namespace
