// The about box (dialog template 128).
#pragma once

#include <windows.h>

INT_PTR CALLBACK AboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
