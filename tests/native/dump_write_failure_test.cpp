// A write that fails keeps its reason (ENOSPC on a full disk, EPIPE on a
// pipe nobody reads), so that the message about it can say which: the first
// failed write's errno stays in the target, whichever way the dump went out
// (straight, through a --jsonl line, or held back in a temporary file first).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dump_command.h"
#include "native/dump_runner.h"
#include "support/import_fixture.h"
#include "support/pe_builder.h"

namespace {

// An output that fails every write with its own errno, open for one test.
struct FailingOutput {
    const char* what;
    int expected;
    int fd = -1;
    int other = -1;  // the pipe's other end, closed at once
};

const FailingOutput kFailingOutputs[] = {{"/dev/full", ENOSPC}, {"a pipe nobody reads", EPIPE}};

void Open(FailingOutput& output) {
    if (output.expected == ENOSPC) {
        output.fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    } else {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);  // nobody reads: EPIPE once SIGPIPE is ignored
        output.fd = ends[1];
    }
    ASSERT_GE(output.fd, 0) << output.what;
}

// SIGPIPE ignored for one test, as a program run under `trap '' PIPE` has it.
struct PipeSignalIgnored {
    struct sigaction before = {};
    PipeSignalIgnored() {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &before);
    }
    ~PipeSignalIgnored() { sigaction(SIGPIPE, &before, nullptr); }
};

PeBuilder ManyImports() {
    std::vector<FixtureImport> imports;
    for (int i = 0; i < 1500; ++i) imports.push_back(ByName(i, "Function" + std::to_string(i)));
    return MakeImportPe({{"KERNEL32.dll", imports}});
}

TEST(DumpWriteFailure, TheFirstFailedWriteKeepsItsReason) {
    PipeSignalIgnored ignored;
    for (FailingOutput output : kFailingOutputs) {
        Open(output);
        ByteTarget out = DescriptorTarget(output.fd);
        WriteBytes(out, "first");
        EXPECT_TRUE(out.failed) << output.what;
        EXPECT_EQ(out.error, output.expected) << output.what << ": " << std::strerror(out.error);
        SetWriteFailed(out, EIO);
        EXPECT_EQ(out.error, output.expected) << output.what << ": a later failure";
        close(output.fd);
    }
}

// The whole command, for a dump that memory holds and one that waits partly
// in the temporary file, plain, as JSON and as JSON Lines.
TEST(DumpWriteFailure, TheCommandKeepsTheReasonOfItsOutput) {
    PipeSignalIgnored ignored;
    TempFile small(MakePe().bytes, "dump_write_failure_small.dll");
    TempFile large(ManyImports().bytes, "dump_write_failure_large.dll");
    ASSERT_GT(RunCommand({"--json", large.path}).out.size(), kSpoolMemoryBytes);
    for (const std::string& file : {small.path, large.path}) {
        for (const char* form : {"--", "--json", "--jsonl"}) {
            for (FailingOutput output : kFailingOutputs) {
                Open(output);
                ByteTarget out = DescriptorTarget(output.fd);
                std::string messages;
                ByteTarget err = StringTarget(messages);
                std::vector<PathString> args = {form, file};
                EXPECT_EQ(RunDump(args, out, err, kThunkRowLimit, nullptr), kExitWriteFailed);
                EXPECT_EQ(out.error, output.expected) << output.what << " " << form << " " << file
                                                      << ": " << std::strerror(out.error);
                close(output.fd);
            }
        }
    }
}

}  // namespace
#endif
