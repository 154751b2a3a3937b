/*
 * Makes one PeImage and runs it through the builders of every described window, keeping only
 * counts. RunEveryRowBuilder decides which blocks are shown, and RunPart calls each part's builder
 * with a callback that adds to the shared RowCounts. The texts themselves are measured and
 * dropped.
 */
#include "support/every_row_builder.h"

#include "image/pe_headers.h"
#include "image/pe_image.h"
#include "views/window_list.h"

namespace {

size_t UnitsOf(const TextRow& row) {
    size_t units = 0;
    for (size_t i = 0; i < row.count; ++i) units += row.texts[i].size();
    return units;
}

std::string PartName(const WindowBlock& block, const WindowPart& part) {
    std::string name = block.jsonMember;
    if (part.jsonName != nullptr) name += std::string(".") + part.jsonName;
    return name;
}

void RunPart(const PeImage& image, const WindowBlock& block, const WindowPart& part,
             size_t subListRowLimit, RowCounts* counts) {
    // Makes the callback for one counter. The pointer may lead into counts->rows, since a std::map
    // does not move its entries when others are added.
    auto count = [counts](size_t* rows) {
        return [counts, rows](const TextRow& row) {
            ++*rows;
            counts->textUnits += UnitsOf(row);
        };
    };
    switch (part.shape) {
        case PartShape::kFields: {
            // The single row of the fields is not reported, but its texts still add to textUnits.
            size_t rows = 0;
            part.rows(image, count(&rows));
            break;
        }
        case PartShape::kList:
            // Indexing the map creates the entry, so a list without rows is reported as 0.
            part.rows(image, count(&counts->rows[PartName(block, part)]));
            break;
        case PartShape::kSubLists: {
            SubListCalls calls;
            calls.begin = [](size_t, const TextRow&) {};
            calls.row = count(&counts->rows[PartName(block, part)]);
            calls.end = [](bool) {};
            Findings found;
            part.subLists(image, subListRowLimit, calls, &found);
            if (HasFinding(found, FindingCode::kThunksTruncated)) counts->subListsTruncated = true;
            break;
        }
    }
}

}  // namespace

RowCounts RunEveryRowBuilder(const ImageBytes& image, size_t subListRowLimit) {
    RowCounts counts;
    counts.peImage = IsPeImage(image) == 1;
    if (!counts.peImage) return counts;
    // One value for every window, as a window or the dump makes it.
    PeImage value = MakePeImage(image);
    for (const WindowDescription* window : WindowDescriptions()) {
        for (size_t b = 0; b < window->blockCount; ++b) {
            const WindowBlock& block = window->blocks[b];
            bool shown = block.shown == nullptr || block.shown(value);
            // A block without a shown test is always present.
            counts.shown[block.jsonMember] = shown;
            if (!shown) continue;
            for (size_t p = 0; p < block.partCount; ++p)
                RunPart(value, block, block.parts[p], subListRowLimit, &counts);
        }
    }
    return counts;
}
