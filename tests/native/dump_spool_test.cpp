// The spool that holds one file's dump back hands on every byte, in order,
// to every kind of output: whatever part of it waits in memory or in the
// temporary file, through writes that a signal or a slow reader cuts short,
// and with bounded memory where the output keeps no write whole (a pipe).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dump_spool.h"

namespace {

// Text in which every 8 bytes differ from all others: a piece written twice
// or left out shows.
std::string NumberedText(size_t size) {
    std::string text;
    char number[16];
    for (size_t i = 0; text.size() < size; ++i) {
        std::snprintf(number, sizeof number, "%07zx,", i);
        text += number;
    }
    text.resize(size);
    return text;
}

// An output written through a descriptor and read back: a regular file, a
// pipe, a stream socket or a socket that keeps messages. Whatever is written
// to the last three is read by a thread as it comes.
enum class Output { kRegularFile, kPipe, kStreamSocket, kMessageSocket };

const char* NameOf(Output output) {
    switch (output) {
        case Output::kRegularFile:
            return "a regular file";
        case Output::kPipe:
            return "a pipe";
        case Output::kStreamSocket:
            return "a stream socket";
        case Output::kMessageSocket:
            return "a message socket";
    }
    return "";
}

std::atomic<int> g_Interruptions{0};

void CountInterruption(int) {
    ++g_Interruptions;
}

// A signal handler without SA_RESTART for one test: a write it interrupts
// returns what it wrote so far, or EINTR.
struct InterruptingSignal {
    struct sigaction before = {};
    InterruptingSignal() {
        struct sigaction count = {};
        count.sa_handler = CountInterruption;
        sigaction(SIGUSR1, &count, &before);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &before, nullptr); }
};

struct OpenOutput {
    int write = -1;
    int read = -1;
    std::string path;
    bool keep = true;  // false: what is read is only counted
    // Nothing is read until the first bytes have come and this many
    // interruptions have been counted after them: the writer is then in
    // the middle of its writes, waiting on a full buffer, whatever the
    // threads' timing.
    int interruptionsFirst = 0;
    size_t count = 0;
    std::string received;
    std::thread reader;
};

