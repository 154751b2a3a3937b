// The command line of marrowby-dump, apart from the platform's entry point:
// reads the arguments, loads each file and writes its dump, and gives the
// exit status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "dump_output.h"
#include "image/mapped_image.h"

using PathString = std::basic_string<PathChar>;

constexpr int kExitDone = 0;
constexpr int kExitLoadFailed = 1;   // "载入文件失败!"
constexpr int kExitNotPe = 2;        // "无效的PE文件!"
constexpr int kExitNoModuleRow = 3;  // --module names a row the import window does not list
constexpr int kExitUsage = 64;
constexpr int kExitWriteFailed = 74;
constexpr int kExitFileChanged = 75;  // the file changed while it was read; its dump is left out

// How much of one file's dump is held in memory until the file is known not
// to have changed; the rest waits in a temporary file. Fresh memory costs a
// page fault per page, more than the kernel takes to copy the page into a
// file and back: most dumps fit here, the few long ones go to the file.
constexpr size_t kSpoolMemoryBytes = size_t{1} << 16;

struct DumpArguments {
    bool help = false;     // the usage text on standard output, and nothing else
    bool version = false;  // the name and version on standard output (unless help)
    bool json = false;
    bool jsonLines = false;  // --jsonl: one line per file, failed files too
    bool quiet = false;      // -q: no notes on standard error; failures still reported
    bool oneModule = false;
    uint32_t moduleRow = 0;
    uint32_t codePage = 0;  // --codepage: names read in this Windows code page; 0: the ANSI one
    std::vector<PathString> paths;  // in the order given; the same file may come twice
};

// The arguments after the program's name. False for a usage error, with
// what is wrong in `problem` (UTF-8, one line without its newline).
bool ParseDumpArguments(const std::vector<PathString>& args, DumpArguments* parsed,
                        std::string* problem = nullptr);

// Runs the whole command: the dump goes to `out` only on success, messages to
// `err`; the file "-" is read from `in` (none: it cannot be loaded). Returns
// the exit status. With several files, each file that loads is dumped in turn
// and the status is that of the first file that failed (0 when none did).
int RunDump(const std::vector<PathString>& args, ByteTarget& out, ByteTarget& err,
            size_t thunkRowLimit, const ByteSource* in);
// The same with streams.
int RunDump(const std::vector<PathString>& args, std::ostream& out, std::ostream& err,
            size_t thunkRowLimit = kThunkRowLimit, std::istream* in = nullptr);

// Called, when set, once each file has been opened and before any of it is
// read: the tests change the file at that moment.
extern void (*g_DumpFileLoaded)(const PathString& path);
