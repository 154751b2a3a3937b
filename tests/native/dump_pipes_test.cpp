// marrowby-dump and streams: what cannot be mapped (standard input, a pipe,
// a FIFO, process substitution's /dev/fd/N, a device) is read whole, up to a
// limit past which it fails with a message instead of waiting or filling
// memory; and output that cannot be written says why (a full device, a
// broken pipe), in the run's language.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dump_command.h"
#include "failure_reason.h"
#include "native/dump_runner.h"
#include "support/import_fixture.h"
#include "support/pe_builder.h"
#include "whole_input.h"

#ifndef _WIN32
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

PeBuilder SomeImports() {
    std::vector<FixtureImport> imports;
    for (int i = 0; i < 40; ++i) imports.push_back(ByName(i, "Function" + std::to_string(i)));
    return MakeImportPe({{"KERNEL32.dll", imports}, {"USER32.dll", {ByOrdinal(7)}}});
}

struct Captured {
    int status = -1;
    std::string out, err;
};

// The command with `settings`, its output and messages gathered.
Captured RunWith(const std::vector<std::string>& args, DumpSettings settings) {
    std::vector<PathString> wide;
    for (const std::string& arg : args) wide.emplace_back(arg.begin(), arg.end());
    Captured run;
    ByteTarget out = StringTarget(run.out);
    ByteTarget err = StringTarget(run.err);
    run.status = RunDump(wide, out, err, settings);
    return run;
}

// A source that reads `bytes` a few at a time, in irregular pieces, as a
// pipe hands them over.
struct Trickle {
    std::string bytes;
    size_t at = 0;
    size_t step = 0;
};

ptrdiff_t ReadTrickle(void* from, uint8_t* into, size_t count) {
    Trickle& trickle = *static_cast<Trickle*>(from);
    size_t n = std::min({count, trickle.bytes.size() - trickle.at, 1 + trickle.step++ % 4099});
    std::memcpy(into, trickle.bytes.data() + trickle.at, n);
    trickle.at += n;
    return static_cast<ptrdiff_t>(n);
}

ptrdiff_t ReadZeros(void*, uint8_t* into, size_t count) {
    std::memset(into, 0, count);
    return static_cast<ptrdiff_t>(count);
}

ptrdiff_t ReadFails(void*, uint8_t*, size_t) {
    return -1;
}

TEST(DumpWholeInput, PiecesAreJoinedInOrderWhateverTheirSizes) {
    for (size_t size : {size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{300001}}) {
        Trickle trickle;
        for (size_t i = 0; i < size; ++i) trickle.bytes += static_cast<char>(i * 7 + i / 251);
        ByteSource source{ReadTrickle, &trickle};
        WholeInput input;
        ASSERT_TRUE(ReadWholeInput(source, size, &input)) << size;
        EXPECT_FALSE(input.tooLong) << size;
        ASSERT_EQ(input.size, size);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(input.bytes.get()), input.size),
                  trickle.bytes)
            << size;
    }
}

// Exactly the limit is read; one byte more is too long, and nothing is kept.
TEST(DumpWholeInput, TheLimitHoldsOnBothSides) {
    for (size_t limit : {size_t{100}, size_t{65536}, size_t{200000}}) {
        for (size_t size : {limit, limit + 1}) {
            Trickle trickle;
            trickle.bytes.assign(size, 'x');
            ByteSource source{ReadTrickle, &trickle};
            WholeInput input;
            ASSERT_TRUE(ReadWholeInput(source, limit, &input));
            EXPECT_EQ(input.tooLong, size > limit) << limit << " " << size;
            EXPECT_EQ(input.size, size > limit ? 0 : size) << limit << " " << size;
        }
    }
    ByteSource failing{ReadFails, nullptr};
    WholeInput input;
    EXPECT_FALSE(ReadWholeInput(failing, 100, &input));
}

TEST(DumpStandardInputLimit, APeFileUpToTheLimitIsDumpedAndOneByteLessFails) {
    PeBuilder pe = SomeImports();
    TempFile file(pe.bytes, "dump_pipes_limit.dll");
    std::string expected = RunCommand({file.path}).out;
    for (size_t limit : {pe.bytes.size(), pe.bytes.size() - 1}) {
        Trickle trickle;
        trickle.bytes.assign(pe.bytes.begin(), pe.bytes.end());
        ByteSource source{ReadTrickle, &trickle};
        DumpSettings settings;
        settings.in = &source;
        settings.streamLimit = limit;
        Captured run = RunWith({"-"}, settings);
        if (limit == pe.bytes.size()) {
            EXPECT_EQ(run.status, kExitDone);
            EXPECT_EQ(run.out, expected);
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.status, kExitLoadFailed);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "marrowby-dump: -: cannot load the file (more than " +
                                   std::to_string(limit) +
                                   " bytes, the most that is read from a pipe or a device)\n");
        }
    }
}

TEST(DumpStandardInputLimit, AnEndlessInputStopsAtTheLimitWithAMessage) {
    ByteSource zeros{ReadZeros, nullptr};
    DumpSettings settings;
    settings.in = &zeros;
    settings.streamLimit = size_t{4} << 20;
    Captured english = RunWith({"--jsonl", "-"}, settings);
    EXPECT_EQ(english.status, kExitLoadFailed);
    EXPECT_EQ(english.err,
              "marrowby-dump: -: cannot load the file (more than 4 MiB, the most "
              "that is read from a pipe or a device)\n");
    EXPECT_EQ(english.out,
              "{\"file\":\"-\",\"error\":\"载入文件失败!\",\"reason\":\"more than 4 "
              "MiB, the most that is read from a pipe or a device\",\"status\":1}\n");
    settings.language = Language::kChinese;
    EXPECT_EQ(RunWith({"-"}, settings).err,
              "marrowby-dump: -: 载入文件失败! (超过 4 MiB，即从管道或设备读取的上限)\n");
    // The real limit, as the usage text and the manual page state it.
    EXPECT_EQ(kStreamLimit, size_t{1} << 30);
}

