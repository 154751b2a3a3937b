// The about box (IDD_ABOUT): the program's icon, three lines of text and "OK".
#pragma once

#include <windows.h>

#include "views/window_description.h"

INT_PTR CALLBACK AboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Its template, title and the main window's button "关于..."; no blocks, since
// it shows nothing of the file (marrowby-dump does not list it).
extern const WindowDescription kAboutBoxDescription;
