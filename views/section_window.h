// The section table window (IDD_SECTIONS): list IDC_SECTION_LIST with one row
// per section header of g_Image.
#pragma once

#include <windows.h>

INT_PTR CALLBACK SectionDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
