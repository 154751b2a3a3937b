// marrowby_show_window.exe WINDOW FILE [SECONDS] [ROW]
// Shows one window of the program on FILE for SECONDS (default 8) so that a
// screenshot can be taken of the display, as for the pictures in docs/.
// WINDOW is the name of a window that a button opens, as the table of the
// window that opens it names it (views/main_window.cpp,
// views/data_directory_window.cpp; gathered by tests/support/every_window_win32.h):
// "sections", "data-directory", "exports", "imports" or "about".
// A window with a list for each row of another list (the import window's
// thunks) shows the list of row ROW (default 0) of that other list.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "image/mapped_image.h"
#include "support/every_window_win32.h"
#include "views/globals.h"

namespace {

int g_OwnerRow = 0;
int g_OwnerList = 0;  // the list whose selected row chooses a sub-list

// The window shows the sub-list of the row that is selected.
void CALLBACK SelectOwnerRow(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND owners = GetDlgItem(GetActiveWindow(), g_OwnerList);
    SetFocus(owners);
    LVITEMW item = {};
    item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(owners, LVM_SETITEMSTATE, g_OwnerRow, reinterpret_cast<LPARAM>(&item));
}

// The list control whose rows own the window's sub-lists, or 0 for none.
int OwnerListOf(const WindowDescription& window) {
    for (size_t b = 0; b < window.blockCount; ++b)
        for (size_t p = 1; p < window.blocks[b].partCount; ++p)
            if (window.blocks[b].parts[p].shape == PartShape::kSubLists)
                return window.blocks[b].parts[p - 1].controlId;
    return 0;
}

// The windows a button opens; the main window is the program itself.
bool Shown(const WindowDialog& window) {
    return window.description->openerButton != 0;
}

void CALLBACK CloseShownWindow(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    SendMessageW(GetActiveWindow(), WM_CLOSE, 0, 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const WindowDialog* shown = nullptr;
    for (const WindowDialog& window : EveryWindow()) {
        std::string name = window.name;
        if (argc >= 3 && Shown(window) && std::wstring(name.begin(), name.end()) == argv[1])
            shown = &window;
    }
    if (shown == nullptr) {
        std::string names;
        for (const WindowDialog& window : EveryWindow())
            if (Shown(window)) names += (names.empty() ? "" : "|") + std::string(window.name);
        std::fprintf(stderr, "usage: marrowby_show_window %s FILE [SECONDS] [ROW]\n",
                     names.c_str());
        return 64;
    }
    int seconds = argc > 3 ? _wtoi(argv[3]) : 8;
    g_OwnerRow = argc > 4 ? _wtoi(argv[4]) : 0;
    g_OwnerList = OwnerListOf(*shown->description);

    g_hInstance = GetModuleHandleW(nullptr);
    InitCommonControls();
    if (!OpenMappedImage(argv[2], &g_Image)) {
        std::fprintf(stderr, "cannot open %ls\n", argv[2]);
        return 1;
    }
    // The window runs modally, as the program runs it; the timers act on it
    // once it is up.
    if (g_OwnerList != 0) SetTimer(nullptr, 0, 300, SelectOwnerRow);
    SetTimer(nullptr, 0, 1000u * static_cast<UINT>(seconds), CloseShownWindow);
    DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(shown->description->templateId), nullptr,
                    shown->proc, 0);
    CloseMappedImage(&g_Image);
    return 0;
}
