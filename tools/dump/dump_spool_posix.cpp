#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "dump_spool.h"

namespace {

// Memory grows from a size the heap serves without a mapping of its own.
constexpr size_t kFirstMemoryBytes = size_t{1} << 15;

// Where the temporary file goes: TMPDIR as usual, else /tmp.
std::string TemporaryFolder() {
    const char* folder = getenv("TMPDIR");
    return folder != nullptr && folder[0] != 0 ? folder : "/tmp";
}

// A new file that no folder lists: O_TMPFILE where the file system has it,
// else a named file that is unlinked at once.
int OpenUnnamedFile() {
    std::string folder = TemporaryFolder();
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = folder + "/marrowby-dump-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlink(name.c_str());
    return fd;
}

bool WriteAllAt(int fd, const char* bytes, size_t count, size_t at) {
    while (count > 0) {
        ssize_t done = pwrite(fd, bytes, count, static_cast<off_t>(at));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        at += static_cast<size_t>(done);
        count -= static_cast<size_t>(done);
    }
    return true;
}

// Moves what memory holds to the end of the temporary file.
bool Spill(DumpSpool& spool) {
    if (spool.file < 0) {
        spool.file = OpenUnnamedFile();
        if (spool.file < 0) {
            spool.error = errno;
            return false;
        }
    }
    if (!WriteAllAt(spool.file, spool.memory.get(), spool.held, spool.spilled)) {
        spool.error = errno != 0 ? errno : EIO;
        return false;
    }
    spool.spilled += spool.held;
    spool.held = 0;
    return true;
}

// Room for at least one more byte: more memory while the limit allows, else
// the memory moves on to the file.
bool MakeRoom(DumpSpool& spool) {
    if (spool.memorySize < spool.memoryLimit) {
        size_t grown =
            std::min(spool.memoryLimit, std::max(kFirstMemoryBytes, 2 * spool.memorySize));
        std::unique_ptr<char[]> memory(new char[grown]);
        if (spool.held > 0) std::memcpy(memory.get(), spool.memory.get(), spool.held);
        spool.memory = std::move(memory);
        spool.memorySize = grown;
        return true;
    }
    return Spill(spool);
}

bool WriteToSpool(void* to, const char* bytes, size_t count) {
    DumpSpool& spool = *static_cast<DumpSpool*>(to);
    while (count > 0) {
        if (spool.error != 0) return false;
        if (spool.held == spool.memorySize && !MakeRoom(spool)) return false;
        size_t part = std::min(count, spool.memorySize - spool.held);
        std::memcpy(spool.memory.get() + spool.held, bytes, part);
        spool.held += part;
        bytes += part;
        count -= part;
    }
    return true;
}

}  // namespace

DumpSpool MakeDumpSpool(size_t memoryLimit) {
    DumpSpool spool;
    spool.memoryLimit = memoryLimit;
    return spool;
}

void CloseDumpSpool(DumpSpool& spool) {
    if (spool.file >= 0) close(spool.file);
    spool.file = -1;
}

ByteTarget SpoolTarget(DumpSpool& spool) {
    ByteTarget target;
    target.write = WriteToSpool;
    target.to = &spool;
    return target;
}

int CommitSpool(DumpSpool& spool, ByteTarget& out) {
    int error = spool.error;
    if (error == 0 && spool.spilled > 0) {
        // The part in memory is written last; the file is read back in
        // pieces through a buffer of its own.
        std::unique_ptr<char[]> buffer(new char[kFirstMemoryBytes]);
        for (off_t at = 0; at < static_cast<off_t>(spool.spilled);) {
            ssize_t got = pread(spool.file, buffer.get(), kFirstMemoryBytes, at);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                error = got < 0 ? errno : EIO;
                break;
            }
            WriteBytes(out, buffer.get(), static_cast<size_t>(got));
            at += got;
        }
    }
    if (error == 0) WriteBytes(out, spool.memory.get(), spool.held);
    DiscardSpool(spool);
    return error;
}

void DiscardSpool(DumpSpool& spool) {
    if (spool.file >= 0 && spool.spilled > 0 && ftruncate(spool.file, 0) != 0) {
        // A file that cannot be emptied is dropped; the next spill makes another.
        CloseDumpSpool(spool);
    }
    spool.spilled = 0;
    spool.held = 0;
    spool.error = 0;
}
