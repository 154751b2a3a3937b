// The import window (IDD_IMPORTS): one row per import descriptor in the module
// list (IDC_MODULE_LIST), and the thunks of the module last reported in a
// non-empty state in the thunk list (IDC_THUNK_LIST).
#pragma once

#include <windows.h>

INT_PTR CALLBACK ImportDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
