// marrowby-dump on POSIX: the locale's character set stands for the ANSI
// code page in which names are read.
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "dump_command.h"

int main(int argc, char** argv) {
    // Only the character set matters: the other categories are not read, and
    // loading them costs a dozen files at every start.
    std::setlocale(LC_CTYPE, "");
    // The dump hands over its text in large pieces: no need for stdio's
    // line-by-line synchronisation.
    std::ios::sync_with_stdio(false);
    std::vector<PathString> args(argv + 1, argv + argc);
    return RunDump(args, std::cout, std::cerr, kThunkRowLimit, &std::cin);
}
