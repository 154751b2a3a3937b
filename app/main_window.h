// The main window (dialog template 129): the path box, the eighteen header
// fields, and the commands that load a file and open the other windows.
#pragma once

#include <windows.h>

INT_PTR CALLBACK MainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the open-file dialog into g_FilePath. 1 when a file was chosen; 0 when
// the dialog was cancelled or failed (nothing is reported then).
int ChooseFile(HWND window);
