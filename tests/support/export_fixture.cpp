/*
 * Lays out an export directory and its tables in one section, then writes them into a PE image. A
 * Cursor first gives every piece its RVA, because the section's size and the directory's pointers
 * must be known before anything is written. The file is then sized and filled through
 * ExportOffsetOfRva, which relies on dataOffset. AppendToExportSection can afterwards lengthen the
 * finished image.
 */
#include "support/export_fixture.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "image/pe_format.h"

namespace {

// The sum is made in 64 bits, so it cannot wrap for 32-bit values. With alignment 4, 0x103A
// becomes 0x103C.
uint32_t AlignUp(uint64_t value, uint64_t alignment) {
    return static_cast<uint32_t>((value + alignment - 1) / alignment * alignment);
}

// Hands out RVAs in order; a table with a chosen place does not move it.
struct Cursor {
    uint32_t next;
    uint32_t end;
    // Gives a piece its RVA and moves end past it if needed. From next 0x1034, 6 bytes get 0x1034,
    // next becomes 0x103C and end 0x103A: the padding counts only once something follows it.
    uint32_t Take(uint32_t size, uint32_t chosen = 0) {
        uint32_t at = chosen != 0 ? chosen : next;
        if (chosen == 0) next = AlignUp(uint64_t{next} + size, 4);
        end = std::max<uint32_t>(end, at + size);
        return at;
    }
};

}  // namespace

ExportImage MakeExportImage(const ExportTableSpec& spec, uint32_t sectionsBefore) {
    ExportImage image;
    Cursor cursor{kExportSectionRva, kExportSectionRva};
    // The order of these calls is the layout. For ThreeNamedFunctions the directory is at 0x1000,
    // the module name at 0x1028, the names from 0x1034, the name table at 0x104C, the ordinals at
    // 0x1058 and the functions at 0x1060, which makes endRva 0x106C.
    image.directoryRva = cursor.Take(sizeof(pe::IMAGE_EXPORT_DIRECTORY));
    image.moduleNameRva = cursor.Take(static_cast<uint32_t>(spec.moduleName.size() + 1));
    for (const std::string& name : spec.names)
        image.nameRvas.push_back(cursor.Take(static_cast<uint32_t>(name.size() + 1)));
    image.namesRva = cursor.Take(static_cast<uint32_t>(4 * spec.names.size()), spec.namesAt);
    image.ordinalsRva =
        cursor.Take(static_cast<uint32_t>(2 * spec.ordinals.size()), spec.ordinalsAt);
    image.functionsRva =
        cursor.Take(static_cast<uint32_t>(4 * spec.functions.size()), spec.functionsAt);
    image.endRva = cursor.end;
    uint32_t size = image.endRva - kExportSectionRva;

    PeBuilder& pe = image.pe;
    pe = MakePe();
    for (uint32_t k = 0; k < sectionsBefore; ++k)
        AddSection(pe, {"other", 0x200, 0x80000000u + 0x1000 * k, 0x200, 0, 0x40000040});
    // Counts one header more than the table has now, for the export section added below.
    uint64_t tableEnd = SectionTableOffset(pe) +
                        sizeof(pe::IMAGE_SECTION_HEADER) * uint64_t{NumberOfSections(pe) + 1u};
    // The data must not overlap the section table: a table that ends at 0x410 moves it from 0x400
    // to 0x600.
    uint32_t dataOffset = std::max<uint32_t>(0x400, AlignUp(tableEnd, 0x200));
    image.dataOffset = dataOffset;
    AddSection(pe, {".edata", size, kExportSectionRva, size, dataOffset, 0x40000040});
    Resize(pe, uint64_t{dataOffset} + size);
    SetDirectory(pe, pe::kDirectoryExport, image.directoryRva, size);

    using ED = pe::IMAGE_EXPORT_DIRECTORY;
    uint64_t directory = ExportOffsetOfRva(image, image.directoryRva);
    Put32(pe, directory + offsetof(ED, Characteristics), spec.characteristics);
    Put32(pe, directory + offsetof(ED, TimeDateStamp), spec.timeDateStamp);
    // From here on a value given in the spec replaces the laid-out one in the directory only; the
    // tables stay where they are, which is how the two can be made to disagree.
    Put32(pe, directory + offsetof(ED, Name), spec.nameRva.value_or(image.moduleNameRva));
    Put32(pe, directory + offsetof(ED, Base), spec.base);
    Put32(pe, directory + offsetof(ED, NumberOfFunctions),
          spec.numberOfFunctions.value_or(static_cast<uint32_t>(spec.functions.size())));
    Put32(pe, directory + offsetof(ED, NumberOfNames),
          spec.numberOfNames.value_or(static_cast<uint32_t>(spec.names.size())));
    Put32(pe, directory + offsetof(ED, AddressOfFunctions),
          spec.addressOfFunctions.value_or(image.functionsRva));
    Put32(pe, directory + offsetof(ED, AddressOfNames),
          spec.addressOfNames.value_or(image.namesRva));
    Put32(pe, directory + offsetof(ED, AddressOfNameOrdinals),
          spec.addressOfNameOrdinals.value_or(image.ordinalsRva));

    // Where chosen places overlap, the later write wins: the strings and name table go first, then
    // the ordinals, and the functions last.
    PutText(pe, ExportOffsetOfRva(image, image.moduleNameRva), spec.moduleName);
    for (size_t j = 0; j < spec.names.size(); ++j) {
        PutText(pe, ExportOffsetOfRva(image, image.nameRvas[j]), spec.names[j]);
        Put32(pe, ExportOffsetOfRva(image, image.namesRva) + 4 * j, image.nameRvas[j]);
    }
    // Each table is written at its own length, so there may be more or fewer ordinals than names.
    for (size_t j = 0; j < spec.ordinals.size(); ++j)
        Put16(pe, ExportOffsetOfRva(image, image.ordinalsRva) + 2 * j, spec.ordinals[j]);
    for (size_t i = 0; i < spec.functions.size(); ++i)
        Put32(pe, ExportOffsetOfRva(image, image.functionsRva) + 4 * i, spec.functions[i]);
    return image;
}

