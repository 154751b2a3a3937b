// The main window (IDD_MAIN): the path box, the eighteen header fields of
// g_Image, and the commands that load a file and open the other windows.
#pragma once

#include <windows.h>

#include <span>

#include "views/window_services.h"

INT_PTR CALLBACK MainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The windows its buttons open ("段表", "数据目录", "关于..."), each by the
// button its description names.
std::span<const WindowDialog> WindowsMainOpens();
