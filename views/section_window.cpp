#include "views/section_window.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "image/mapped_image.h"
#include "res/resource.h"
#include "views/section_rows.h"

namespace {

// The list copies every text it is given, so the rows' buffers are lent.
wchar_t* WideText(const char16_t* text) {
    return const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(text));
}

// Messages go straight to the list's handle: looking the control up again for
// each of tens of thousands of rows costs more than the rows under Wine.
LRESULT SendToList(HWND list, UINT message, WPARAM wParam, const void* lParam) {
    return SendMessageW(list, message, wParam, reinterpret_cast<LPARAM>(lParam));
}

}  // namespace

void InitSectionColumns(HWND window) {
    HWND list = GetDlgItem(window, IDC_SECTION_LIST);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    for (size_t i = 0; i < kSectionColumnCount; ++i) {
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = kSectionColumns[i].width;
        column.pszText = WideText(kSectionColumns[i].heading);
        SendToList(list, LVM_INSERTCOLUMNW, i, &column);
    }
}

void FillSectionList(HWND window) {
    std::vector<SectionRow> rows = BuildSectionRows(ImageOf(g_Image));
    HWND list = GetDlgItem(window, IDC_SECTION_LIST);
    // Without this the list repaints after every message: tens of thousands
    // of rows would take half a minute instead of a second.
    SendToList(list, WM_SETREDRAW, FALSE, nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.iSubItem = 0;
        item.pszText = WideText(rows[i].texts[0].c_str());
        SendToList(list, LVM_INSERTITEMW, 0, &item);
        for (size_t column = 1; column < kSectionColumnCount; ++column) {
            item.iSubItem = static_cast<int>(column);
            item.pszText = WideText(rows[i].texts[column].c_str());
            SendToList(list, LVM_SETITEMW, 0, &item);
        }
    }
    SendToList(list, WM_SETREDRAW, TRUE, nullptr);
}

// Handles no WM_COMMAND: Escape (IDCANCEL) leaves the window open, and only
// WM_CLOSE (close box, system menu, Alt+F4) ends it.
INT_PTR CALLBACK SectionDlgProc(HWND window, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            InitSectionColumns(window);
            FillSectionList(window);
            return TRUE;
        case WM_CLOSE:
            EndDialog(window, 0);
            return TRUE;
    }
    return FALSE;
}
