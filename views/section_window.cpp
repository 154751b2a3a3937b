// Placeholder until the section table window is built: it only closes.
#include "views/section_window.h"

INT_PTR CALLBACK SectionDlgProc(HWND window, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_CLOSE:
            EndDialog(window, 0);
            return TRUE;
    }
    return FALSE;
}
