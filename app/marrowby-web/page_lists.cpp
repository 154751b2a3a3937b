#include "page_lists.h"

#include <list>

#include "loaded_file.h"

namespace {

struct KeptList {
    const WindowPart* part = nullptr;
    size_t ownerRow = 0;  // for sub-lists
    RowStore rows;
};

// A list, so that a kept store stays where it is while others are added.
std::list<KeptList> g_Lists;

KeptList* FindKept(const WindowPart& part) {
    for (KeptList& kept : g_Lists)
        if (kept.part == &part) return &kept;
    return nullptr;
}

RowStore WalkList(const PeImage& image, const WindowPart& part, size_t ownerRow) {
    RowStore store;
    store.columnCount = part.columnCount;
    TextRowVisitor append = [&store](const TextRow& row) { AppendRow(store, row); };
    if (part.shape == PartShape::kList)
        part.rows(image, append);
    else
        part.subList(image, ownerRow, append);
    return store;
}

}  // namespace

const RowStore* ListOfPart(const WindowBlock& block, size_t partIndex, size_t ownerRow) {
    const PeImage* image = LoadedImage();
    if (image == nullptr || partIndex >= block.partCount) return nullptr;
    const WindowPart& part = block.parts[partIndex];
    if (part.shape == PartShape::kFields) return nullptr;
    if (part.shape == PartShape::kSubLists) {
        // The list before names the rows that own a list.
        const RowStore* owners = partIndex == 0 ? nullptr : ListOfPart(block, partIndex - 1, 0);
        if (owners == nullptr || ownerRow >= RowCount(*owners)) return nullptr;
    } else {
        ownerRow = 0;
    }
    KeptList* kept = FindKept(part);
    if (kept != nullptr && kept->ownerRow == ownerRow) return &kept->rows;
    if (kept == nullptr) {
        g_Lists.push_back({&part, ownerRow, {}});
        kept = &g_Lists.back();
    }
    // Another owner row's list takes the place of the one kept before.
    kept->rows = RowStore();
    kept->ownerRow = ownerRow;
    kept->rows = WalkList(*image, part, ownerRow);
    return &kept->rows;
}

void ForgetLists() {
    g_Lists.clear();
}
