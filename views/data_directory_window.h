// The data directory window (IDD_DATA_DIRECTORY): the RVA and size of all 16
// entries of g_Image's data directory, and the buttons to the export and
// import windows.
#pragma once

#include <windows.h>

INT_PTR CALLBACK DataDirDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
