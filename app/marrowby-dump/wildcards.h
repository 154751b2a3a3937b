// On Windows the shell hands "*" and "?" to the program, and console tools
// expand them themselves: `marrowby-dump C:\dlls\*.dll` dumps every DLL of
// the folder. Elsewhere the shell has expanded them already, and the
// arguments are taken as they are.
#pragma once

#ifdef _WIN32
#include <vector>

#include "image/mapped_image.h"

// Each path whose last part holds "*" or "?" becomes the files it matches
// (FindFirstFileW), in name order (ignoring case), each with the path's own
// folder part; folders, and files that `dir` hides (hidden or system), are
// left out. A pattern that matches nothing stays as it is, to fail like a
// missing file under its own name. Other paths, and "-", stay as they are.
std::vector<std::wstring> ExpandWildcards(const std::vector<std::wstring>& paths);
#endif
