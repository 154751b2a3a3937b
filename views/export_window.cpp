// Placeholder until the export window is built: it only closes.
#include "views/export_window.h"

INT_PTR CALLBACK ExportDlgProc(HWND window, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_CLOSE:
            EndDialog(window, 0);
            return TRUE;
    }
    return FALSE;
}
