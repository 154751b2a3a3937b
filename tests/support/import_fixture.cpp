/*
 * Writes import tables into a PE image, either piece by piece at RVAs a test picks or as a whole
 * laid out from a list of modules. MakeImportPe does the latter in two passes: the first gives
 * each part an RVA, the second writes through the piecewise functions. The image is created
 * between the passes, because its section size is known only after the first.
 */
#include "support/import_fixture.h"

#include <cstddef>

#include "image/pe_format.h"

namespace {

constexpr uint32_t kDescriptorSize = sizeof(pe::IMAGE_IMPORT_DESCRIPTOR);

// The sum is made in 64 bits so that rounding up cannot wrap; with alignment 4, 5 gives 8 and 8
// stays 8. `alignment` must not be 0.
uint32_t AlignUp(uint64_t value, uint32_t alignment) {
    return static_cast<uint32_t>((value + alignment - 1) / alignment * alignment);
}

// Where each part of a module goes, counted in RVAs from the section start.
struct ModulePlace {
    // Stays 0 for a module without a lookup table, and is then written as OriginalFirstThunk 0.
    uint32_t lookupTable = 0;
    uint32_t addressTable = 0;
    uint32_t name = 0;
    std::vector<uint32_t> hintNames;  // per import; 0 for an ordinal
};

}  // namespace

PeBuilder MakeImportImage(uint32_t tableRva, uint32_t sectionSize) {
    PeBuilder pe = MakePe();
    AddDataSection(pe, kImportSectionRva, kImportSectionFileOffset, sectionSize);
    SetDirectory(pe, pe::kDirectoryImport, tableRva, 0);
    return pe;
}

void PutImportDescriptor(PeBuilder& pe, uint32_t tableRva, uint32_t index,
                         const ImportDescriptor& d) {
    using D = pe::IMAGE_IMPORT_DESCRIPTOR;
    uint32_t at = tableRva + kDescriptorSize * index;
    Put32AtRva(pe, at + offsetof(D, OriginalFirstThunk), d.originalFirstThunk);
    Put32AtRva(pe, at + offsetof(D, TimeDateStamp), d.timeDateStamp);
    Put32AtRva(pe, at + offsetof(D, ForwarderChain), d.forwarderChain);
    Put32AtRva(pe, at + offsetof(D, Name), d.name);
    Put32AtRva(pe, at + offsetof(D, FirstThunk), d.firstThunk);
}

void PutThunks(PeBuilder& pe, uint32_t rva, const std::vector<uint32_t>& entries, bool terminate) {
    // The RVA is translated once and the file offset then counts on, so the array has to be
    // contiguous in the file.
    uint64_t at = OffsetOfRva(pe, rva);
    for (uint32_t entry : entries) {
        Put32(pe, at, entry);
        at += 4;
    }
    if (terminate) Put32(pe, at, 0);
}

void PutHintName(PeBuilder& pe, uint32_t rva, uint16_t hint, std::string_view name) {
    uint64_t at = OffsetOfRva(pe, rva);
    Put16(pe, at, hint);
    PutText(pe, at + 2, name);
}

// For a first module KERNEL32.dll with three imports, in a list of two, the descriptors end at
// 0x103C, the lookup table starts there, the address table at 0x104C, the name at 0x105C, and the
// first hint at 0x106A, one byte after the name's end.
PeBuilder MakeImportPe(const std::vector<FixtureModule>& modules,
                       std::vector<ImportDescriptor>* descriptors) {
    // First pass: place everything, so the section can be sized before writing.
    uint32_t next = kImportSectionRva + kDescriptorSize * uint32_t(modules.size() + 1);
    std::vector<ModulePlace> places(modules.size());
    for (size_t m = 0; m < modules.size(); ++m) {
        const FixtureModule& module = modules[m];
        ModulePlace& place = places[m];
        uint32_t arrayBytes = 4 * uint32_t(module.imports.size() + 1);
        // The strings of the module before can end at an odd RVA, while the arrays hold 4-byte
        // entries.
        next = AlignUp(next, 4);
        if (module.withLookupTable) {
            place.lookupTable = next;
            next += arrayBytes;
        }
        place.addressTable = next;
        next += arrayBytes;
        place.name = next;
        next += uint32_t(module.name.size() + 1);
        for (const FixtureImport& import : module.imports) {
            next = AlignUp(next, 2);
            // Ordinals get a 0 so that hintNames keeps the same indexes as imports, which the
            // second pass relies on.
            place.hintNames.push_back(import.byOrdinal ? 0 : next);
            if (!import.byOrdinal) next += uint32_t(2 + import.name.size() + 1);
        }
    }
    PeBuilder pe = MakeImportImage(kImportSectionRva, AlignUp(next - kImportSectionRva, 0x200));

    // Drops what the caller's vector held, so that its index matches the table's.
    if (descriptors) descriptors->clear();
    for (size_t m = 0; m < modules.size(); ++m) {
        const FixtureModule& module = modules[m];
        const ModulePlace& place = places[m];
        std::vector<uint32_t> entries;
        for (size_t i = 0; i < module.imports.size(); ++i) {
            const FixtureImport& import = module.imports[i];
            if (import.byOrdinal) {
                entries.push_back(0x80000000u | import.hintOrOrdinal);
            } else {
                entries.push_back(place.hintNames[i]);
                PutHintName(pe, place.hintNames[i], import.hintOrOrdinal, import.name);
            }
        }
        if (module.withLookupTable) PutThunks(pe, place.lookupTable, entries);
        PutThunks(pe, place.addressTable, entries);
        PutTextAtRva(pe, place.name, module.name);
        ImportDescriptor d;
        d.originalFirstThunk = place.lookupTable;
        d.timeDateStamp = module.timeDateStamp;
        d.forwarderChain = module.forwarderChain;
        d.name = place.name;
        d.firstThunk = place.addressTable;
        // The slot after the last descriptor was reserved in the first pass and is not written; it
        // is the table's zero terminator.
        PutImportDescriptor(pe, kImportSectionRva, uint32_t(m), d);
        if (descriptors) descriptors->push_back(d);
    }
    return pe;
}
