#include "views/export_window.h"

#include "res/resource.h"
#include "views/export_rows.h"
#include "views/globals.h"
#include "views/list_view.h"
#include "views/window_services.h"
#include "views/window_texts.h"

namespace {

// Fills the ten fields, or shows the captionless message box when the image
// has no export directory.
void ShowExportHeader(HWND window, const PeImage& image) {
    ExportHeader header = BuildExportHeader(image);
    if (!header.available) {
        // The one box of the program that bears the system's default caption.
        MessageBoxW(window, WideText(kExportTableUnreadableMessage), nullptr, MB_OK);
        return;
    }
    for (const FieldText& field : header.fields)
        SetDlgItemTextW(window, field.field.controlId, WideText(field.text));
}

void InitExportColumns(HWND window) {
    HWND list = GetDlgItem(window, IDC_EXPORT_LIST);
    SetFullRowSelect(list);
    InsertListColumns(list, kExportColumns);
}

// One row per exported function, straight from the row builder.
void FillExportList(HWND window, const PeImage& image) {
    HWND list = GetDlgItem(window, IDC_EXPORT_LIST);
    PauseRedraw(list);
    int rowNumber = 0;
    ForEachExportRow(image, [list, &rowNumber](ExportRow&& row) {
        AppendListRow(list, rowNumber++, row.texts);
    });
    ResumeRedraw(list);
}

}  // namespace

INT_PTR CALLBACK ExportDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            PeImage image = MakePeImage(ImageOf(g_Image));
            ShowExportHeader(window, image);
            InitExportColumns(window);
            FillExportList(window, image);
            return TRUE;
        }
        case WM_COMMAND:
            // Only "退出"; the cancel command of the Esc key leaves the window open.
            if (LOWORD(wParam) != IDC_CLOSE) return FALSE;
            SendMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        case WM_CLOSE:
            EndDialog(window, 0);
            return TRUE;
    }
    return FALSE;
}
