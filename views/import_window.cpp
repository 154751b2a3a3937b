#include "views/import_window.h"

#include <commctrl.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "image/data_directory.h"
#include "image/mapped_image.h"
#include "res/resource.h"
#include "views/datadir_rows.h"
#include "views/import_rows.h"

namespace {

void SetFullRowSelect(HWND list) {
    // Mask 0: full-row select becomes the list's whole extended style.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
}

template <size_t N>
void InsertColumns(HWND window, int listId, const std::array<ImportListColumn, N>& columns) {
    for (size_t i = 0; i < N; ++i) {
        std::u16string heading = columns[i].heading;
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = columns[i].width;
        column.pszText = reinterpret_cast<wchar_t*>(heading.data());
        SendDlgItemMessageW(window, listId, LVM_INSERTCOLUMNW, i,
                            reinterpret_cast<LPARAM>(&column));
    }
}

// Adds row `row` at the end of the list: column 0 with the insertion, each
// further column with its own LVM_SETITEMW, in column order. The messages go
// straight to the list's handle: looking the control up again for each of
// tens of thousands of rows costs more than the rows themselves under Wine.
template <size_t N>
void AddRow(HWND list, int row, std::array<std::u16string, N>& texts) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = reinterpret_cast<wchar_t*>(texts[0].data());
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (size_t column = 1; column < N; ++column) {
        item.iSubItem = static_cast<int>(column);
        item.pszText = reinterpret_cast<wchar_t*>(texts[column].data());
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

// A list repainted after every row is many times slower to fill, so painting
// waits until the last row is in.
void PauseRedraw(HWND list) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
}

void ResumeRedraw(HWND list) {
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void OnNotify(HWND window, WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != IDC_MODULE_LIST) return;
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code != LVN_ITEMCHANGED) return;
    const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (change->uNewState != 0) FillThunkList(window, change->iItem);
}

}  // namespace

void InitImportColumns(HWND window) {
    SetFullRowSelect(GetDlgItem(window, IDC_MODULE_LIST));
    InsertColumns(window, IDC_MODULE_LIST, kImportModuleColumns);
}

void InitThunkColumns(HWND window) {
    InsertColumns(window, IDC_THUNK_LIST, kThunkColumns);
}

void FillImportList(HWND window) {
    ImageBytes image = ImageOf(g_Image);
    if (!HasImportTable(image)) {
        MessageBoxW(window, L"无法获取导入表!", L"消息", MB_OK);
        return;
    }
    std::vector<ImportModuleRow> rows = BuildImportModuleRows(image);
    HWND list = GetDlgItem(window, IDC_MODULE_LIST);
    PauseRedraw(list);
    for (size_t i = 0; i < rows.size(); ++i) AddRow(list, static_cast<int>(i), rows[i].texts);
    ResumeRedraw(list);
}

void FillThunkList(HWND window, int row) {
    HWND list = GetDlgItem(window, IDC_THUNK_LIST);
    SetFullRowSelect(list);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // Only a row the module list holds names a descriptor: a notification for
    // all rows at once (-1) must not read in front of the table.
    int moduleRows =
        static_cast<int>(SendDlgItemMessageW(window, IDC_MODULE_LIST, LVM_GETITEMCOUNT, 0, 0));
    if (row < 0 || row >= moduleRows) return;
    std::vector<ThunkRow> rows = BuildThunkRows(ImageOf(g_Image), static_cast<uint32_t>(row));
    PauseRedraw(list);
    for (size_t i = 0; i < rows.size(); ++i) AddRow(list, static_cast<int>(i), rows[i].texts);
    ResumeRedraw(list);
}

INT_PTR CALLBACK ImportDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitImportColumns(window);
            InitThunkColumns(window);
            FillImportList(window);
            return TRUE;
        case WM_NOTIFY:
            OnNotify(window, wParam, lParam);
            return TRUE;
        case WM_CLOSE:
            EndDialog(window, 0);
            return TRUE;
    }
    return FALSE;
}
