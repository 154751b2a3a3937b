#include "views/section_window.h"

#include <vector>

#include "res/resource.h"
#include "views/globals.h"
#include "views/list_view.h"
#include "views/section_rows.h"

namespace {

// Full-row select and the six headed columns.
void InitSectionColumns(HWND window) {
    HWND list = GetDlgItem(window, IDC_SECTION_LIST);
    SetFullRowSelect(list);
    InsertListColumns(list, kSectionColumns);
}

// One row per section header of g_Image, in table order.
void FillSectionList(HWND window, const PeImage& image) {
    std::vector<SectionRow> rows = BuildSectionRows(image);
    HWND list = GetDlgItem(window, IDC_SECTION_LIST);
    PauseRedraw(list);
    for (size_t i = 0; i < rows.size(); ++i)
        AppendListRow(list, static_cast<int>(i), rows[i].texts);
    ResumeRedraw(list);
}

}  // namespace

// Handles no WM_COMMAND: Escape (IDCANCEL) leaves the window open, and only
// WM_CLOSE (close box, system menu, Alt+F4) ends it.
INT_PTR CALLBACK SectionDlgProc(HWND window, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            InitSectionColumns(window);
            FillSectionList(window, MakePeImage(ImageOf(g_Image)));
            return TRUE;
        case WM_CLOSE:
            EndDialog(window, 0);
            return TRUE;
    }
    return FALSE;
}
