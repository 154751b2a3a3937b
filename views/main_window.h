// The main window (IDD_MAIN): the path box, the eighteen header fields of
// g_Image, and the commands that load a file and open the other windows.
#pragma once

#include <windows.h>

INT_PTR CALLBACK MainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
