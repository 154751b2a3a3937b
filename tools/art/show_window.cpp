// marrowby_show_window.exe WINDOW FILE [SECONDS] [ROW]
// Shows one window of the program on FILE for SECONDS (default 8) so that a
// screenshot can be taken of the display, as for the pictures in docs/.
// WINDOW is "sections", "data-directory", "exports", "imports" or "about";
// the import window shows the thunks of module row ROW (default 0).
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>

#include "image/mapped_image.h"
#include "res/resource.h"
#include "views/about_window.h"
#include "views/data_directory_window.h"
#include "views/export_window.h"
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
    {L"exports", IDD_EXPORTS, ExportDlgProc},
    {L"imports", IDD_IMPORTS, ImportDlgProc},
    {L"about", IDD_ABOUT, AboutDlgProc},
};

int g_ModuleRow = 0;

// The thunk list of the import window shows the module row that is selected.
void CALLBACK SelectModuleRow(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND modules = GetDlgItem(GetActiveWindow(), IDC_MODULE_LIST);
    SetFocus(modules);
    LVITEMW item = {};
    item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(modules, LVM_SETITEMSTATE, g_ModuleRow, reinterpret_cast<LPARAM>(&item));
}

void CALLBACK CloseShownWindow(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    SendMessageW(GetActiveWindow(), WM_CLOSE, 0, 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const ShownWindow* shown = nullptr;
    for (const ShownWindow& window : kWindows)
        if (argc >= 3 && std::wcscmp(argv[1], window.name) == 0) shown = &window;
    if (shown == nullptr) {
        std::fprintf(stderr,
                     "usage: marrowby_show_window sections|data-directory|exports|imports|about "
                     "FILE [SECONDS] [ROW]\n");
        return 64;
    }
    int seconds = argc > 3 ? _wtoi(argv[3]) : 8;
    g_ModuleRow = argc > 4 ? _wtoi(argv[4]) : 0;

    g_hInstance = GetModuleHandleW(nullptr);
    InitCommonControls();
    if (!OpenMappedImage(argv[2], &g_Image)) {
        std::fprintf(stderr, "cannot open %ls\n", argv[2]);
        return 1;
    }
    // The window runs modally, as the program runs it; the timers act on it
    // once it is up.
    if (shown->templateId == IDD_IMPORTS) SetTimer(nullptr, 0, 300, SelectModuleRow);
    SetTimer(nullptr, 0, 1000u * static_cast<UINT>(seconds), CloseShownWindow);
    DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(shown->templateId), nullptr, shown->proc, 0);
    CloseMappedImage(&g_Image);
    return 0;
}
