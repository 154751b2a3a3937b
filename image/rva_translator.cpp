#include "image/rva_translator.h"

#include <algorithm>
#include <functional>
#include <queue>

#include "image/section_table.h"

namespace {

uint64_t g_indexBuilds = 0;

struct Boundary {
    uint64_t at;
    uint32_t section;
    bool opens;
};

void AppendSegment(RvaTranslator* translator, uint64_t start, uint64_t end,
                   uint64_t fileOffsetBase) {
    std::vector<RvaSegment>& segments = translator->segments;
    if (!segments.empty() && segments.back().end == start &&
        segments.back().fileOffsetBase == fileOffsetBase)
        segments.back().end = end;
    else
        segments.push_back({start, end, fileOffsetBase});
}

uint64_t FileOffsetBase(const SectionRange& range) {
    // Wraps for a section whose VirtualAddress exceeds its PointerToRawData;
    // adding the RVA back in TranslateRva brings it to the true offset.
    return range.pointerToRawData - range.virtualAddress;
}

// Sections in ascending order that do not overlap, as linkers write them: each
// is its own segment, and no sweep is needed.
bool BuildFromOrderedSections(const std::vector<SectionRange>& ranges, RvaTranslator* translator) {
    uint64_t end = 0;
    for (const SectionRange& range : ranges) {
        if (range.sizeOfRawData == 0) continue;
        if (range.virtualAddress < end) {
            translator->segments.clear();
            return false;
        }
        end = range.virtualAddress + range.sizeOfRawData;
        AppendSegment(translator, range.virtualAddress, end, FileOffsetBase(range));
    }
    return true;
}

// A sweep over the section boundaries: between two neighbouring boundaries the
// RVAs belong to the lowest-numbered section open there, as a first-match scan
// in table order would find.
void BuildBySweep(const std::vector<SectionRange>& ranges, RvaTranslator* translator) {
    std::vector<Boundary> boundaries;
    boundaries.reserve(2 * ranges.size());
    for (uint32_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].sizeOfRawData == 0) continue;
        boundaries.push_back({ranges[i].virtualAddress, i, true});
        boundaries.push_back({ranges[i].virtualAddress + ranges[i].sizeOfRawData, i, false});
    }
    std::sort(boundaries.begin(), boundaries.end(),
              [](const Boundary& a, const Boundary& b) { return a.at < b.at; });

    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> open;
    std::vector<bool> closed(ranges.size(), false);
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
        AppendSegment(translator, at, boundaries[next].at, FileOffsetBase(ranges[open.top()]));
    }
}

}  // namespace

RvaTranslator BuildRvaTranslator(const ImageBytes& image, const std::vector<SectionRange>& ranges) {
    ++g_indexBuilds;
    RvaTranslator translator;
    translator.image = image;
    if (!BuildFromOrderedSections(ranges, &translator)) BuildBySweep(ranges, &translator);
    return translator;
}

RvaTranslator BuildRvaTranslator(const ImageBytes& image, const SectionTable& sections) {
    return BuildRvaTranslator(image, ReadSectionRanges(image, sections));
}

// A test seam, declared for the tests alone in tests/support/product_seams.h
// (which says why it stays).
uint64_t RvaIndexBuildCount() {
    return g_indexBuilds;
}

namespace {

// The segment that holds `rva`, or null: the rule of rva_translator.h.
// Inlined into both lookups, as TranslateRva runs once for nearly every row.
[[gnu::always_inline]] inline const RvaSegment* SegmentOf(const RvaTranslator& translator,
                                                          uint32_t rva) {
    const std::vector<RvaSegment>& segments = translator.segments;
    auto after =
        std::upper_bound(segments.begin(), segments.end(), uint64_t{rva},
                         [](uint64_t value, const RvaSegment& s) { return value < s.start; });
    if (after == segments.begin()) return nullptr;
    const RvaSegment& segment = *(after - 1);
    if (rva >= segment.end) return nullptr;
    return &segment;
}

}  // namespace

RvaLocation LocateRva(const RvaTranslator& translator, uint32_t rva) {
    const RvaSegment* segment = SegmentOf(translator, rva);
    if (segment == nullptr) return {};
    return {true, PlaceAtFileOffset(translator.image, segment->fileOffsetBase + rva, 0)};
}

const uint8_t* TranslateRva(const RvaTranslator& translator, uint32_t rva) {
    const RvaSegment* segment = SegmentOf(translator, rva);
    if (segment == nullptr) return nullptr;
    return PlaceAtFileOffset(translator.image, segment->fileOffsetBase + rva, 0);
}
