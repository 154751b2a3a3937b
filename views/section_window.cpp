#include "views/section_window.h"

#include "views/globals.h"
#include "views/part_fill.h"
#include "views/section_rows.h"

namespace {

// The section list: one row per section header of g_Image, in table order.
const WindowPart& SectionList() {
    return kSectionWindowDescription.blocks[0].parts[0];
}

}  // namespace

// Handles no WM_COMMAND: Escape (IDCANCEL) leaves the window open, and only
// WM_CLOSE (close box, system menu, Alt+F4) ends it.
INT_PTR CALLBACK SectionDlgProc(HWND window, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            InitListColumns(window, SectionList());
            FillList(window, MakePeImage(ImageOf(g_Image)), SectionList());
            return TRUE;
        case WM_CLOSE:
            EndDialog(window, 0);
            return TRUE;
    }
    return FALSE;
}
