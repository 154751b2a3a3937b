// The data directory window (dialog template 131): the RVA and size of all 16
// entries of g_Image's data directory, and the buttons to the export and import
// windows.
#pragma once

#include <windows.h>

#include <cstdint>

#include "views/datadir_rows.h"

struct DataDirControlRow {
    int32_t rvaControl;   // edit control for the entry's VirtualAddress
    int32_t sizeControl;  // edit control for the entry's Size
};

// Row i (entry order) holds the fields 1001 + i and 1017 + i.
extern const DataDirControlRow g_DataDirControls[kDataDirectoryEntryCount];

INT_PTR CALLBACK DataDirDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Writes the 32 value texts of g_Image into the fields; leaves them empty
// without an optional header.
void ShowDataDirectory(HWND window);
