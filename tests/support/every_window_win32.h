// Every window of the program, each with the dialog procedure it is paired
// with where the program pairs it: the main window (run by WinMain), and the
// windows that the buttons of each window open, as that window's table holds
// them (declared for the tests in support/product_seams.h). The program
// needs no such list, since each window opens only its own; the tests, the
// screenshot tool and the window timings go over it, and
// tests/windows/every_window_test.cpp holds it against the resources and
// marrowby-dump's list of descriptions (views/window_list.h), both ways.
#pragma once

#include <span>

#include "views/window_services.h"

std::span<const WindowDialog> EveryWindow();
