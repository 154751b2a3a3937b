/*
 * Gives the process-wide handles and path their storage, null or empty at start.
 */
#include "app/app_globals.h"

HINSTANCE g_hInstance = nullptr;
wchar_t g_FilePath[MAX_PATH] = {};
HICON g_hMainIcon = nullptr;
