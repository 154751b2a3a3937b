// The export window (IDD_EXPORTS): the export directory's fields and module
// name, and one list row per exported function.
#pragma once

#include <windows.h>

INT_PTR CALLBACK ExportDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
