// The main window (IDD_MAIN): the path box, the eighteen header fields of
// g_Image, and the commands that load a file and open the other windows.
#pragma once

#include <windows.h>

INT_PTR CALLBACK MainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the open-file dialog into g_FilePath. 1 when a file was chosen; 0 when
// the dialog was cancelled or failed (nothing is reported then).
int ChooseFile(HWND window);

// Fills the seven file-header fields; without a file header it says so in a
// message box and writes no field.
void ShowFileHeader(HWND window);

// Fills the eleven optional-header fields; without an optional header it says
// so in a message box and writes no field.
void ShowOptionalHeader(HWND window);

// With 0: empties the eighteen fields and disables "段表" and "数据目录".
// Otherwise: enables both buttons and leaves the fields as they are.
void EnableImageControls(HWND window, int enable);
