#include "views/import_window.h"

#include <commctrl.h>

#include "res/resource.h"
#include "views/globals.h"
#include "views/import_rows.h"
#include "views/list_view.h"
#include "views/part_fill.h"
#include "views/window_services.h"

namespace {

const WindowBlock& ImportBlock() {
    return kImportWindowDescription.blocks[0];
}

const WindowPart& ModuleList() {
    return ImportBlock().parts[0];
}

const WindowPart& ThunkList() {
    return ImportBlock().parts[1];
}

// One row per descriptor of g_Image, or the message that there is no table.
void FillImportList(HWND window, const PeImage& image) {
    if (!ImportBlock().shown(image)) {
        ShowMessage(window, kImportTableUnreadableMessage);
        return;
    }
    FillList(window, image, ModuleList());
}

// Empties the thunk list and fills it with the thunks of module row `row`.
void FillThunkList(HWND window, int row) {
    HWND list = GetDlgItem(window, IDC_THUNK_LIST);
    SetFullRowSelect(list);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // Only a row the module list holds names a descriptor: a notification for
    // all rows at once (-1) must not read in front of the table.
    int moduleRows =
        static_cast<int>(SendDlgItemMessageW(window, IDC_MODULE_LIST, LVM_GETITEMCOUNT, 0, 0));
    if (row < 0 || row >= moduleRows) return;
    FillSubList(window, ImageOfWindow(window), ThunkList(), static_cast<size_t>(row));
}

void OnNotify(HWND window, WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != IDC_MODULE_LIST) return;
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code != LVN_ITEMCHANGED) return;
    const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (change->uNewState != 0) FillThunkList(window, change->iItem);
}

}  // namespace

INT_PTR CALLBACK ImportDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            InitListColumns(window, ModuleList());
            // The thunk list gets full-row select when it is first filled.
            HWND thunks = GetDlgItem(window, ThunkList().controlId);
            InsertListColumns(thunks, ThunkList().columns, ThunkList().columnCount);
            FillImportList(window, KeepImageOfWindow(window));
            return TRUE;
        }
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
