// marrowby-dump on Windows: the arguments arrive in UTF-16 (wmain), so any
// path can be opened. A console is written characters, whatever its code
// page, which the program leaves as it is; a file or a pipe gets UTF-8 bytes,
// unchanged by text-mode line ends. The messages speak the user's display
// language.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "dump_command.h"
#include "standard_stream_win32.h"
#include "user_language.h"

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdin), _O_BINARY);  // "-" reads a PE file from it
    StandardStream outStream, errStream;
    OpenStandardStream(STD_OUTPUT_HANDLE, &outStream);
    OpenStandardStream(STD_ERROR_HANDLE, &errStream);
    ByteTarget out = StandardStreamTarget(outStream);
    ByteTarget err = StandardStreamTarget(errStream);
    ByteSource in = StreamSource(std::cin);

    std::vector<PathString> args(argv + 1, argv + argc);
    DumpSettings settings;
    settings.language = UserLanguage();
    settings.in = &in;
    int status = RunDump(args, out, err, settings);
    if (status != kExitWriteFailed) {
        errno = 0;
        if (!FinishStandardStream(outStream)) {
            // The last piece of a character cut short could not be written.
            WriteBytes(err, "marrowby-dump: " + OutputFailureText(errno, settings.language) + "\n");
            status = kExitWriteFailed;
        }
    }
    FinishStandardStream(errStream);
    return status;
}
