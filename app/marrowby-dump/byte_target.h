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

struct ByteTarget {
    // Writes all the bytes, or returns false.
    bool (*write)(void* to, const char* bytes, size_t count) = nullptr;
    void* to = nullptr;
    bool failed = false;  // a write failed: nothing more is written
    // The file descriptor written to, when the target is one (a dump held
    // back in pieces then goes to it in one write), else -1.
    int descriptor = -1;
    // Hands on what the target buffers (a stream), or null when it keeps
    // nothing back: each line of --jsonl is out as soon as its file is done.
    bool (*flush)(void* to) = nullptr;
};

inline void WriteBytes(ByteTarget& target, const char* bytes, size_t count) {
    if (!target.failed && count > 0 && !target.write(target.to, bytes, count)) target.failed = true;
}

inline void WriteBytes(ByteTarget& target, std::string_view text) {
    WriteBytes(target, text.data(), text.size());
}

inline void FlushTarget(ByteTarget& target) {
    if (!target.failed && target.flush != nullptr && !target.flush(target.to)) target.failed = true;
}

// Reads everything there is to read into `bytes`; false on a read error.
struct ByteSource {
    bool (*readAll)(void* from, std::vector<uint8_t>* bytes) = nullptr;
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
