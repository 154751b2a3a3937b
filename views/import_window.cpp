#include "views/import_window.h"

#include <commctrl.h>

#include <vector>

#include "image/data_directory.h"
#include "res/resource.h"
#include "views/globals.h"
#include "views/import_rows.h"
#include "views/list_view.h"
#include "views/window_services.h"
#include "views/window_texts.h"

namespace {

// Full-row select as the module list's whole extended style, then its six
// columns.
void InitImportColumns(HWND window) {
    HWND list = GetDlgItem(window, IDC_MODULE_LIST);
    SetFullRowSelect(list);
    InsertListColumns(list, kImportModuleColumns);
}

// The thunk list gets full-row select when it is first filled.
void InitThunkColumns(HWND window) {
    InsertListColumns(GetDlgItem(window, IDC_THUNK_LIST), kThunkColumns);
}

// One row per descriptor of g_Image, or the message that there is no table.
void FillImportList(HWND window, const PeImage& image) {
    if (!HasImportTable(image)) {
        ShowMessage(window, kImportTableUnreadableMessage);
        return;
    }
    std::vector<ImportModuleRow> rows = BuildImportModuleRows(image);
    HWND list = GetDlgItem(window, IDC_MODULE_LIST);
    PauseRedraw(list);
    for (size_t i = 0; i < rows.size(); ++i)
        AppendListRow(list, static_cast<int>(i), rows[i].texts);
    ResumeRedraw(list);
}

void OnNotify(HWND window, WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != IDC_MODULE_LIST) return;
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code != LVN_ITEMCHANGED) return;
    const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (change->uNewState != 0) FillThunkList(window, change->iItem);
}

}  // namespace

void FillThunkList(HWND window, int row) {
    HWND list = GetDlgItem(window, IDC_THUNK_LIST);
    SetFullRowSelect(list);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // Only a row the module list holds names a descriptor: a notification for
    // all rows at once (-1) must not read in front of the table.
    int moduleRows =
        static_cast<int>(SendDlgItemMessageW(window, IDC_MODULE_LIST, LVM_GETITEMCOUNT, 0, 0));
    if (row < 0 || row >= moduleRows) return;
    std::vector<ThunkRow> rows = BuildThunkRows(ImageOfWindow(window), static_cast<uint32_t>(row));
    PauseRedraw(list);
    for (size_t i = 0; i < rows.size(); ++i)
        AppendListRow(list, static_cast<int>(i), rows[i].texts);
    ResumeRedraw(list);
}

INT_PTR CALLBACK ImportDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitImportColumns(window);
            InitThunkColumns(window);
            FillImportList(window, KeepImageOfWindow(window));
            return TRUE;
        case WM_DESTROY:
            ReleaseImageOfWindow(window);
            return FALSE;
        case WM_NOTIFY:
            OnNotify(window, wParam, lParam);
            return TRUE;
        case WM_CLOSE:
            EndDialog(window, 0);
            return TRUE;
    }
    return FALSE;
}
