// The section table window (dialog template 130).
#pragma once

#include <windows.h>

INT_PTR CALLBACK SectionDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
