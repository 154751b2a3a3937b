// Each file's dump reaches a file descriptor in one write, so that processes
// sharing an output file (xargs -P 4 ... > all.jsonl) never cut into each
// other's records. The output here is a SOCK_SEQPACKET socket, which keeps
// the bounds of every write: each message read back is one write.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dump_command.h"
#include "dump_spool.h"
#include "native/dump_runner.h"
#include "support/import_fixture.h"
#include "support/pe_builder.h"

namespace {

// A descriptor whose writes a second thread reads back, one message each.
struct WriteRecorder {
    int sockets[2] = {-1, -1};
    std::vector<std::string> writes;
    std::thread reader;

    WriteRecorder() {
        if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets) != 0) return;
        reader = std::thread([this] {
            std::string message(size_t{1} << 20, '\0');
            for (;;) {
                ssize_t got = recv(sockets[1], message.data(), message.size(), MSG_TRUNC);
                if (got <= 0) return;
                writes.emplace_back(message.data(), std::min<size_t>(got, message.size()));
            }
        });
    }
    // Ends the writing side and waits for the reader to see everything.
    void Finish() {
        shutdown(sockets[0], SHUT_WR);
        reader.join();
        close(sockets[0]);
        close(sockets[1]);
    }
};

// Imports enough to make a dump longer than the spool's memory, which then
// waits partly in the temporary file; short enough for one socket message.
PeBuilder ImportsPastTheSpoolMemory() {
    std::vector<FixtureImport> imports;
    for (int i = 0; i < 1500; ++i) imports.push_back(ByName(i, "Function" + std::to_string(i)));
    return MakeImportPe({{"KERNEL32.dll", imports}});
}

PeBuilder FewImports() {
    return MakeImportPe({{"USER32.dll", {ByName(1, "MessageBoxW")}}});
}

// Writes with `spilled` bytes past a spool memory of 100 bytes, then commits.
TEST(DumpOneWrite, ASpilledSpoolGoesOutInOneWrite) {
    WriteRecorder recorder;
    ASSERT_GE(recorder.sockets[0], 0);
    DumpSpool spool = MakeDumpSpool(100);
    ByteTarget held = SpoolTarget(spool);
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        std::string piece = std::to_string(i) + (i % 100 == 0 ? std::string(250, 'y') : ",");
        WriteBytes(held, piece);
        expected += piece;
    }
    ASSERT_GT(spool.spilled, 0u);
    ASSERT_GT(spool.held, 0u);
    ByteTarget out = DescriptorTarget(recorder.sockets[0]);
    EXPECT_EQ(CommitSpool(spool, out), 0);
    EXPECT_FALSE(out.failed);
    CloseDumpSpool(spool);
    recorder.Finish();
    ASSERT_EQ(recorder.writes.size(), 1u);
    EXPECT_EQ(recorder.writes[0], expected);
}

// The whole command: one write per --jsonl line, failed files too, and one
// for the --json object of a file; the long dump does spill over.
TEST(DumpOneWrite, EachRecordOfTheCommandIsOneWrite) {
    TempFile longer(ImportsPastTheSpoolMemory().bytes, "dump_one_write_long.dll");
    TempFile shorter(FewImports().bytes, "dump_one_write_short.dll");
    RunResult whole = RunCommand({"--json", longer.path});
    ASSERT_GT(whole.out.size(), kSpoolMemoryBytes) << "the dump must spill over";
    struct Case {
        std::vector<std::string> args;
        size_t records;
    };
    const Case cases[] = {
        {{"--jsonl", longer.path, shorter.path, "/nonexistent/none.dll", longer.path}, 4},
        {{"--json", longer.path}, 1},
        {{"--jsonl", "-"}, 1},
    };
    PeBuilder fromInput = ImportsPastTheSpoolMemory();
    for (const Case& c : cases) {
        WriteRecorder recorder;
        ASSERT_GE(recorder.sockets[0], 0);
        std::vector<PathString> args(c.args.begin(), c.args.end());
        ByteTarget out = DescriptorTarget(recorder.sockets[0]);
        std::string messages;
        ByteTarget err = StringTarget(messages);
        std::istringstream input(std::string(fromInput.bytes.begin(), fromInput.bytes.end()));
        ByteSource in = StreamSource(input);
        RunDump(args, out, err, kThunkRowLimit, &in);
        recorder.Finish();
        ASSERT_EQ(recorder.writes.size(), c.records) << c.args[0] << " " << c.args[1];
        for (const std::string& write : recorder.writes) {
            EXPECT_EQ(write.back(), '\n');
            if (c.args[0] == "--jsonl") {
                EXPECT_EQ(write.find('\n'), write.size() - 1);
            }
        }
        EXPECT_GT(recorder.writes[0].size(), kSpoolMemoryBytes);
    }
}

}  // namespace
#endif
