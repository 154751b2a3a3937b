// marrowby-dump on POSIX: the locale's character set stands for the ANSI
// code page in which names are read, and the locale variables choose the
// language of the messages.
#include <unistd.h>

#include <string>
#include <vector>

#include "dump_command.h"
#include "user_language.h"
#include "views/ansi_text.h"

int main(int argc, char** argv) {
    // Only the character set matters, and only for a name that is not ASCII:
    // most runs never load the locale at all.
    UseEnvironmentCharsetWhenNeeded();
    std::vector<PathString> args(argv + 1, argv + argc);
    // Straight to the file descriptors: no C++ streams are ever set up.
    ByteTarget out = DescriptorTarget(STDOUT_FILENO);
    ByteTarget err = DescriptorTarget(STDERR_FILENO);
    ByteSource in = DescriptorSource(STDIN_FILENO);
    DumpSettings settings;
    settings.language = UserLanguage();
    settings.in = &in;
    return RunDump(args, out, err, settings);
}
