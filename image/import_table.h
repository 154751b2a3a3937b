// The import table: where data-directory entry 1 leads (found once for an
// image value, image/pe_image.h), the descriptor list that starts there and
// each descriptor's thunk array. Each list's stop rule is written here once:
// the import window's rows follow it, and a walk that the end of the file
// stops records so where it stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "image/findings.h"
#include "image/image_bytes.h"
#include "image/pe_format.h"
#include "image/rva_translator.h"

struct ImportTable {
    uint32_t rva = 0;                      // data-directory entry 1's VirtualAddress
    const uint8_t* descriptors = nullptr;  // where it leads in the file, or null: no table
};

// The import table of the optional header that GetOptionalHeader found, its
// RVA translated through `rvas`. Recorded in `findings`: kImportTableOutside
// when the RVA lies in no section, kImportTableCut (no descriptor in the
// file) when a section holds it but the file ends before it.
ImportTable FindImportTable(const ImageBytes& image, const uint8_t* optionalHeader,
                            const RvaTranslator& rvas, Findings* findings);

// What descriptor `index` of the list is.
enum class DescriptorEntry {
    kListed,      // a module of the list
    kTerminator,  // its FirstThunk is 0: the list ended before it
    kCut,         // it does not lie wholly in the file
};
DescriptorEntry ReadImportDescriptor(const ImageBytes& image, const ImportTable& table,
                                     uint64_t index, pe::IMAGE_IMPORT_DESCRIPTOR* descriptor);

// The finding of a list that the end of the file cuts after `descriptors`
// listed ones.
Finding ImportTableCutFinding(const ImageBytes& image, const ImportTable& table,
                              uint64_t descriptors);

// Hands each descriptor of the list to `each`, none without a table, from the
// first up to the first zero FirstThunk (only that field ends the list; the directory
// entry's Size plays no part). A descriptor that does not lie wholly in the
// file ends the list too, recorded in `findings` (kImportTableCut).
template <typename Each>
void ForEachImportDescriptor(const ImageBytes& image, const ImportTable& table, Findings* findings,
                             Each&& each) {
    if (table.descriptors == nullptr) return;  // no table: FindImportTable said why
    pe::IMAGE_IMPORT_DESCRIPTOR descriptor;
    for (uint64_t index = 0;; ++index) {
        switch (ReadImportDescriptor(image, table, index, &descriptor)) {
            case DescriptorEntry::kListed:
                each(descriptor);
                break;
            case DescriptorEntry::kTerminator:
                return;
            case DescriptorEntry::kCut:
                RecordFinding(findings, ImportTableCutFinding(image, table, index));
                return;
        }
    }
}

// A descriptor's thunk array: the OriginalFirstThunk array when that is
// non-zero, else the FirstThunk array. It is translated once, at its start;
// the entries after the first are the consecutive words that follow it in
// the file, always 32-bit, whatever Magic says.
struct ThunkArray {
    uint32_t rva = 0;
    const uint8_t* first = nullptr;  // null when the RVA does not translate: no entries
};
ThunkArray ThunkArrayOf(const RvaTranslator& rvas, uint32_t originalFirstThunk,
                        uint32_t firstThunk);

constexpr uint64_t kThunkEntrySize = sizeof(pe::IMAGE_THUNK_DATA32);

// Entry `index` of the array, when it lies wholly in the file and is not
// zero: the array ends at the first entry that is not so.
inline bool ReadThunkEntry(const ImageBytes& image, const ThunkArray& array, uint64_t index,
                           uint32_t* value) {
    pe::IMAGE_THUNK_DATA32 entry;
    if (!ReadEntry(image, array.first, index, &entry) || entry.u1 == 0) return false;
    *value = entry.u1;
    return true;
}

// Hands the array's entries to `each(rva, value)` in order, at most `limit`
// of them. Entry RVAs wrap as 32-bit values, like the RVA they count from.
// True when the array ended within the limit (an empty one included), false
// when the limit left entries out.
template <typename Each>
bool ForEachThunkEntry(const ImageBytes& image, const ThunkArray& array, uint64_t limit,
                       Each&& each) {
    uint32_t value = 0;
    for (uint64_t index = 0; ReadThunkEntry(image, array, index, &value); ++index) {
        if (index == limit) return false;
        each(static_cast<uint32_t>(array.rva + kThunkEntrySize * index), value);
    }
    return true;
}

// A walk over every descriptor of the list and its thunk entries: `begin`
// with the descriptor, `entry` with each entry's RVA and value, then `end`
// with whether the array is whole.
struct ThunkWalkCalls {
    std::function<void(const pe::IMAGE_IMPORT_DESCRIPTOR& descriptor)> begin;
    std::function<void(uint32_t rva, uint32_t value)> entry;
    std::function<void(bool whole)> end;
};

// Every descriptor's entries are handed out until `limit` have been handed
// out in all; the descriptor during which the limit is reached gets its
// entries up to it, every later one none (an empty array is still whole).
// Recorded in `findings`: the list cut by the end of the file
// (kImportTableCut), then the limit reached (kThunksTruncated). Nothing
// grows with the number of descriptors or entries.
void WalkThunkArrays(const ImageBytes& image, const RvaTranslator& rvas, const ImportTable& table,
                     size_t limit, const ThunkWalkCalls& calls, Findings* findings);
