/*
 * Adapts streams, strings and file descriptors to the plain function pointers of ByteTarget and
 * ByteSource. Each factory pairs an untyped pointer with functions that cast it back to the same
 * type, so the two must be set together. Nothing here owns or closes what it points to: the
 * stream, string or descriptor must outlive its adapter. A write or flush that returns false has
 * left its reason in errno, which WriteBytes and FlushTarget then record in the target.
 */
#include "byte_target.h"

#include <cerrno>
#include <istream>
#include <ostream>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A stream says only that it failed; a file stream's own write leaves its
// reason in errno, which is kept.
bool StreamSucceeded(const std::ostream& out) {
    if (out) return true;
    // The callers clear errno first, so zero here means the stream gave no reason, and not that an
    // older error was overwritten.
    if (errno == 0) errno = EIO;
    return false;
}

bool WriteToStream(void* to, const char* bytes, size_t count) {
    std::ostream& out = *static_cast<std::ostream*>(to);
    errno = 0;
    out.write(bytes, static_cast<std::streamsize>(count));
    return StreamSucceeded(out);
}

bool FlushStream(void* to) {
    errno = 0;
    return StreamSucceeded(static_cast<std::ostream*>(to)->flush());
}

bool AppendToString(void* to, const char* bytes, size_t count) {
    static_cast<std::string*>(to)->append(bytes, count);
    return true;
}

ptrdiff_t ReadFromStream(void* from, uint8_t* into, size_t count) {
    std::istream& in = *static_cast<std::istream*>(from);
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    // Reaching the end sets failbit but not badbit, so the last short piece still counts: with 10
    // bytes left and 4096 asked for, this returns 10, and the next call 0.
    if (in.bad()) return -1;
    return static_cast<ptrdiff_t>(in.gcount());
}

#ifndef _WIN32
// The descriptor travels in the pointer itself.
void* PointerOf(int fd) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(fd));
}

int DescriptorOf(void* pointer) {
    return static_cast<int>(reinterpret_cast<intptr_t>(pointer));
}

bool WriteToDescriptor(void* to, const char* bytes, size_t count) {
    int fd = DescriptorOf(to);
    // One call may take only part: if 60 of 100 bytes go out, the next pass sends the remaining
    // 40.
    while (count > 0) {
        ssize_t done = write(fd, bytes, count);
        // A signal arrived before any byte was taken, so the same bytes are tried again.
        if (done < 0 && errno == EINTR) continue;
        // A write that takes nothing sets no errno; it ends as a failure, since retrying could
        // loop forever.
        if (done == 0) errno = EIO;
        if (done <= 0) return false;
        bytes += done;
        count -= static_cast<size_t>(done);
    }
    return true;
}

// A regular file, or a socket whose reader gets each write as one message
// (SOCK_SEQPACKET, SOCK_DGRAM). A pipe keeps only PIPE_BUF bytes whole, a
// stream socket nothing.
bool KeepsWritesWhole(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return false;
    if (S_ISREG(status.st_mode)) return true;
    if (!S_ISSOCK(status.st_mode)) return false;
    int type = 0;
    socklen_t size = sizeof type;
    return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type != SOCK_STREAM;
}

ptrdiff_t ReadFromDescriptor(void* from, uint8_t* into, size_t count) {
    for (;;) {
        ssize_t got = read(DescriptorOf(from), into, count);
        if (got >= 0 || errno != EINTR) return got;
    }
}
#endif

}  // namespace

ByteTarget StreamTarget(std::ostream& out) {
    ByteTarget target;
    target.write = WriteToStream;
    target.to = &out;
    // A stream that has already failed gets no writes at all.
    target.failed = !out;
    target.flush = FlushStream;
    return target;
}

ByteTarget StringTarget(std::string& into) {
    ByteTarget target;
    target.write = AppendToString;
    target.to = &into;
    return target;
}

ByteSource StreamSource(std::istream& in) {
    return {ReadFromStream, &in};
}

#ifndef _WIN32
ByteTarget DescriptorTarget(int fd) {
    ByteTarget target;
    target.write = WriteToDescriptor;
    target.to = PointerOf(fd);
    target.descriptor = fd;
    target.keepsWritesWhole = KeepsWritesWhole(fd);
    return target;
}

ByteSource DescriptorSource(int fd) {
    return {ReadFromDescriptor, PointerOf(fd)};
}
#endif
