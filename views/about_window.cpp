#include "views/about_window.h"

#include "res/resource.h"
#include "views/window_texts.h"

// Its button reads "关于...", not its title.
const WindowDescription kAboutBoxDescription = {
    .templateId = IDD_ABOUT,
    .title = kAboutBoxTitle,
    .openerTemplateId = IDD_MAIN,
    .openerButton = IDC_ABOUT,
};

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
