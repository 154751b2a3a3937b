#include <errno.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "dump_spool.h"

namespace {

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

bool EnsureFile(DumpSpool& spool) {
    if (spool.file < 0) {
        spool.file = OpenUnnamedFile();
        if (spool.file < 0) {
            spool.error = errno;
            return false;
        }
    }
    return true;
}

// Moves what memory holds to the end of the temporary file.
bool Spill(DumpSpool& spool) {
    if (!EnsureFile(spool)) return false;
    if (!WriteAllAt(spool.file, spool.memory.get(), spool.held, spool.spilled)) {
        spool.error = errno != 0 ? errno : EIO;
        return false;
    }
    spool.spilled += spool.held;
    spool.held = 0;
    return true;
}

bool WriteToSpool(void* to, const char* bytes, size_t count) {
    DumpSpool& spool = *static_cast<DumpSpool*>(to);
    if (spool.error != 0) return false;
    if (spool.memory == nullptr) spool.memory.reset(new char[spool.memoryLimit]);
    if (count > spool.memoryLimit - spool.held) {
        // What memory holds goes first; a piece as large as the memory then
        // follows it straight to the file, without a copy.
        if (spool.held > 0 && !Spill(spool)) return false;
        if (count >= spool.memoryLimit) {
            if (!EnsureFile(spool)) return false;
            if (!WriteAllAt(spool.file, bytes, count, spool.spilled)) {
                spool.error = errno != 0 ? errno : EIO;
                return false;
            }
            spool.spilled += count;
            return true;
        }
    }
    std::memcpy(spool.memory.get() + spool.held, bytes, count);
    spool.held += count;
    return true;
}

// Hands the first `count` bytes of the temporary file to `out`: by the
// kernel alone where the target is a file descriptor, else through memory.
int CopySpilled(DumpSpool& spool, size_t count, ByteTarget& out) {
    off_t at = 0;
    if (out.descriptor >= 0 && !out.failed) {
        while (static_cast<size_t>(at) < count) {
            ssize_t sent =
                sendfile(out.descriptor, spool.file, &at, count - static_cast<size_t>(at));
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) break;
        }
        if (static_cast<size_t>(at) == count) return 0;
        if (at > 0) {  // a part went out: what follows must not be written again
            out.failed = true;
            return 0;
        }
    }
    std::unique_ptr<char[]> buffer(new char[spool.memoryLimit]);
    while (static_cast<size_t>(at) < count) {
        ssize_t got = pread(spool.file, buffer.get(), spool.memoryLimit, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got < 0 ? errno : EIO;
        WriteBytes(out, buffer.get(), static_cast<size_t>(got));
        at += got;
    }
    return 0;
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
    // The part in the file comes first, the part in memory last.
    if (error == 0 && spool.spilled > 0) error = CopySpilled(spool, spool.spilled, out);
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
