// Import tables for tests, on top of the PE builder: a raw layer that writes
// descriptors, thunk arrays and hint/name entries where a test says, and a
// layered one that lays out whole modules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/pe_builder.h"
#include "views/import_rows.h"

// The one section of an import image: RVAs from kImportSectionRva at file
// offset kImportSectionFileOffset.
constexpr uint32_t kImportSectionRva = 0x1000;
constexpr uint32_t kImportSectionFileOffset = 0x400;

// A PE32 image with one section of `sectionSize` bytes (the file ends with it)
// and the import directory entry at `tableRva` (Size 0: it plays no part).
PeBuilder MakeImportImage(uint32_t tableRva = kImportSectionRva, uint32_t sectionSize = 0x4000);

// Descriptor `index` of the table at `tableRva`.
void PutImportDescriptor(PeBuilder& pe, uint32_t tableRva, uint32_t index,
                         const ImportDescriptor& descriptor);

// 32-bit entries from `rva`, then a zero entry unless `terminate` is false.
void PutThunks(PeBuilder& pe, uint32_t rva, const std::vector<uint32_t>& entries,
               bool terminate = true);

// An IMAGE_IMPORT_BY_NAME: the 16-bit hint, then the zero-terminated name.
void PutHintName(PeBuilder& pe, uint32_t rva, uint16_t hint, std::string_view name);

// One imported function: by name (with its hint) or by ordinal.
struct FixtureImport {
    bool byOrdinal = false;
    uint16_t hintOrOrdinal = 0;
    std::string name;
};
inline FixtureImport ByName(uint16_t hint, std::string name) {
    return {false, hint, name};
}
inline FixtureImport ByOrdinal(uint16_t ordinal) {
    return {true, ordinal, {}};
}

struct FixtureModule {
    std::string name;
    std::vector<FixtureImport> imports;
    bool withLookupTable = true;  // false: OriginalFirstThunk 0, the IAT alone
    uint32_t timeDateStamp = 0;
    uint32_t forwarderChain = 0;
};

// An image whose one section holds a descriptor table for `modules` (with its
// zero terminator), then each module's lookup table, address table, name and
// hint/name entries. Returns the image; `descriptors` receives what was
// written, in table order.
PeBuilder MakeImportPe(const std::vector<FixtureModule>& modules,
                       std::vector<ImportDescriptor>* descriptors = nullptr);
