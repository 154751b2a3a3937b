#include "views/data_directory_window.h"

#include "res/resource.h"
#include "views/data_directory_rows.h"
#include "views/export_rows.h"
#include "views/export_window.h"
#include "views/globals.h"
#include "views/import_rows.h"
#include "views/import_window.h"
#include "views/part_fill.h"
#include "views/window_services.h"

namespace {

// The windows that the table buttons open, each paired with its dialog
// procedure; the window of a further entry adds its line here.
const WindowDialog kTableWindows[] = {
    {"exports", &kExportWindowDescription, ExportDlgProc},
    {"imports", &kImportWindowDescription, ImportDlgProc},
};

// Writes the 32 value texts of g_Image into the fields; leaves them empty
// without an optional header.
void ShowDataDirectory(HWND window, const PeImage& image) {
    if (image.optionalHeader == nullptr) return;
    FillList(window, image, kDataDirectoryWindowDescription.blocks[0].parts[0]);
}

// The table windows find their table again themselves; this window only makes
// sure that the entry leads into a section (the described window's `shown`),
// and otherwise gives the message the window is described with.
void OpenTableWindow(HWND window, const WindowDialog& table) {
    const WindowBlock& block = table.description->blocks[0];
    if (block.shown(ImageOfWindow(window)))
        OpenModalWindow(window, table.description->templateId, table.proc);
    else
        ShowMessage(window, block.missingMessage);
}

// Only the low 16 bits of wParam tell the commands apart. IDCANCEL (Escape)
// is not handled, so Escape leaves the window open. The table buttons are
// those that the descriptions of the windows in kTableWindows name.
INT_PTR OnCommand(HWND window, WORD id) {
    if (id == IDC_CLOSE) {
        SendMessageW(window, WM_CLOSE, 0, 0);
        return TRUE;
    }
    const WindowDialog* table = WindowOpenedBy(kTableWindows, IDD_DATA_DIRECTORY, id);
    if (table == nullptr) return FALSE;
    OpenTableWindow(window, *table);
    return TRUE;
}

}  // namespace

// The tests' list of every window gathers this table (declared for them in
// tests/support/product_seams.h).
std::span<const WindowDialog> WindowsDataDirectoryOpens() {
    return kTableWindows;
}

INT_PTR CALLBACK DataDirDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            ShowDataDirectory(window, KeepImageOfWindow(window));
            return TRUE;
        case WM_DESTROY:
            ReleaseImageOfWindow(window);
            return FALSE;
        case WM_CLOSE:
            EndDialog(window, 0);
            return TRUE;
        case WM_COMMAND:
            return OnCommand(window, LOWORD(wParam));
    }
    return FALSE;
}
