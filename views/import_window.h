// The import window (dialog template 133).
#pragma once

#include <windows.h>

INT_PTR CALLBACK ImportDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
