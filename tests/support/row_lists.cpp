/*
 * Gathers into vectors the rows that the views' row functions hand out one at a time through
 * callbacks. The general functions follow a window's description from blocks to parts to fields,
 * while the others take a block and part by fixed index or call one row function directly.
 * Reordering the blocks or parts of those descriptions therefore changes which texts come back
 * here.
 */
#include "support/row_lists.h"

#include <utility>

#include "views/data_directory_rows.h"
#include "views/main_rows.h"

std::vector<std::u16string> FieldTexts(const PeImage& image, const WindowPart& part) {
    std::vector<std::u16string> texts;
    // Each row replaces the one before, so a part of fields is expected to give a single row; with
    // none the result is empty.
    part.rows(image,
              [&texts](const TextRow& row) { texts.assign(row.texts, row.texts + row.count); });
    return texts;
}

// Finds the field by its control, then uses its index in the part to pick the text, so fields and
// texts must keep the same order. The first match ends the search. Unlike ShownFieldTexts, it does
// not ask whether the block is shown.
std::u16string FieldTextOf(const PeImage& image, const WindowDescription& window, int controlId) {
    for (size_t b = 0; b < window.blockCount; ++b) {
        const WindowBlock& block = window.blocks[b];
        for (size_t p = 0; p < block.partCount; ++p) {
            const WindowPart& part = block.parts[p];
            if (part.shape != PartShape::kFields) continue;
            for (size_t f = 0; f < part.fieldCount; ++f) {
                if (part.fields[f].controlId != controlId) continue;
                std::vector<std::u16string> texts = FieldTexts(image, part);
                return f < texts.size() ? texts[f] : std::u16string();
            }
        }
    }
    return std::u16string();
}

std::vector<std::vector<std::u16string>> ListTexts(const PeImage& image, const WindowPart& part) {
    std::vector<std::vector<std::u16string>> rows;
    part.rows(image,
              [&rows](const TextRow& row) { rows.emplace_back(row.texts, row.texts + row.count); });
    return rows;
}

namespace {

// Asks `shown` first, so a block that is not shown gives no texts at all rather than a list of
// blank ones.
std::vector<std::u16string> ShownFieldTexts(const PeImage& image, const WindowBlock& block) {
    if (!block.shown(image)) return {};
    return FieldTexts(image, block.parts[0]);
}

}  // namespace

std::vector<std::u16string> FileHeaderTexts(const PeImage& image) {
    return ShownFieldTexts(image, kMainWindowDescription.blocks[0]);
}

std::vector<std::u16string> OptionalHeaderTexts(const PeImage& image) {
    return ShownFieldTexts(image, kMainWindowDescription.blocks[1]);
}

std::vector<EntryTexts> DataDirectoryEntryTexts(const PeImage& image) {
    std::vector<EntryTexts> entries;
    // The temporary list lives until the loop ends, so its texts can be moved out; at() throws if
    // a row has fewer than two columns.
    for (std::vector<std::u16string>& row :
         ListTexts(image, kDataDirectoryWindowDescription.blocks[0].parts[0]))
        entries.push_back({std::move(row.at(0)), std::move(row.at(1))});
    return entries;
}

std::vector<std::u16string> ExportFieldTexts(const PeImage& image) {
    return FieldTexts(image, kExportWindowDescription.blocks[0].parts[0]);
}

std::u16string ExportFieldText(const PeImage& image, int controlId) {
    return FieldTextOf(image, kExportWindowDescription, controlId);
}

std::vector<ExportRow> BuildExportRows(const PeImage& image) {
    std::vector<ExportRow> rows;
    ForEachExportRow(image, [&rows](ExportRow&& row) { rows.push_back(std::move(row)); });
    return rows;
}

std::vector<SectionRow> BuildSectionRows(const PeImage& image) {
    std::vector<SectionRow> rows;
    rows.reserve(image.sections.count);
    ForEachSectionRow(image, [&rows](SectionRow& row) { rows.push_back(std::move(row)); });
    return rows;
}

std::vector<ImportModuleRow> BuildImportModuleRows(const PeImage& image) {
    std::vector<ImportModuleRow> rows;
    ForEachImportModuleRow(image, [&rows](const ImportModuleRow& row) { rows.push_back(row); });
    return rows;
}

// Existing rows are kept, and `limit` counts only the ones added by this call.
bool AppendThunkRows(const PeImage& image, const ImportDescriptor& descriptor, size_t limit,
                     std::vector<ThunkRow>* rows) {
    return ForEachThunkRow(image, descriptor, limit,
                           [rows](ThunkRow& row) { rows->push_back(std::move(row)); });
}

std::vector<ThunkRow> BuildThunkRows(const PeImage& image, uint32_t moduleRow) {
    std::vector<ThunkRow> rows;
    ForEachThunkRowOfModule(image, moduleRow,
                            [&rows](ThunkRow& row) { rows.push_back(std::move(row)); });
    return rows;
}

// Shares one limit among the modules in order: with a limit of 10 and modules of 6, 7 and 3
// thunks, the visitor gets 6, 4 and 0 rows and the result is true.
bool ForEachThunkList(const PeImage& image, const std::vector<ImportModuleRow>& modules,
                      size_t limit, const ThunkListVisitor& list) {
    bool truncated = false;
    size_t left = limit;
    std::vector<ThunkRow> rows;
    for (size_t module = 0; module < modules.size(); ++module) {
        // The vector is reused for the next module, so a visitor that needs the rows after its
        // call must copy them.
        rows.clear();
        bool whole = AppendThunkRows(image, modules[module].descriptor, left, &rows);
        // Cannot go below zero, since at most `left` rows were appended.
        left -= rows.size();
        truncated = truncated || !whole;
        list(module, rows, whole);
    }
    return truncated;
}
