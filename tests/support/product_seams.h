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