uint32_t AppendToExportSection(ExportImage& image, std::string_view bytes) {
    uint32_t rva = image.endRva;
    PutText(image.pe, ExportOffsetOfRva(image, rva), bytes, false);
    image.endRva += static_cast<uint32_t>(bytes.size());
    uint32_t size = image.endRva - kExportSectionRva;
    // Takes the last section header, 40 bytes long, as the export section's, so no section may be
    // added after it.
    uint64_t header = SectionTableOffset(image.pe) + 40 * uint64_t{NumberOfSections(image.pe) - 1u};
    Put32(image.pe, header + offsetof(pe::IMAGE_SECTION_HEADER, Misc), size);
    Put32(image.pe, header + offsetof(pe::IMAGE_SECTION_HEADER, SizeOfRawData), size);
    return rva;
}

ExportTableSpec ThreeNamedFunctions() {
    ExportTableSpec spec;
    spec.functions = {0x1100, 0x1200, 0x1300};
    spec.names = {"alpha", "beta", "gamma"};
    spec.ordinals = {0, 1, 2};
    return spec;
}

// The zero-padded numbers keep the names in ascending order up to 100000 of them, but the 16-bit
// ordinals allow at most 65536. A count of 3 gives the ordinals 2, 1, 0.
ExportTableSpec ManyNamedFunctionsInReverse(uint32_t count) {
    ExportTableSpec spec;
    spec.moduleName = "many.dll";
    spec.functions.reserve(count);
    spec.names.reserve(count);
    spec.ordinals.reserve(count);
    char name[16];
    for (uint32_t i = 0; i < count; ++i) {
        spec.functions.push_back(0x10000000u + 0x10 * i);
        std::snprintf(name, sizeof name, "fn%05u", i);
        spec.names.push_back(name);
        spec.ordinals.push_back(static_cast<uint16_t>(count - 1 - i));
    }
    return spec;
}
