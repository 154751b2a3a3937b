/*
 * Builds PE images in memory by computing table sizes and offsets, handing them to the fixture
 * builders and then setting the data directories by hand. The export images go through one helper
 * that adds slack, while the import images either let the fixture lay out their tables or place
 * each table at an RVA worked out here. The builders leave out header fields that other tools
 * want, so a caller that needs those fields fills them in afterwards, on the finished image, and
 * can then pad the file.
 */
#include "bench_images.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "image/pe_format.h"
#include "image/pe_headers.h"
#include "image/section_table.h"
#include "support/export_fixture.h"
#include "support/import_fixture.h"

namespace {

using OH = pe::IMAGE_OPTIONAL_HEADER32;

// Rounds up to a multiple of alignment, which must not be zero: 0x6234 with 0x1000 gives 0x7000,
// and 0x6000 stays as it is.
uint64_t AlignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Some tools reject an address table that ends exactly where the export
// directory's Size ends; a little slack after it keeps them reading.
PeBuilder WithSlackAfterTables(ExportImage image) {
    AppendToExportSection(image, std::string(16, '\0'));
    SetDirectory(image.pe, pe::kDirectoryExport, image.directoryRva,
                 image.endRva - image.directoryRva);
    // A member of a parameter is not moved implicitly on return, so without std::move the whole
    // image would be copied.
    return std::move(image.pe);
}

}  // namespace

PeBuilder ManyExportsImage(uint32_t count) {
    return WithSlackAfterTables(MakeExportImage(ManyNamedFunctionsInReverse(count)));
}

// The count must be at least 1, since count - 1 would wrap at 0. For 65535, 65534 sections come
// first and the export section is the last.
PeBuilder ManySectionsImage(uint32_t count) {
    return WithSlackAfterTables(MakeExportImage(ManyNamedFunctionsInReverse(count), count - 1));
}

PeBuilder ManyImportsImage(uint32_t modules, uint32_t thunksPerModule) {
    std::vector<FixtureModule> list(modules);
    char text[32];
    for (uint32_t m = 0; m < modules; ++m) {
        std::snprintf(text, sizeof text, "module%05u.dll", m);
        list[m].name = text;
        list[m].imports.reserve(thunksPerModule);
        for (uint32_t t = 0; t < thunksPerModule; ++t) {
            std::snprintf(text, sizeof text, "Import%05u_%05u", m, t);
            // The hint keeps the low 16 bits of t, so hints repeat after 65536 thunks, while the
            // names use all of t and stay distinct.
            list[m].imports.push_back(ByName(static_cast<uint16_t>(t), text));
        }
    }
    PeBuilder pe = MakeImportPe(list);
    // The windows ignore the Size; other tools read only that many bytes.
    SetDirectory(pe, pe::kDirectoryImport, kImportSectionRva,
                 static_cast<uint32_t>(sizeof(pe::IMAGE_IMPORT_DESCRIPTOR) * (modules + 1)));
    return pe;
}

// Each table starts where the one before it ends: descriptors, module names, hint/name entries,
// then the shared array. With 52431 descriptors and 131072 entries they take 1048640 + 838896 +
// 18000 + 524292 bytes, about 2.4 MB.
PeBuilder SharedThunkArrayImage(uint32_t descriptors, uint32_t arrayEntries) {
    constexpr uint32_t kNames = 1000;
    constexpr uint32_t kNameBytes = 16;  // "m00000.dll" and "Import000", padded
    constexpr uint32_t kHintNameBytes = 2 + kNameBytes;
    const uint32_t descriptorBytes = sizeof(pe::IMAGE_IMPORT_DESCRIPTOR) * (descriptors + 1);
    const uint32_t moduleNames = kImportSectionRva + descriptorBytes;
    const uint32_t hintNames = moduleNames + kNameBytes * descriptors;
    const uint32_t array = hintNames + kHintNameBytes * kNames;
    // The extra entry is the zero that ends the array.
    const uint32_t end = array + 4 * (arrayEntries + 1);
    PeBuilder pe = MakeImportImage(kImportSectionRva, end - kImportSectionRva);
    char text[32];
    for (uint32_t d = 0; d < descriptors; ++d) {
        std::snprintf(text, sizeof text, "m%05u.dll", d);
        PutTextAtRva(pe, moduleNames + kNameBytes * d, text);
        PutImportDescriptor(pe, kImportSectionRva, d,
                            {array, 0, 0, moduleNames + kNameBytes * d, array});
    }
    std::vector<uint32_t> entries(arrayEntries);
    for (uint32_t n = 0; n < kNames; ++n) {
        std::snprintf(text, sizeof text, "Import%03u", n);
        PutHintName(pe, hintNames + kHintNameBytes * n, static_cast<uint16_t>(n), text);
    }
    for (uint32_t e = 0; e < arrayEntries; ++e)
        entries[e] = hintNames + kHintNameBytes * (e % kNames);
    PutThunks(pe, array, entries);
    SetDirectory(pe, pe::kDirectoryImport, kImportSectionRva, descriptorBytes);
    return pe;
}

void CompleteHeadersForOtherTools(PeBuilder& pe) {
    ImageBytes image = ImageOf(pe);
    SectionTable table = GetSectionTable(image, GetFileHeader(image));
    uint64_t imageEnd = 0x1000;
    uint64_t firstData = pe.bytes.size();
    // The furthest end is kept because sections need not come in RVA order. A section without file
    // data has a raw pointer of 0, which would otherwise make SizeOfHeaders 0.
    for (const SectionRange& range : ReadSectionRanges(image, table)) {
        imageEnd = std::max(imageEnd, range.virtualAddress + range.sizeOfRawData);
        if (range.pointerToRawData != 0) firstData = std::min(firstData, range.pointerToRawData);
    }
    uint64_t header = OptionalHeaderOffset(pe);
    Put16(pe, FileHeaderOffset(pe) + offsetof(pe::IMAGE_FILE_HEADER, Characteristics), 0x2102);
    Put32(pe, header + offsetof(OH, ImageBase), 0x10000000);
    Put32(pe, header + offsetof(OH, SectionAlignment), 0x1000);
    Put32(pe, header + offsetof(OH, FileAlignment), 0x200);
    Put16(pe, header + offsetof(OH, MajorOperatingSystemVersion), 4);
    Put16(pe, header + offsetof(OH, MajorSubsystemVersion), 4);
    Put32(pe, header + offsetof(OH, SizeOfImage), static_cast<uint32_t>(AlignUp(imageEnd, 0x1000)));
    Put32(pe, header + offsetof(OH, SizeOfHeaders), static_cast<uint32_t>(firstData));
    Put16(pe, header + offsetof(OH, Subsystem), 2);
    Put32(pe, header + offsetof(OH, SizeOfStackReserve), 0x100000);
    Put32(pe, header + offsetof(OH, SizeOfStackCommit), 0x1000);
    Put32(pe, header + offsetof(OH, SizeOfHeapReserve), 0x100000);
    Put32(pe, header + offsetof(OH, SizeOfHeapCommit), 0x1000);
}

// A file that is already long enough is left alone, so a length of 0 changes nothing.
void PadFileTo(PeBuilder& pe, uint64_t length) {
    if (pe.bytes.size() < length) Resize(pe, length);
}
