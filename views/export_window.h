// The export window (dialog template 132).
#pragma once

#include <windows.h>

INT_PTR CALLBACK ExportDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