#ifndef _WIN32
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Writes `bytes` into the FIFO once a reader has opened it, without ever
// blocking: a writer that finds no reader for a long while gives up, so that
// a dump that never opens the FIFO fails the test instead of hanging it.
void WriteToFifoWhenRead(const std::string& fifo, const std::vector<uint8_t>& bytes,
                         bool* delivered) {
    for (int attempt = 0; attempt < 20000; ++attempt) {
        int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            usleep(1000);  // ENXIO: no reader yet
            continue;
        }
        fcntl(fd, F_SETFL, 0);
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(fd);
        *delivered = done == bytes.size();
        return;
    }
}

// A FIFO is opened, so its writer goes on, and what it writes is dumped as
// the file itself would be; so is process substitution's /dev/fd/N, a pipe.
TEST(DumpPipes, AFifoAndAProcessSubstitutionGiveWhatTheFileGives) {
    PeBuilder pe = SomeImports();
    TempFile file(pe.bytes, "dump_pipes_file.dll");
    for (const char* form : {"--json", "--"}) {
        std::string expected = RunCommand({form, file.path}).out;
        ASSERT_FALSE(expected.empty());

        std::string fifo = TempPath("dump_pipes_fifo");
        std::remove(fifo.c_str());
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        bool delivered = false;
        std::thread writer(WriteToFifoWhenRead, fifo, pe.bytes, &delivered);
        RunResult fromFifo = RunCommand({form, fifo});
        writer.join();
        std::remove(fifo.c_str());
        EXPECT_TRUE(delivered) << "the dump never opened the FIFO";
        EXPECT_EQ(fromFifo.status, kExitDone) << form << fromFifo.err;
        EXPECT_EQ(fromFifo.err, "") << form;
        EXPECT_EQ(fromFifo.out, expected) << form;

        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        std::thread pipeWriter([&] {
            size_t done = 0;
            while (done < pe.bytes.size()) {
                ssize_t n = write(ends[1], pe.bytes.data() + done, pe.bytes.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            close(ends[1]);
        });
        RunResult substituted = RunCommand({form, "/dev/fd/" + std::to_string(ends[0])});
        pipeWriter.join();
        close(ends[0]);
        EXPECT_EQ(substituted.status, kExitDone) << form << substituted.err;
        EXPECT_EQ(substituted.out, expected) << form;
    }
}

// A device is read to its end: /dev/null is an empty file, and /dev/zero,
// which has none, stops at the limit.
TEST(DumpPipes, ADeviceIsReadToItsEndOrToTheLimit) {
    DumpSettings settings;
    settings.streamLimit = size_t{1} << 20;
    Captured empty = RunWith({"/dev/null"}, settings);
    EXPECT_EQ(empty.status, kExitLoadFailed);
    EXPECT_EQ(empty.err, "marrowby-dump: /dev/null: cannot load the file (empty file)\n");
    Captured endless = RunWith({"/dev/zero", "/dev/null"}, settings);
    EXPECT_EQ(endless.status, kExitLoadFailed);
    EXPECT_EQ(endless.err,
              "marrowby-dump: /dev/zero: cannot load the file (more than 1 MiB, the "
              "most that is read from a pipe or a device)\n"
              "marrowby-dump: /dev/null: cannot load the file (empty file)\n");
}

// ---- Output that cannot be written ------------------------------------------------

Captured RunInto(int fd, const std::vector<std::string>& args, Language language) {
    std::vector<PathString> wide(args.begin(), args.end());
    Captured run;
    ByteTarget out = DescriptorTarget(fd);
    ByteTarget err = StringTarget(run.err);
    DumpSettings settings;
    settings.language = language;
    run.status = RunDump(wide, out, err, settings);
    return run;
}

// Every form that writes, the dump held back whole and the usage text alike,
// says why its output could not be written.
TEST(DumpWriteFailure, AFullDeviceAndABrokenPipeAreNamed) {
    TempFile file(SomeImports().bytes, "dump_pipes_write.dll");
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    const std::vector<std::string> forms[] = {
        {file.path}, {"--jsonl", file.path}, {"--module", "0", file.path},
        {"--help"},  {"--version"},
    };
    for (const std::vector<std::string>& args : forms) {
        for (Language language : {Language::kEnglish, Language::kChinese}) {
            Captured onFull = RunInto(full, args, language);
            EXPECT_EQ(onFull.status, kExitWriteFailed) << args[0];
            EXPECT_EQ(onFull.err, "marrowby-dump: " + OutputFailureText(ENOSPC, language) + "\n")
                << args[0];
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            close(ends[0]);
            Captured broken = RunInto(ends[1], args, language);
            close(ends[1]);
            EXPECT_EQ(broken.status, kExitWriteFailed) << args[0];
            EXPECT_EQ(broken.err, "marrowby-dump: " + OutputFailureText(EPIPE, language) + "\n")
                << args[0];
        }
    }
    sigaction(SIGPIPE, &before, nullptr);
    close(full);
    EXPECT_EQ(OutputFailureText(ENOSPC, Language::kEnglish),
              "the output cannot be written: No space left on device");
    EXPECT_EQ(OutputFailureText(EPIPE, Language::kEnglish),
              "the output cannot be written: Broken pipe");
    EXPECT_EQ(OutputFailureText(0, Language::kEnglish), "the output cannot be written");
    EXPECT_EQ(OutputFailureText(ENOSPC, Language::kChinese).rfind("无法写出输出：", 0), 0u);
}
#endif

}  // namespace
