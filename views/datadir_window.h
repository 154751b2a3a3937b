// The data directory window (dialog template 131).
#pragma once

#include <windows.h>

INT_PTR CALLBACK DataDirDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
