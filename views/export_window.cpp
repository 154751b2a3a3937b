#include "views/export_window.h"

#include "res/resource.h"
#include "views/export_rows.h"
#include "views/globals.h"
#include "views/part_fill.h"
#include "views/window_services.h"

namespace {

const WindowBlock& ExportBlock() {
    return kExportWindowDescription.blocks[0];
}

// Fills the ten fields, or shows the captionless message box when the image
// has no export directory.
void ShowExportHeader(HWND window, const PeImage& image) {
    if (!ExportBlock().shown(image)) {
        // The one box of the program that bears the system's default caption.
        MessageBoxW(window, WideText(kExportTableUnreadableMessage), nullptr, MB_OK);
        return;
    }
    FillFields(window, image, ExportBlock().parts[0]);
}

}  // namespace

INT_PTR CALLBACK ExportDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            PeImage image = MakePeImage(ImageOf(g_Image));
            ShowExportHeader(window, image);
            // One row per exported function.
            InitListColumns(window, ExportBlock().parts[1]);
            FillList(window, image, ExportBlock().parts[1]);
            return TRUE;
        }
        case WM_COMMAND:
            // Only "退出"; the cancel command of the Esc key leaves the window open.
            if (LOWORD(wParam) != IDC_CLOSE) return FALSE;
            SendMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        case WM_CLOSE:
            EndDialog(window, 0);
            return TRUE;
    }
    return FALSE;
}
