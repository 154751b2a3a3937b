// The program's test seams, all of them, declared here and in none of the
// program's own headers: what the program keeps only so that the tests can
// see it, each with the reason why no window, message or output shows it.
// The tests drive everything else as a user, an opener or marrowby-dump's
// caller does, or through the other helpers of tests/support.
#pragma once

#include <cstdint>

// How many section indexes (RvaTranslator) this process has built so far
// (image/rva_translator.cpp). Nothing the program shows or writes tells one
// build from several, yet a window that indexed the sections again for every
// part, or a dump that did so for every lookup, would take time that grows
// with the product of two counts from the file on files of many sections:
// the tests hold a window's opening and a file's dump to one index.
uint64_t RvaIndexBuildCount();

#ifdef _WIN32
#include <span>

#include "views/window_services.h"

// The windows that the main window's buttons and the data directory window's
// buttons open, each paired with its dialog procedure
// (views/main_window.cpp, views/data_directory_window.cpp). The program needs
// no list of every window, since each window opens only its own; the tests
// gather these tables into one (support/every_window_win32.h) to hold it
// against the resources and marrowby-dump's list of windows both ways, so
// that a window left out of either list fails a test.
std::span<const WindowDialog> WindowsMainOpens();
std::span<const WindowDialog> WindowsDataDirectoryOpens();
#endif
