#include "views/data_directory_window.h"

#include "res/resource.h"
#include "views/data_directory_rows.h"
#include "views/export_rows.h"
#include "views/export_window.h"
#include "views/globals.h"
#include "views/import_rows.h"
#include "views/import_window.h"
#include "views/window_services.h"

namespace {

// Writes the 32 value texts of g_Image into the fields; leaves them empty
// without an optional header.
void ShowDataDirectory(HWND window, const PeImage& image) {
    DataDirectoryTexts texts = BuildDataDirectoryTexts(image);
    if (!texts.hasOptionalHeader) return;
    for (size_t i = 0; i < pe::kDirectoryEntryCount; ++i) {
        SetDlgItemTextW(window, g_DataDirControls[i].rvaControl, WideText(texts.rva[i]));
        SetDlgItemTextW(window, g_DataDirControls[i].sizeControl, WideText(texts.size[i]));
    }
}

// The table windows find their table again themselves; this window only makes
// sure that the entry leads into a section (the described window's `shown`),
// and otherwise gives the message the window is described with.
void OpenTableWindow(HWND window, const WindowDescription& table, DLGPROC proc) {
    const WindowBlock& block = table.blocks[0];
    if (block.shown(ImageOfWindow(window)))
        OpenModalWindow(window, table.templateId, proc);
    else
        ShowMessage(window, block.missingMessage);
}

// Only the low 16 bits of wParam tell the commands apart. IDCANCEL (Escape)
// is not handled, so Escape leaves the window open.
INT_PTR OnCommand(HWND window, WORD id) {
    switch (id) {
        case IDC_CLOSE:
            SendMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        case IDC_SHOW_EXPORTS:
            OpenTableWindow(window, kExportWindowDescription, ExportDlgProc);
            return TRUE;
        case IDC_SHOW_IMPORTS:
            OpenTableWindow(window, kImportWindowDescription, ImportDlgProc);
            return TRUE;
    }
    return FALSE;
}

}  // namespace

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
