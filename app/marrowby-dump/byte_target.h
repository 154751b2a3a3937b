// Where the dump's bytes go and where "-" is read from, without C++ streams:
// the program writes to its file descriptors directly, so that a run never
// sets up the streams' locale machinery, which costs more at start-up than
// the dump of a typical DLL. The tests and the Windows program hand in
// streams through the adapters below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "failure_reason.h"

struct ByteTarget {
    // Writes all the bytes, or returns false.
    bool (*write)(void* to, const char* bytes, size_t count) = nullptr;
    void* to = nullptr;
    bool failed = false;  // a write failed: nothing more is written
    uint32_t error = 0;   // the system's error (LastSystemError) of that write; 0: unknown
    // The file descriptor written to, when the target is one (a dump held
    // back in pieces then goes to it in one write), else -1.
    int descriptor = -1;
    // Hands on what the target buffers (a stream), or null when it keeps
    // nothing back: each line of --jsonl is out as soon as its file is done.
    bool (*flush)(void* to) = nullptr;
};

// Marks the target failed with the error of the call that just failed.
inline void FailTarget(ByteTarget& target) {
    target.failed = true;
    target.error = LastSystemError();
}

inline void WriteBytes(ByteTarget& target, const char* bytes, size_t count) {
    if (target.failed || count == 0) return;
    ClearSystemError();
    if (!target.write(target.to, bytes, count)) FailTarget(target);
}

inline void WriteBytes(ByteTarget& target, std::string_view text) {
    WriteBytes(target, text.data(), text.size());
}

inline void FlushTarget(ByteTarget& target) {
    if (target.failed || target.flush == nullptr) return;
    ClearSystemError();
    if (!target.flush(target.to)) FailTarget(target);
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
// The open file descriptor `fd`.
ByteTarget DescriptorTarget(int fd);
ByteSource DescriptorSource(int fd);
#endif
