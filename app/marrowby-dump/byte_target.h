// Where the dump's bytes go and where "-" is read from, without C++ streams:
// the program writes to its file descriptors directly, so that a run never
// sets up the streams' locale machinery, which costs more at start-up than
// the dump of a typical DLL. The tests and the Windows program hand in
// streams through the adapters below.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

struct ByteTarget {
    // Writes all the bytes, or returns false with the reason in errno.
    bool (*write)(void* to, const char* bytes, size_t count) = nullptr;
    void* to = nullptr;
    bool failed = false;  // a write failed: nothing more is written
    // Why the first failed write failed (an errno value: ENOSPC, EPIPE, ...),
    // for the message that reports it; EIO when the target gave no reason.
    int error = 0;
    // The file descriptor written to, when the target is one, else -1.
    int descriptor = -1;
    // Whether the output keeps each write whole for whoever reads it: a
    // regular file, which other processes may be appending to, or a socket
    // that keeps messages. There each file's dump goes out in one write.
    // Elsewhere (a pipe, a terminal, /dev/null) one write gains nothing, and
    // a long dump goes out in pieces of a bounded size.
    bool keepsWritesWhole = false;
    // Hands on what the target buffers (a stream), or null when it keeps
    // nothing back: each line of --jsonl is out as soon as its file is done.
    // False on a failure, with the reason in errno.
    bool (*flush)(void* to) = nullptr;
};

// Marks the target failed, keeping the first reason it was given.
inline void SetWriteFailed(ByteTarget& target, int error) {
    if (!target.failed) target.error = error != 0 ? error : EIO;
    target.failed = true;
}

inline void WriteBytes(ByteTarget& target, const char* bytes, size_t count) {
    if (!target.failed && count > 0 && !target.write(target.to, bytes, count))
        SetWriteFailed(target, errno);
}

inline void WriteBytes(ByteTarget& target, std::string_view text) {
    WriteBytes(target, text.data(), text.size());
}

inline void FlushTarget(ByteTarget& target) {
    if (!target.failed && target.flush != nullptr && !target.flush(target.to))
        SetWriteFailed(target, errno);
}

// Where "-" and other streams are read from (whole_input.h reads them).
struct ByteSource {
    // Reads at most `count` bytes into `into`: the number read, 0 at the end,
    // or -1 on an error, left for LastSystemError.
    ptrdiff_t (*read)(void* from, uint8_t* into, size_t count) = nullptr;
    void* from = nullptr;
};

ByteTarget StreamTarget(std::ostream& out);
// Appends to `into`: a dump gathered whole before it is written in one piece.
ByteTarget StringTarget(std::string& into);
ByteSource StreamSource(std::istream& in);

#ifndef _WIN32
// The open file descriptor `fd`, and whether it keeps writes whole.
ByteTarget DescriptorTarget(int fd);
ByteSource DescriptorSource(int fd);
#endif
