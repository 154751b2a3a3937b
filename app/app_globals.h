// Process-wide values of the Windows program.
#pragma once

#include <windows.h>

// The module's instance handle: every template, icon and bitmap comes from it.
extern HINSTANCE g_hInstance;
// The chosen file's path (MAX_PATH UTF-16 units, terminator included).
extern wchar_t g_FilePath[MAX_PATH];
// Icon 110, the main window's small icon; loaded once, never released.
extern HICON g_hMainIcon;
