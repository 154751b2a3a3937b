/*
 * Builds small PE files in memory, some well-formed and some with a field or table that leads a
 * reader astray, for tests and as fuzzing seeds. Apart from the empty file, a builder starts from
 * one of the image makers or a bare PeBuilder, adds sections and tables, and returns the bytes.
 * The order of calls matters where one field decides the place of the next thing written, above
 * all the optional header's size. SeedFixtures pairs file names with the builder functions for
 * callers that want the set.
 */
#include "support/hostile_fixtures.h"

#include <cstddef>
#include <string>

#include "image/pe_format.h"

namespace {

using ED = pe::IMAGE_EXPORT_DIRECTORY;
using ID = pe::IMAGE_IMPORT_DESCRIPTOR;

constexpr uint64_t kMagicAt = offsetof(pe::IMAGE_DOS_HEADER, e_magic);
constexpr uint64_t kLfanewAt = offsetof(pe::IMAGE_DOS_HEADER, e_lfanew);

// An import descriptor with only its name and address table.
ID DescriptorOf(uint32_t name, uint32_t firstThunk) {
    // Zeroing the rest leaves OriginalFirstThunk 0, which means no lookup table: the imports have
    // to be read from the array at FirstThunk.
    ID descriptor = {};
    descriptor.Name = name;
    descriptor.FirstThunk = firstThunk;
    return descriptor;
}

// Low byte first, as PE fields are stored: 0x01A3 becomes the bytes A3 01.
std::string Le16(uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string Le32(uint32_t value) {
    return Le16(static_cast<uint16_t>(value)) + Le16(static_cast<uint16_t>(value >> 16));
}

std::string Words(const std::vector<uint32_t>& words) {
    std::string bytes;
    for (uint32_t word : words) bytes += Le32(word);
    return bytes;
}

// `field` is an offset inside the export directory. The directory's RVA is turned into a file
// offset first, because Put32 writes by file offset.
void PutDirectoryField(ExportImage& image, size_t field, uint32_t value) {
    Put32(image.pe, ExportOffsetOfRva(image, image.directoryRva) + field, value);
}

// The first module mixes named and ordinal imports and has a lookup table. The second has none, so
// its descriptor gets OriginalFirstThunk 0, and it carries non-zero TimeDateStamp and
// ForwarderChain values.
std::vector<FixtureModule> TwoModules() {
    return {{"KERNEL32.dll", {ByName(0x1A3, "ExitProcess"), ByOrdinal(17), ByName(5, "Sleep")}},
            {"USER32.dll", {ByName(2, "MessageBoxW")}, false, 0x5F000000, 0xFFFFFFFF}};
}

}  // namespace

// Works in passes, because later parts hold the RVAs of earlier ones: strings first, then the
// thunk arrays that point at them, then the descriptors that point at names and arrays.
// AppendToExportSection returns the RVA at which the data landed.
void AppendImportTable(ExportImage& image, const std::vector<FixtureModule>& modules) {
    struct Placed {
        uint32_t name = 0;
        std::vector<uint32_t> entries;
        uint32_t lookup = 0, address = 0;
    };
    std::vector<Placed> placed(modules.size());
    for (size_t m = 0; m < modules.size(); ++m) {
        placed[m].name = AppendToExportSection(image, modules[m].name + '\0');
        for (const FixtureImport& import : modules[m].imports) {
            // The top bit marks an import by ordinal, so ordinal 17 becomes 0x80000011. Otherwise
            // the entry is the RVA of a 16-bit hint followed by the zero-terminated name.
            placed[m].entries.push_back(
                import.byOrdinal ? 0x80000000u | import.hintOrOrdinal
                                 : AppendToExportSection(
                                       image, Le16(import.hintOrOrdinal) + import.name + '\0'));
        }
    }
    for (size_t m = 0; m < modules.size(); ++m) {
        // The zero word ends the array; a module without imports still gets this one word.
        std::string array = Words(placed[m].entries) + Le32(0);
        // Without a lookup table `lookup` stays 0, and that 0 goes into the descriptor as
        // OriginalFirstThunk.
        if (modules[m].withLookupTable) placed[m].lookup = AppendToExportSection(image, array);
        placed[m].address = AppendToExportSection(image, array);
    }
    std::string table;
    for (size_t m = 0; m < modules.size(); ++m)
        table += Words({placed[m].lookup, modules[m].timeDateStamp, modules[m].forwarderChain,
                        placed[m].name, placed[m].address});
    // A descriptor of 20 zero bytes ends the table, and the directory size set below counts it:
    // two modules give 60 bytes.
    table += std::string(sizeof(pe::IMAGE_IMPORT_DESCRIPTOR), '\0');
    uint32_t tableRva = AppendToExportSection(image, table);
    SetDirectory(image.pe, pe::kDirectoryImport, tableRva, static_cast<uint32_t>(table.size()));
}

// ---- Well-formed ------------------------------------------------------------

FileBytes HeadersOnly() {
    return MakePe().bytes;
}

FileBytes Pe32PlusWithOneSection() {
    PeBuilder pe = MakePe();
    SetMagic(pe, pe::kPe32PlusMagic);
    // Set before the section is added, because the section table begins right after the optional
    // header, and the 64-bit form is longer.
    SetSizeOfOptionalHeader(pe, sizeof(pe::IMAGE_OPTIONAL_HEADER64));
    AddDataSection(pe, 0x1000, 0x400, 0x200);
    return pe.bytes;
}

FileBytes ThreeNamedSections() {
    PeBuilder pe = MakePe();
    AddSection(pe, {".text", 0x1234, 0x1000, 0x200, 0x400, 0x60000020});
    // Eight characters fill the header's name field, which leaves no room for a terminator.
    AddSection(pe, {"ABCDEFGH", 0x10, 0x2000, 0x200, 0x600, 0xC0000040});
    AddSection(pe, {"", 0, 0x3000, 0, 0, 0});
    // Ends the file with the second section's raw data, 0x600 + 0x200.
    Resize(pe, 0x800);
    return pe.bytes;
}

FileBytes ExportsWithForwarder() {
    ExportImage image = MakeExportImage(ThreeNamedFunctions());
    uint32_t forwarder = AppendToExportSection(image, std::string("other.Function") + '\0');
    // Entries are 4 bytes, so this replaces the second function's address with the RVA of the
    // string.
    Put32(image.pe, ExportOffsetOfRva(image, image.functionsRva) + 4, forwarder);
    return image.pe.bytes;
}

FileBytes ManyExportsBehindOtherSections() {
    return MakeExportImage(ManyNamedFunctionsInReverse(40), 3).pe.bytes;
}

FileBytes ImportsByNameAndOrdinal() {
    return MakeImportPe(TwoModules()).bytes;
}

FileBytes ExportsAndImports() {
    ExportImage image = MakeExportImage(ThreeNamedFunctions());
    AppendImportTable(image, TwoModules());
    return image.pe.bytes;
}

// ---- Hostile ----------------------------------------------------------------

FileBytes LfanewAtTheEnd() {
    PeBuilder pe = MakePe();
    Put32(pe, offsetof(pe::IMAGE_DOS_HEADER, e_lfanew), static_cast<uint32_t>(pe.bytes.size()));
    return pe.bytes;
}

FileBytes LfanewWithTopBitSet() {
    PeBuilder pe = MakePe(0x80);
    // Without its top bit this is 0x80, the offset given to MakePe; read as a signed number it is
    // negative.
    Put32(pe, offsetof(pe::IMAGE_DOS_HEADER, e_lfanew), 0x80000080);
    return pe.bytes;
}

FileBytes LfanewWrappingBelowTheFile() {
    PeBuilder pe = MakePe();
    Put32(pe, offsetof(pe::IMAGE_DOS_HEADER, e_lfanew), 0xFFFFFFFC);
    return pe.bytes;
}

FileBytes SectionTableAtTheEnd() {
    PeBuilder pe = MakePe();
    // The count is raised without adding headers, so the four announced headers would start where
    // the file ends. The export entry below names an RVA that only a section could resolve.
    SetNumberOfSections(pe, 4);
    SetDirectory(pe, pe::kDirectoryExport, 0x1000, 40);
    return pe.bytes;
}

FileBytes OptionalHeaderSizeFfff() {
    PeBuilder pe = MakePe();
    AddDataSection(pe, 0x1000, 0x400, 0x1000);
    SetDirectory(pe, pe::kDirectoryExport, 0x1000, 40);
    // Set after the section was added: its header stays at the usual place, while the field now
    // sends a reader 0xFFFF bytes on.
    SetSizeOfOptionalHeader(pe, 0xFFFF);
    return pe.bytes;
}

FileBytes OptionalHeaderSizeFfffWithFarTable() {
    PeBuilder pe = MakePe();
    // Set before AddSection, unlike in OptionalHeaderSizeFfff, so that the section header is
    // written at the far place the field leads to.
    SetSizeOfOptionalHeader(pe, 0xFFFF);
    AddSection(pe, {"far", 0x200, 0x1000, 0x200, 0x400, 0x40000040});
    SetDirectory(pe, pe::kDirectoryExport, 0x1000, 40);
    // The section maps RVA 0x1000 to file offset 0x400, so an RVA less 0xC00 is its offset: the
    // name at 0x1080 is written at 0x480, the address table at 0x1100 at 0x500.
    Put32(pe, 0x400 + offsetof(ED, Name), 0x1080);
    Put32(pe, 0x400 + offsetof(ED, Base), 1);
    Put32(pe, 0x400 + offsetof(ED, NumberOfFunctions), 1);
    Put32(pe, 0x400 + offsetof(ED, AddressOfFunctions), 0x1100);
    PutText(pe, 0x480, "far.dll");
    Put32(pe, 0x500, 0x1234);
    return pe.bytes;
}

FileBytes ExportFunctionCountMax() {
    ExportTableSpec spec = ThreeNamedFunctions();
    spec.numberOfFunctions = 0xFFFFFFFF;
    ExportImage image = MakeExportImage(spec);
    // Read as 32-bit words these bytes are 1,000 times 0x41414141, so a walk past the real entries
    // meets no zero to stop at.
    AppendToExportSection(image, std::string(4000, 'A'));
    return image.pe.bytes;
}

FileBytes ExportNameCountMax() {
    ExportTableSpec spec = ThreeNamedFunctions();
    // At 4 bytes an entry the name table would take 0x3FFFFFFFC bytes, a size that 32-bit
    // arithmetic cuts to 0xFFFFFFFC.
    spec.numberOfNames = 0xFFFFFFFF;
    spec.ordinalsAt = 0x1800;
    return MakeExportImage(spec).pe.bytes;
}

FileBytes ExportNamesRunningToTheEnd() {
    ExportImage image = MakeExportImage(ThreeNamedFunctions());
    std::string tail;
    for (int i = 0; i < 300; ++i) tail += static_cast<char>('a' + i % 26);
    // No '\0' is added, and nothing may be appended after this, or the string would no longer run
    // to the file's end.
    uint32_t rva = AppendToExportSection(image, tail);
    PutDirectoryField(image, offsetof(ED, Name), rva);
    // Entry 2 of the name table, 8 bytes in, is the third function's name.
    Put32(image.pe, ExportOffsetOfRva(image, image.namesRva) + 8, rva);
    return image.pe.bytes;
}

FileBytes ImportNamesRunningToTheEnd() {
    PeBuilder pe = MakeImportImage(0x1000, 0x1000);
    PutImportDescriptor(pe, 0x1000, 0, {0, 0, 0, 0x1FF0, 0x1100});
    // The section ends at RVA 0x2000. The entry 0x1FF0 takes "AB" as its hint and "CDEFGHIJKLMNOP"
    // as its name; 0x1FFE has a whole hint but its name would start at the end; 0x1FFF has half a
    // hint.
    PutThunks(pe, 0x1100, {0x1FF0, 0x1FFE, 0x1FFF});
    PutTextAtRva(pe, 0x1FF0, "ABCDEFGHIJKLMNOP", false);
    return pe.bytes;
}

FileBytes ImportTableWithoutAnyTerminator() {
    PeBuilder pe = MakeImportImage(0x1000, 0x1000);
    // 204 whole descriptors take 4,080 of the 4,096 bytes and leave 16, too few for another.
    uint32_t whole = 0x1000 / 20;
    for (uint32_t i = 0; i < whole; ++i)
        PutImportDescriptor(pe, 0x1000, i, {0x1004, 0x80000001, 0x80000002, 0x1000, 0x1000});
    // Fills the last four words, RVAs 0x1FF0 to 0x1FFC, so that a lookup table read through the
    // descriptors finds no zero there either.
    for (uint32_t rva = 0x1000 + 20 * whole; rva < 0x2000; rva += 4)
        Put32AtRva(pe, rva, 0x80000003);
    return pe.bytes;
}

FileBytes SectionEndPastFourGigabytes() {
    PeBuilder pe = MakePe();
    // The end is 0xFFFFF000 + 0x2000 = 0x100001000, which 32 bits cut to 0x1000.
    AddSection(pe, {".top", 0x2000, 0xFFFFF000, 0x2000, 0x400, 0x40000040});
    Resize(pe, 0x2400);
    SetDirectory(pe, pe::kDirectoryExport, 0xFFFFF000, 40);
    // A section end wrapped to 0x1000 would wrongly hold this RVA.
    SetDirectory(pe, pe::kDirectoryImport, 0x800, 20);
    // RVA 0xFFFFF000 lies at file offset 0x400, so 0xFFFFFFE0 is written at 0x13E0, and the tables
    // below follow the same sum.
    Put32(pe, 0x400 + offsetof(ED, Name), 0xFFFFFFE0);
    Put32(pe, 0x400 + offsetof(ED, Base), 1);
    Put32(pe, 0x400 + offsetof(ED, NumberOfFunctions), 3);
    Put32(pe, 0x400 + offsetof(ED, NumberOfNames), 1);
    Put32(pe, 0x400 + offsetof(ED, AddressOfFunctions), 0xFFFFFFF8);
    Put32(pe, 0x400 + offsetof(ED, AddressOfNames), 0xFFFFFF00);
    Put32(pe, 0x400 + offsetof(ED, AddressOfNameOrdinals), 0xFFFFFF80);
    PutText(pe, 0x13E0, "top.dll");
    Put32(pe, 0x1300, 0xFFFFFFF0);
    Put16(pe, 0x1380, 0);
    // With its terminator the name takes 8 bytes and ends right before the address table at
    // 0x13F8.
    PutText(pe, 0x13F0, "wrapped");
    Put32(pe, 0x13F8, 0x11111111);
    Put32(pe, 0x13FC, 0x22222222);
    Put32(pe, 0x1400, 0x33333333);  // RVA 2^32: read on in the file
    return pe.bytes;
}

FileBytes OverlappingSections() {
    PeBuilder pe = MakePe();
    AddSection(pe, {"hdr", 0x400, 0, 0x400, 0, 0});
    // "A" covers RVAs 0x1000 to 0x1FFF and "B" 0x1800 to 0x27FF, so both claim 0x1800 to 0x1FFF.
    // In the file they share offsets 0x1000 to 0x13FF.
    AddSection(pe, {"A", 0x1000, 0x1000, 0x1000, 0x400, 0});
    AddSection(pe, {"B", 0x1000, 0x1800, 0x1000, 0x1000, 0});
    Resize(pe, 0x2000);
    SetDirectory(pe, pe::kDirectoryExport, 0x300, 40);
    SetDirectory(pe, pe::kDirectoryImport, 0x1800, 40);
    // The export directory, in the headers.
    Put32(pe, 0x300 + offsetof(ED, Name), 0x380);
    Put32(pe, 0x300 + offsetof(ED, Base), 0x10);
    Put32(pe, 0x300 + offsetof(ED, NumberOfFunctions), 2);
    // Both sections claim this RVA. Through "A" it is file offset 0x400 + 0xFF8 = 0x13F8, where
    // the two addresses are written; they end exactly at the end of "A".
    Put32(pe, 0x300 + offsetof(ED, AddressOfFunctions), 0x1FF8);
    PutText(pe, 0x380, "hdr.dll");
    Put32(pe, 0x13F8, 0x1111);
    Put32(pe, 0x13FC, 0x2222);
    // RVA 0x1800 by "A" (listed first): one module.
    PutRecord(pe, 0xC00, DescriptorOf(0x1900, 0x1A00));
    PutText(pe, 0xD00, "A.dll");
    Put32(pe, 0xE00, 0x80000001);
    // RVA 0x1800 by "B": a decoy of two modules that must not be listed.
    PutRecord(pe, 0x1000, DescriptorOf(0x2100, 0x2200));
    PutRecord(pe, 0x1000 + sizeof(ID), DescriptorOf(0x2100, 0x2200));
    PutText(pe, 0x1900, "B.dll");
    Put32(pe, 0x1A00, 0x80000002);
    return pe.bytes;
}

FileBytes SixtyFourBytesWithoutSignature() {
    PeBuilder pe;
    Put16(pe, kMagicAt, pe::kDosSignature);
    Put32(pe, kLfanewAt, sizeof(pe::IMAGE_DOS_HEADER));
    return pe.bytes;
}

FileBytes SixtyFourBytesOverlappingHeaders() {
    PeBuilder pe;
    // Set before the writes that are placed from it. The signature at 4 leaves e_magic in bytes 0
    // and 1 intact.
    pe.ntOffset = 4;
    Put16(pe, kMagicAt, pe::kDosSignature);
    Put32(pe, pe.ntOffset, pe::kNtSignature);
    Put16(pe, FileHeaderOffset(pe) + offsetof(pe::IMAGE_FILE_HEADER, Machine), 0x14C);
    SetNumberOfSections(pe, 1);
    // With no optional header the section table starts at 4 + 4 + 20 = 28, so its one 40-byte
    // header would end at 68, past the 64 bytes.
    SetSizeOfOptionalHeader(pe, 0);
    Put32(pe, kLfanewAt, pe.ntOffset);
    return pe.bytes;
}

FileBytes NinetySevenBytes() {
    constexpr uint32_t kLength = 97;
    PeBuilder pe;
    pe.ntOffset = 4;
    Put16(pe, kMagicAt, pe::kDosSignature);
    Put32(pe, pe.ntOffset, pe::kNtSignature);
    Put16(pe, FileHeaderOffset(pe) + offsetof(pe::IMAGE_FILE_HEADER, Machine), 0x14C);
    SetNumberOfSections(pe, 1);
    SetSizeOfOptionalHeader(pe, 4);
    // The section header at 32 is written field by field: its
    // PointerToLinenumbers, at file offset 60, is e_lfanew.
    using SH = pe::IMAGE_SECTION_HEADER;
    // 4 for e_lfanew, 4 for the signature, 20 for the file header and 4 for the optional header
    // make 32. Writing a whole section header here would replace e_lfanew.
    uint64_t at = SectionTableOffset(pe);
    PutText(pe, at, ".tiny", false);
    Put32(pe, at + offsetof(SH, Misc), kLength);
    Put32(pe, at + offsetof(SH, VirtualAddress), 0);
    Put32(pe, at + offsetof(SH, SizeOfRawData), kLength);
    Put32(pe, at + offsetof(SH, PointerToRawData), 0);
    Put32(pe, kLfanewAt, pe.ntOffset);
    Put32(pe, at + offsetof(SH, Characteristics), 0x60000020);
    Put8(pe, kLength - 1, 0xC3);  // the file's last byte, at RVA 96
    return pe.bytes;
}

FileBytes EmptyFile() {
    return {};
}

FileBytes SixtyFiveThousandSections() {
    // With the section that holds the exports this makes 65,535, the largest count the 16-bit
    // NumberOfSections can hold.
    ExportImage image = MakeExportImage(ManyNamedFunctionsInReverse(100), 65534);
    AppendImportTable(image, TwoModules());
    return image.pe.bytes;
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. It holds functions, not bytes: calling `build` makes a fresh file. A new fixture has to
// be entered here by hand.
const std::vector<NamedFixture>& SeedFixtures() {
    static const std::vector<NamedFixture> fixtures = {
        {"headers_only", HeadersOnly},
        {"pe32plus_one_section", Pe32PlusWithOneSection},
        {"three_named_sections", ThreeNamedSections},
        {"exports_with_forwarder", ExportsWithForwarder},
        {"many_exports_behind_other_sections", ManyExportsBehindOtherSections},
        {"imports_by_name_and_ordinal", ImportsByNameAndOrdinal},
        {"exports_and_imports", ExportsAndImports},
        {"lfanew_at_the_end", LfanewAtTheEnd},
        {"lfanew_with_top_bit_set", LfanewWithTopBitSet},
        {"lfanew_wrapping_below_the_file", LfanewWrappingBelowTheFile},
        {"section_table_at_the_end", SectionTableAtTheEnd},
        {"optional_header_size_ffff", OptionalHeaderSizeFfff},
        {"optional_header_size_ffff_far_table", OptionalHeaderSizeFfffWithFarTable},
        {"export_function_count_max", ExportFunctionCountMax},
        {"export_name_count_max", ExportNameCountMax},
        {"export_names_running_to_the_end", ExportNamesRunningToTheEnd},
        {"import_names_running_to_the_end", ImportNamesRunningToTheEnd},
        {"import_table_without_any_terminator", ImportTableWithoutAnyTerminator},
        {"section_end_past_four_gigabytes", SectionEndPastFourGigabytes},
        {"overlapping_sections", OverlappingSections},
        {"sixty_four_bytes_without_signature", SixtyFourBytesWithoutSignature},
        {"sixty_four_bytes_overlapping_headers", SixtyFourBytesOverlappingHeaders},
        {"ninety_seven_bytes", NinetySevenBytes},
        {"empty", EmptyFile},
    };
    return fixtures;
}
