// The export window (dialog template 132): the export directory's fields and
// module name, and one list row per exported function.
#pragma once

#include <windows.h>

INT_PTR CALLBACK ExportDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Fills the ten fields, or shows the captionless "无法获取导出表!" box when the
// image has no export directory.
void ShowExportHeader(HWND window);
// Full-row selection and the three columns of list 121.
void InitExportColumns(HWND window);
// Adds one row per exported function, with redrawing off meanwhile.
void FillExportList(HWND window);
