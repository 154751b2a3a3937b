// marrowby-dump on Windows: the arguments arrive in UTF-16 (wmain), so any
// path can be opened; the output is UTF-8 bytes, unchanged by text-mode line
// ends. A console is switched to UTF-8 for the run and then restored.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "dump_command.h"

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdin), _O_BINARY);  // "-" reads a PE file from it
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    UINT consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage != 0) SetConsoleOutputCP(CP_UTF8);

    std::vector<PathString> args(argv + 1, argv + argc);
    int status = RunDump(args, std::cout, std::cerr, kThunkRowLimit, &std::cin);
    std::cout.flush();
    std::cerr.flush();

    if (consoleCodePage != 0) SetConsoleOutputCP(consoleCodePage);
    return status;
}
