// marrowby_show_window.exe WINDOW FILE [SECONDS] [ROW]
// Shows one window of the program on FILE for SECONDS (default 8) so that a
// screenshot can be taken of the display, as for the pictures in docs/.
// WINDOW is "sections", "data-directory" or "imports"; the import window
// shows the thunks of module row ROW (default 0).
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>

#include "image/mapped_image.h"
#include "res/resource.h"
#include "views/data_directory_window.h"
#include "views/globals.h"
#include "views/import_window.h"
#include "views/section_window.h"

namespace {

struct ShownWindow {
    const wchar_t* name;
    int templateId;
    DLGPROC proc;
};

const ShownWindow kWindows[] = {
    {L"sections", IDD_SECTIONS, SectionDlgProc},
    {L"data-directory", IDD_DATA_DIRECTORY, DataDirDlgProc},
    {L"imports", IDD_IMPORTS, ImportDlgProc},
};

// Handles this thread's messages, paints included, for about `milliseconds`.
void PumpMessages(DWORD milliseconds) {
    DWORD until = GetTickCount() + milliseconds;
    while (GetTickCount() < until) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

void SelectModuleRow(HWND window, int row) {
    HWND modules = GetDlgItem(window, IDC_MODULE_LIST);
    SetFocus(modules);
    LVITEMW item = {};
    item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(modules, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const ShownWindow* shown = nullptr;
    for (const ShownWindow& window : kWindows)
        if (argc >= 3 && std::wcscmp(argv[1], window.name) == 0) shown = &window;
    if (shown == nullptr) {
        std::fprintf(stderr,
                     "usage: marrowby_show_window sections|data-directory|imports FILE "
                     "[SECONDS] [ROW]\n");
        return 64;
    }
    int seconds = argc > 3 ? _wtoi(argv[3]) : 8;
    int row = argc > 4 ? _wtoi(argv[4]) : 0;

    g_hInstance = GetModuleHandleW(nullptr);
    InitCommonControls();
    if (!OpenMappedImage(argv[2], &g_Image)) {
        std::fprintf(stderr, "cannot open %ls\n", argv[2]);
        return 1;
    }
    HWND window = CreateDialogParamW(g_hInstance, MAKEINTRESOURCEW(shown->templateId), nullptr,
                                     shown->proc, 0);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    if (shown->templateId == IDD_IMPORTS) SelectModuleRow(window, row);
    PumpMessages(1000u * static_cast<DWORD>(seconds));
    DestroyWindow(window);
    CloseMappedImage(&g_Image);
    return 0;
}
