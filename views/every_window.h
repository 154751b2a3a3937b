// Every window of the program, each paired once with its dialog procedure:
// the main window, and the windows that the buttons of each window open, as
// that window pairs them (views/main_window.h, views/data_directory_window.h).
// The tests, the screenshot tool and the window timings go over this list; a
// new window adds its line to the table of the window whose button opens it.
#pragma once

#include <span>

#include "views/window_services.h"

std::span<const WindowDialog> EveryWindow();
