// Standard output and standard error of marrowby-dump.exe. A console is
// given characters (WriteConsoleW), so that Chinese reads right whatever its
// code page (936, 437, 65001); a file or a pipe gets the dump's UTF-8 bytes
// unchanged, each piece in one WriteFile.
#pragma once

#include <windows.h>

#include <string>

#include "byte_target.h"
#include "utf8_pieces.h"

struct StandardStream {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool console = false;  // GetConsoleMode succeeds on the handle
    Utf8Pieces pieces;     // a character cut between two writes to the console
    std::u16string units;  // reused for each write to the console
};

// `which` is STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
void OpenStandardStream(DWORD which, StandardStream* stream);

ByteTarget StandardStreamTarget(StandardStream& stream);

// Writes what a cut character left unwritten (as U+FFFD): false on a failure.
bool FinishStandardStream(StandardStream& stream);
