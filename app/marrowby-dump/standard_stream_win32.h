// Standard output and standard error of marrowby-dump.exe. A console is
// given characters (WriteConsoleW), so that Chinese reads right whatever its
// code page (936, 437, 65001); a file or a pipe gets the dump's UTF-8 bytes
// unchanged, each piece in one WriteFile.
#pragma once

#include <windows.h>

#include "byte_target.h"
#include "console_text.h"

struct StandardStream {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool console = false;  // GetConsoleMode succeeds on the handle
    ConsoleText text;      // what goes to the console, when it is one
};

// `which` is STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
void OpenStandardStream(DWORD which, StandardStream* stream);

ByteTarget StandardStreamTarget(StandardStream& stream);

// Writes what a cut character left unwritten (as U+FFFD): false on a failure.
bool FinishStandardStream(StandardStream& stream);
