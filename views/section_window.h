// The section table window (dialog template 130): list 116 with one row per
// section header of g_Image.
#pragma once

#include <windows.h>

INT_PTR CALLBACK SectionDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Full-row select and the six headed columns of list 116.
void InitSectionColumns(HWND window);

// Adds one row per section header of g_Image to list 116, in table order.
void FillSectionList(HWND window);
