#include "views/export_window.h"

#include <array>
#include <utility>

#include "res/resource.h"
#include "views/export_rows.h"
#include "views/globals.h"
#include "views/list_view.h"
#include "views/window_services.h"
#include "views/window_texts.h"

namespace {

// Fills the ten fields, or shows the captionless message box when the image
// has no export directory.
void ShowExportHeader(HWND window) {
    ExportHeader header = BuildExportHeader(ImageOf(g_Image));
    if (!header.available) {
        // The one box of the program that bears the system's default caption.
        MessageBoxW(window, WideText(kExportTableUnreadableMessage), nullptr, MB_OK);
        return;
    }
    for (const FieldText& field : header.directory)
        SetDlgItemTextW(window, field.field.controlId, WideText(field.text));
    SetDlgItemTextW(window, header.moduleName.field.controlId, WideText(header.moduleName.text));
}

void InitExportColumns(HWND window) {
    HWND list = GetDlgItem(window, IDC_EXPORT_LIST);
    SetFullRowSelect(list);
    InsertListColumns(list, kExportColumns);
}

// One row per exported function, straight from the row builder.
void FillExportList(HWND window) {
    HWND list = GetDlgItem(window, IDC_EXPORT_LIST);
    PauseRedraw(list);
    int rowNumber = 0;
    ForEachExportRow(ImageOf(g_Image), [list, &rowNumber](ExportRow&& row) {
        std::array<std::u16string, kExportColumnCount> texts = {
            std::move(row.ordinal), std::move(row.rva), std::move(row.name)};
        AppendListRow(list, rowNumber++, texts);
    });
    ResumeRedraw(list);
}

}  // namespace

INT_PTR CALLBACK ExportDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            ShowExportHeader(window);
            InitExportColumns(window);
            FillExportList(window);
            return TRUE;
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
