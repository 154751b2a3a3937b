// The import window (dialog template 133): one row per import descriptor in
// the module list (122), and the thunks of the module last reported in a
// non-empty state in the thunk list (123).
#pragma once

#include <windows.h>

INT_PTR CALLBACK ImportDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Full-row select as the module list's whole extended style, then its six columns.
void InitImportColumns(HWND window);
// The thunk list's four columns; it gets full-row select when first filled.
void InitThunkColumns(HWND window);
// One row per descriptor of g_Image, or the message that there is no table.
void FillImportList(HWND window);
// Empties the thunk list and fills it with the thunks of module row `row`.
void FillThunkList(HWND window, int row);
