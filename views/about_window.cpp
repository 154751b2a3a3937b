#include "views/about_window.h"

// "OK" and the Enter key close the box; the Escape key (IDCANCEL) does not.
INT_PTR CALLBACK AboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) != IDOK) return FALSE;
            SendMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        case WM_CLOSE:
            EndDialog(window, 0);
            return FALSE;
    }
    return FALSE;
}
