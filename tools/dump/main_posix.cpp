// marrowby-dump on POSIX: the locale's character set stands for the ANSI
// code page in which names are read.
#include <iostream>
#include <string>
#include <vector>

#include "dump_command.h"
#include "views/ansi_text.h"

int main(int argc, char** argv) {
    // Only the character set matters, and only for a name that is not ASCII:
    // most runs never load the locale at all.
    UseEnvironmentCharsetWhenNeeded();
    std::vector<PathString> args(argv + 1, argv + argc);
    return RunDump(args, std::cout, std::cerr, kThunkRowLimit, &std::cin);
}
