/*
 * Turns columns and row texts into list-view messages for the handle the caller passes. Nothing is
 * kept here between calls, so the caller numbers the rows and pairs each pause with a resume.
 */
#include "views/list_view.h"

#include <commctrl.h>

#include "views/window_services.h"

void SetFullRowSelect(HWND list) {
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
}

void InsertListColumns(HWND list, const ListColumn* columns, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = columns[i].width;
        column.pszText = WideText(columns[i].heading);
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

void AppendListRow(HWND list, int row, const std::u16string* texts, size_t count) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    // Read without a look at count, so a row needs at least one text.
    item.pszText = WideText(texts[0]);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (size_t column = 1; column < count; ++column) {
        // The record is reused: iItem still names the row just inserted.
        item.iSubItem = static_cast<int>(column);
        item.pszText = WideText(texts[column]);
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

void PauseRedraw(HWND list) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
}

void ResumeRedraw(HWND list) {
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // Rows added while redraw was off are not painted by turning it on.
    InvalidateRect(list, nullptr, TRUE);
}
