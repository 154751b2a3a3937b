// The process-wide values of the Windows program, which every window reads.
// They are defined once, in views/globals.cpp, beside the windows that read
// them: the windows' library is whole, and app/ only sets them at start.
#pragma once

#include <windows.h>

#include "image/mapped_image.h"

// The file shown in the main window: loaded by its "打开文件" command and
// released by the next load attempt, a rejection or the window's closing.
extern MappedImage g_Image;
// The module's instance handle: every template, icon and bitmap comes from it.
extern HINSTANCE g_hInstance;
// The chosen file's path (MAX_PATH UTF-16 units, terminator included).
extern wchar_t g_FilePath[MAX_PATH];
// IDI_SMALL, the main window's small icon; loaded once, never released.
extern HICON g_hMainIcon;
