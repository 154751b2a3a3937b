#include "views/export_window.h"

#include <commctrl.h>

#include "image/mapped_image.h"
#include "res/resource.h"
#include "views/export_rows.h"

namespace {

// Rows hold UTF-16 in char16_t; wchar_t is 16 bits on Windows.
wchar_t* WideOf(const std::u16string& text) {
    return const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(text.c_str()));
}

wchar_t* WideOf(const char16_t* text) {
    return const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(text));
}

}  // namespace

void ShowExportHeader(HWND window) {
    ExportHeader header = BuildExportHeader(ImageOf(g_Image));
    if (!header.available) {
        // The one box of the program that bears the system's default caption.
        MessageBoxW(window, L"无法获取导出表!", nullptr, MB_OK);
        return;
    }
    for (const HeaderText& field : header.directory)
        SetDlgItemTextW(window, field.controlId, WideOf(field.text));
    SetDlgItemTextW(window, header.moduleName.controlId, WideOf(header.moduleName.text));
}

void InitExportColumns(HWND window) {
    SendMessageW(GetDlgItem(window, IDC_EXPORT_LIST), LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT);
    for (size_t i = 0; i < kExportColumnCount; ++i) {
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = kExportColumns[i].width;
        column.pszText = WideOf(kExportColumns[i].heading);
        SendDlgItemMessageW(window, IDC_EXPORT_LIST, LVM_INSERTCOLUMNW, i,
                            reinterpret_cast<LPARAM>(&column));
    }
}

void FillExportList(HWND window) {
    HWND list = GetDlgItem(window, IDC_EXPORT_LIST);
    // Under Wine a list that redraws after every row takes about 40 times longer.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    int rowNumber = 0;
    ForEachExportRow(ImageOf(g_Image), [list, &rowNumber](const ExportRow& row) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = rowNumber;
        item.iSubItem = 0;
        item.pszText = WideOf(row.ordinal);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        item.iSubItem = 1;
        item.pszText = WideOf(row.rva);
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        item.iSubItem = 2;
        item.pszText = WideOf(row.name);
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        ++rowNumber;
    });
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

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
