// The dump's UTF-8 written to a Windows console as UTF-16 characters: a
// piece may end inside a character (utf8_pieces.h), and the console is given
// the units in calls of a bounded size that never split a surrogate pair.
// Platform-free, so that the native tests run it.
#pragma once

#include <cstddef>
#include <string>

#include "byte_target.h"
#include "utf8_pieces.h"

// WriteConsoleW takes at most this many units at a time on older Windows,
// whose consoles share one small buffer with the program.
constexpr size_t kConsoleUnitsPerCall = 8192;

// The console, as a function: WriteConsoleW in the program. A test stands in
// for it to see each call, or to take only part of one, which no real
// console can be made to do on demand.
struct ConsoleWriter {
    // Writes up to `count` units (at most kConsoleUnitsPerCall) and gives how
    // many it took in `written`, perhaps fewer; false on a failure, with the
    // reason in errno.
    bool (*write)(void* console, const char16_t* units, size_t count, size_t* written) = nullptr;
    void* console = nullptr;
};

struct ConsoleText {
    ConsoleWriter writer;
    Utf8Pieces pieces;     // a character cut between two writes
    std::u16string units;  // reused for each write
};

// A target that writes UTF-8 to the console as characters.
ByteTarget ConsoleTextTarget(ConsoleText& text);

// Writes what a cut character left unwritten (as U+FFFD): false on a failure.
bool FinishConsoleText(ConsoleText& text);
