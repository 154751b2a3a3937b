#include "image/rva_translator.h"

#include <algorithm>
#include <functional>
#include <queue>

#include "image/pe_headers.h"
#include "image/section_table.h"

namespace {

struct Boundary {
    uint64_t at;
    uint32_t section;
    bool opens;
};

}  // namespace

// A sweep over the section boundaries: between two neighbouring boundaries the
// RVAs belong to the lowest-numbered section open there, as a first-match scan
// in table order would find.
RvaTranslator BuildRvaTranslator(const ImageBytes& image) {
    RvaTranslator translator;
    translator.image = image;
    SectionTable table = GetSectionTable(image);
    std::vector<SectionRange> ranges;
    std::vector<Boundary> boundaries;
    ranges.reserve(table.count);
    boundaries.reserve(2 * size_t{table.count});
    for (uint32_t i = 0; i < table.count; ++i) {
        SectionRange range = ReadSectionRange(image, table, i);
        ranges.push_back(range);
        if (range.sizeOfRawData == 0) continue;
        boundaries.push_back({range.virtualAddress, i, true});
        boundaries.push_back({range.virtualAddress + range.sizeOfRawData, i, false});
    }
    std::sort(boundaries.begin(), boundaries.end(),
              [](const Boundary& a, const Boundary& b) { return a.at < b.at; });

    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> open;
    std::vector<bool> closed(table.count, false);
    size_t next = 0;
    while (next < boundaries.size()) {
        uint64_t at = boundaries[next].at;
        for (; next < boundaries.size() && boundaries[next].at == at; ++next) {
            if (boundaries[next].opens)
                open.push(boundaries[next].section);
            else
                closed[boundaries[next].section] = true;
        }
        while (!open.empty() && closed[open.top()]) open.pop();
        if (open.empty() || next == boundaries.size()) continue;
        uint32_t owner = open.top();
        uint64_t fileOffsetBase = ranges[owner].pointerToRawData - ranges[owner].virtualAddress;
        uint64_t end = boundaries[next].at;
        if (!translator.segments.empty() && translator.segments.back().end == at &&
            translator.segments.back().fileOffsetBase == fileOffsetBase)
            translator.segments.back().end = end;
        else
            translator.segments.push_back({at, end, fileOffsetBase});
    }
    return translator;
}

const uint8_t* TranslateRva(const RvaTranslator& translator, uint32_t rva) {
    const std::vector<RvaSegment>& segments = translator.segments;
    auto after =
        std::upper_bound(segments.begin(), segments.end(), uint64_t{rva},
                         [](uint64_t value, const RvaSegment& s) { return value < s.start; });
    if (after == segments.begin()) return nullptr;
    const RvaSegment& segment = *(after - 1);
    if (rva >= segment.end) return nullptr;
    // fileOffsetBase wraps for a section whose VirtualAddress exceeds its
    // PointerToRawData; adding the RVA back brings it to the true offset.
    return PlaceAtFileOffset(translator.image, segment.fileOffsetBase + rva, 0);
}
