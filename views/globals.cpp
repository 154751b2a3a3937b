/*
 * Holds the one definition of each value the windows share.
 */
#include "views/globals.h"

MappedImage g_Image;
HINSTANCE g_hInstance = nullptr;
wchar_t g_FilePath[MAX_PATH] = {};
HICON g_hMainIcon = nullptr;