// `readSize` bytes at a time, and a pause between reads when `slow`.
void Open(Output output, OpenOutput* open, size_t readSize = 1 << 16, bool slow = false) {
    int ends[2] = {-1, -1};
    switch (output) {
        case Output::kRegularFile:
            open->path = (std::filesystem::temp_directory_path() / "dump_spool_out.txt").string();
            open->write = ::open(open->path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
            return;
        case Output::kPipe:
            ASSERT_EQ(pipe(ends), 0);
            break;
        case Output::kStreamSocket:
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
            break;
        case Output::kMessageSocket:
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
            readSize = 1 << 20;  // a message longer than a read is cut
            break;
    }
    open->read = ends[0];
    open->write = ends[1];
    open->reader = std::thread([open, readSize, slow] {
        std::string buffer(readSize, '\0');
        if (open->interruptionsFirst > 0) {
            int queued = 0;
            while (ioctl(open->read, FIONREAD, &queued) == 0 && queued == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            int seen = g_Interruptions;
            while (g_Interruptions < seen + open->interruptionsFirst)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        for (;;) {
            ssize_t got = read(open->read, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;
            open->count += static_cast<size_t>(got);
            if (open->keep) open->received.append(buffer.data(), static_cast<size_t>(got));
            if (slow) std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
}

// Closes the writing end and gives everything written.
std::string Close(OpenOutput* open) {
    if (open->reader.joinable()) {
        close(open->write);
        open->reader.join();
        close(open->read);
        return open->received;
    }
    close(open->write);
    std::ifstream in(open->path, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(open->path.c_str());
    return written;
}

const Output kOutputs[] = {Output::kRegularFile, Output::kPipe, Output::kStreamSocket,
                           Output::kMessageSocket};

// Two writes through a spool of 100 bytes, on both sides of its memory's
// size: all in memory, memory full, part in the file and part in memory, and
// all in the file (the second write goes straight to the file after the
// first, and memory is left empty).
struct SplitCase {
    size_t first, second;
    bool spilled, held;
};

const SplitCase kSplits[] = {
    {10, 89, false, true}, {10, 90, false, true}, {50, 60, true, true}, {10, 250, true, false},
    {0, 100, false, true}, {0, 101, true, false}, {0, 0, false, false},
};

TEST(DumpSpool, EveryPartOfTheDumpReachesEveryKindOfOutput) {
    for (const SplitCase& split : kSplits) {
        std::string expected = NumberedText(split.first + split.second);
        for (Output output : kOutputs) {
            DumpSpool spool = MakeDumpSpool(100);
            ByteTarget held = SpoolTarget(spool);
            WriteBytes(held, expected.data(), split.first);
            WriteBytes(held, expected.data() + split.first, split.second);
            std::string what = std::to_string(split.first) + " then " +
                               std::to_string(split.second) + " bytes to " + NameOf(output);
            ASSERT_EQ(spool.spilled > 0, split.spilled) << what;
            ASSERT_EQ(spool.held > 0, split.held) << what;
            OpenOutput open;
            Open(output, &open);
            ASSERT_GE(open.write, 0) << what;
            ByteTarget out = DescriptorTarget(open.write);
            EXPECT_EQ(out.keepsWritesWhole,
                      output == Output::kRegularFile || output == Output::kMessageSocket)
                << what;
            EXPECT_EQ(CommitSpool(spool, out), 0) << what;
            EXPECT_FALSE(out.failed) << what;
            EXPECT_EQ(Close(&open), expected) << what;
            // A target that is no descriptor gets the same.
            WriteBytes(held, expected.data(), split.first);
            WriteBytes(held, expected.data() + split.first, split.second);
            std::ostringstream stream;
            ByteTarget streamTarget = StreamTarget(stream);
            EXPECT_EQ(CommitSpool(spool, streamTarget), 0) << what;
            EXPECT_EQ(stream.str(), expected) << what << ", then to a stream";
            CloseDumpSpool(spool);
        }
    }
}

// 1 MiB through a spool of 64 KiB into a pipe and a stream socket whose
// reader takes 4 KiB at a time with a pause between, while a signal keeps
// interrupting the writer: its writes are cut short, again and again, and
// each goes on from where it stopped. The reader starts only once the
// signal has come three times after the first bytes, while the writer waits
// on a full buffer.
TEST(DumpSpool, AWriteCutShortGoesOnFromWhereItStopped) {
    InterruptingSignal signal;
    std::string expected = NumberedText(1 << 20);
    for (Output output : {Output::kPipe, Output::kStreamSocket}) {
        DumpSpool spool = MakeDumpSpool(1 << 16);
        ByteTarget held = SpoolTarget(spool);
        WriteBytes(held, expected.data(), expected.size() - 1000);
        WriteBytes(held, expected.data() + expected.size() - 1000, 1000);
        ASSERT_GT(spool.spilled, 0u);
        ASSERT_GT(spool.held, 0u);
        g_Interruptions = 0;
        OpenOutput open;
        open.interruptionsFirst = 3;
        Open(output, &open, 4096, true);
        ASSERT_GE(open.write, 0);
        int small = 4096;
        if (output == Output::kPipe) fcntl(open.write, F_SETPIPE_SZ, small);
        if (output == Output::kStreamSocket)
            setsockopt(open.write, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        std::atomic<bool> done{false};
        pthread_t writer = pthread_self();
        std::thread interrupter([&] {
            while (!done) {
                pthread_kill(writer, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        ByteTarget out = DescriptorTarget(open.write);
        EXPECT_EQ(CommitSpool(spool, out), 0) << NameOf(output);
        done = true;
        interrupter.join();
        EXPECT_FALSE(out.failed) << NameOf(output);
        EXPECT_GE(g_Interruptions, 3) << NameOf(output);
        std::string received = Close(&open);
        EXPECT_EQ(received.size(), expected.size()) << NameOf(output);
        EXPECT_TRUE(received == expected) << NameOf(output) << ": the bytes differ";
        CloseDumpSpool(spool);
    }
}

// The most memory (resident set, in KiB) that committing `size` bytes through
// a spool of 64 KiB to `output` added, measured in a child process of its own.
long CommitMemoryKiB(Output output, size_t size) {
    OpenOutput open;
    open.keep = false;
    Open(output, &open);
    int result[2];
    if (open.write < 0 || pipe(result) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        DumpSpool spool = MakeDumpSpool(1 << 16);
        ByteTarget held = SpoolTarget(spool);
        std::string piece = NumberedText(1 << 16);
        for (size_t written = 0; written < size; written += piece.size()) WriteBytes(held, piece);
        struct rusage before, after;
        getrusage(RUSAGE_SELF, &before);
        ByteTarget out = DescriptorTarget(open.write);
        int error = CommitSpool(spool, out);
        getrusage(RUSAGE_SELF, &after);
        long added = error != 0 || out.failed ? -1 : after.ru_maxrss - before.ru_maxrss;
        ssize_t sent = write(result[1], &added, sizeof added);
        _exit(sent == sizeof added ? 0 : 1);
    }
    close(result[1]);
    long added = -1;
    if (child < 0 || read(result[0], &added, sizeof added) != sizeof added) added = -1;
    close(result[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Close(&open);
    if (output != Output::kRegularFile && open.count != size) return -1;
    return added;
}

// 8 MiB to a pipe and a stream socket cost the spool no more than a few
// pieces of memory. A regular file is the check that the measure sees a
// whole dump held: it takes the dump in one write, from a mapping of it all.
TEST(DumpSpool, AnOutputInPiecesCostsBoundedMemory) {
    constexpr size_t kSize = size_t{8} << 20;
    for (Output output : {Output::kPipe, Output::kStreamSocket}) {
        long added = CommitMemoryKiB(output, kSize);
        EXPECT_GE(added, 0) << NameOf(output);
        EXPECT_LT(added, 2 * 1024) << NameOf(output) << ": KiB added while committing";
    }
    EXPECT_GT(CommitMemoryKiB(Output::kRegularFile, kSize), 6 * 1024);
}

}  // namespace
#endif
