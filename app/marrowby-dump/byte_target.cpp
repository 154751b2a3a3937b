#include "byte_target.h"

#include <istream>
#include <ostream>

#ifndef _WIN32
#include <errno.h>
#include <unistd.h>
#endif

namespace {

bool WriteToStream(void* to, const char* bytes, size_t count) {
    std::ostream& out = *static_cast<std::ostream*>(to);
    out.write(bytes, static_cast<std::streamsize>(count));
    return static_cast<bool>(out);
}

bool FlushStream(void* to) {
    return static_cast<bool>(static_cast<std::ostream*>(to)->flush());
}

bool AppendToString(void* to, const char* bytes, size_t count) {
    static_cast<std::string*>(to)->append(bytes, count);
    return true;
}

ptrdiff_t ReadFromStream(void* from, uint8_t* into, size_t count) {
    std::istream& in = *static_cast<std::istream*>(from);
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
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
    while (count > 0) {
        ssize_t done = write(fd, bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        count -= static_cast<size_t>(done);
    }
    return true;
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
    return target;
}

ByteSource DescriptorSource(int fd) {
    return {ReadFromDescriptor, PointerOf(fd)};
}
#endif
