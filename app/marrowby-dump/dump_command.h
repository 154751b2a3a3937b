// The command line of marrowby-dump, apart from the platform's entry point:
// reads the arguments, loads each file and writes its dump, and gives the
// exit status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "dump_arguments.h"
#include "dump_output.h"
#include "image/mapped_image.h"
#include "messages.h"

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

// What a run takes from outside its arguments.
struct DumpSettings {
    size_t thunkRowLimit = kThunkRowLimit;
    // The most read from standard input, a pipe, a FIFO or a device.
    size_t streamLimit = kStreamLimit;
    Language language = Language::kEnglish;  // of the messages and the usage text
    const ByteSource* in = nullptr;          // what "-" reads; none: it cannot be loaded
};

// Runs the whole command: the dump goes to `out` only on success, messages to
// `err`; the file "-" is read from `in` (none: it cannot be loaded). Returns
// the exit status. With several files, each file that loads is dumped in turn
// and the status is that of the first file that failed (0 when none did).
int RunDump(const std::vector<PathString>& args, ByteTarget& out, ByteTarget& err,
            const DumpSettings& settings);
// The same in English, with the limits given.
int RunDump(const std::vector<PathString>& args, ByteTarget& out, ByteTarget& err,
            size_t thunkRowLimit, const ByteSource* in);
// The same with streams, in English.
int RunDump(const std::vector<PathString>& args, std::ostream& out, std::ostream& err,
            size_t thunkRowLimit = kThunkRowLimit, std::istream* in = nullptr);

// The line (without "marrowby-dump: ") that says the output cannot be
// written, with the system's reason for `error` (ByteTarget::error, an errno
// value; 0: none) where there is one:
// "the output cannot be written: No space left on device".
std::string OutputFailureText(int error, Language language);

// Called, when set, once each file has been opened and before any of it is
// read: the tests change the file at that moment.
extern void (*g_DumpFileLoaded)(const PathString& path);
