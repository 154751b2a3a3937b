// The about box (IDD_ABOUT): the program's icon, three lines of text and "OK".
#pragma once

#include <windows.h>

INT_PTR CALLBACK AboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
