/*
 * Swaps the executable's import slot for the open-file dialog, so that a test can press the button
 * and have a preset path answered without a dialog.
 */
#include "support/open_dialog_stand_in_win32.h"

#include "res/resource.h"

// The import-address-table slot through which this executable calls the
// open-file dialog (MinGW names it so).
extern "C" OpenFileDialog __imp_GetOpenFileNameW;

std::wstring g_StandInPath;
int g_StandInCalls = 0;

OpenFileDialog RoutedOpenDialog() {
    return __imp_GetOpenFileNameW;
}

OpenFileDialog RouteOpenDialogTo(OpenFileDialog replacement) {
    OpenFileDialog before = __imp_GetOpenFileNameW;
    DWORD old = 0;
    // The slot's page may be read-only, so it is opened for the write and then given its old
    // protection back.
    VirtualProtect(&__imp_GetOpenFileNameW, sizeof(void*), PAGE_READWRITE, &old);
    __imp_GetOpenFileNameW = replacement;
    VirtualProtect(&__imp_GetOpenFileNameW, sizeof(void*), old, &old);
    return before;
}

BOOL WINAPI StandInOpenDialog(LPOPENFILENAMEW request) {
    ++g_StandInCalls;
    // Counts the terminator; a path that does not fit is answered like a cancelled dialog.
    if (g_StandInPath.size() + 1 > request->nMaxFile) return FALSE;
    lstrcpyW(request->lpstrFile, g_StandInPath.c_str());
    return TRUE;
}

void PressOpenWithStandIn(HWND main, const std::wstring& path) {
    g_StandInPath = path;
    OpenFileDialog before = RouteOpenDialogTo(StandInOpenDialog);
    // What the button sends its window when pressed.
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_OPEN, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(main, IDC_OPEN)));
    RouteOpenDialogTo(before);
}
