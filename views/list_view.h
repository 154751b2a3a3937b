// The report lists of the section, export and import windows: their columns,
// their rows appended in order at the end, and redrawing paused while a fill
// runs. Every message goes straight to the list's handle: looking the control
// up again for each of tens of thousands of rows costs more than the rows
// themselves under Wine.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <string>

#include "views/window_tables.h"

// Full-row select becomes the list's whole extended style (mask 0).
void SetFullRowSelect(HWND list);

void InsertListColumns(HWND list, const ListColumn* columns, size_t count);
template <size_t N>
void InsertListColumns(HWND list, const std::array<ListColumn, N>& columns) {
    InsertListColumns(list, columns.data(), N);
}

// Adds row `row` at the end of the list: column 0 with the insertion, each
// further column with its own LVM_SETITEMW, text only.
void AppendListRow(HWND list, int row, const std::u16string* texts, size_t count);
template <size_t N>
void AppendListRow(HWND list, int row, const std::array<std::u16string, N>& texts) {
    AppendListRow(list, row, texts.data(), N);
}

// A list that repaints after every row takes many times longer to fill
// (about 40 times under Wine), so painting waits until the last row is in;
// resuming repaints the whole list once.
void PauseRedraw(HWND list);
void ResumeRedraw(HWND list);
