/*
 * Moves the texts of a described part into a window's controls: the part's own walk produces the
 * rows, and a visitor given here writes each one as it arrives. Fields and cell lists go to
 * controls by id; other lists go through AppendRows.
 */
#include "views/part_fill.h"

#include <functional>

#include "views/list_view.h"
#include "views/wide_text.h"

namespace {

// The rows `walk` gives, appended at the end of `list`. Each fill looks the
// list up once and pauses its redraw around the rows.
void AppendRows(HWND list, const std::function<void(const TextRowVisitor&)>& walk) {
    PauseRedraw(list);
    // Numbering starts at 0 whatever the list already holds, so a list that is filled again must
    // be emptied first, as the import window does with its thunks.
    int rowNumber = 0;
    walk([list, &rowNumber](const TextRow& row) {
        AppendListRow(list, rowNumber++, row.texts, row.count);
    });
    ResumeRedraw(list);
}

}  // namespace

void FillFields(HWND window, const PeImage& image, const WindowPart& part) {
    part.rows(image, [window, &part](const TextRow& row) {
        // Stops at the shorter of the two, so neither array is read past its end.
        for (size_t i = 0; i < part.fieldCount && i < row.count; ++i)
            SetDlgItemTextW(window, part.fields[i].controlId, WideText(row.texts[i]));
    });
}

void InitListColumns(HWND window, const WindowPart& part) {
    HWND list = GetDlgItem(window, part.controlId);
    SetFullRowSelect(list);
    InsertListColumns(list, part.columns, part.columnCount);
}

void FillList(HWND window, const PeImage& image, const WindowPart& part) {
    if (part.cellControls != nullptr) {
        size_t rowNumber = 0;
        part.rows(image, [window, &part, &rowNumber](const TextRow& row) {
            // With 2 columns, row 3, column 1 takes the control at index 3 * 2 + 1 = 7.
            for (size_t column = 0; column < row.count; ++column)
                SetDlgItemTextW(window, part.cellControls[rowNumber * part.columnCount + column],
                                WideText(row.texts[column]));
            ++rowNumber;
        });
        return;
    }
    AppendRows(GetDlgItem(window, part.controlId),
               [&image, &part](const TextRowVisitor& each) { part.rows(image, each); });
}

void FillSubList(HWND window, const PeImage& image, const WindowPart& part, size_t ownerRow) {
    AppendRows(GetDlgItem(window, part.controlId),
               [&image, &part, ownerRow](const TextRowVisitor& each) {
                   part.subList(image, ownerRow, each);
               });
}
