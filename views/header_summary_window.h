// Moves the header summary of g_Image into the main window's eighteen fields,
// and switches the window between "no image" and "image loaded".
#pragma once

#include <windows.h>

// Fills the seven file-header fields; without a file header it says so in a
// message box and writes no field.
void ShowFileHeader(HWND window);

// Fills the eleven optional-header fields; without an optional header it says
// so in a message box and writes no field.
void ShowOptionalHeader(HWND window);

// Empties the fields of each header that g_Image's file lacks (optional
// header first, then file header), so that none of them goes on showing what
// an earlier file put there.
void EmptyMissingHeaderFields(HWND window);

// With 0: empties the eighteen fields and disables "段表" and "数据目录".
// Otherwise: enables both buttons and leaves the fields as they are.
void EnableImageControls(HWND window, int enable);
