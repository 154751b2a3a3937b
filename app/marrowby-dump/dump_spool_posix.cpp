#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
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

// Writes the `count` pieces to `fd` in one call, looping only on a partial
// write: a regular file that several processes share then takes each dump
// whole, never between another process's pieces.
bool WriteOnce(int fd, struct iovec* pieces, int count) {
    while (count > 0) {
        ssize_t done = writev(fd, pieces, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        for (; count > 0 && static_cast<size_t>(done) >= pieces->iov_len; ++pieces, --count)
            done -= static_cast<ssize_t>(pieces->iov_len);
        if (count > 0) {
            pieces->iov_base = static_cast<char*>(pieces->iov_base) + done;
            pieces->iov_len -= static_cast<size_t>(done);
        }
    }
    return true;
}

// Hands the whole dump to `out`: the temporary file's part mapped, not
// copied, and then memory's part, together in one write where the target is
// a file descriptor; else piece by piece.
int CommitWhole(DumpSpool& spool, ByteTarget& out) {
    void* spilled = nullptr;
    if (spool.spilled > 0) {
        spilled = mmap(nullptr, spool.spilled, PROT_READ, MAP_SHARED | MAP_POPULATE, spool.file, 0);
        if (spilled == MAP_FAILED) return errno;
    }
    if (out.descriptor >= 0) {
        struct iovec pieces[2] = {{spilled, spool.spilled}, {spool.memory.get(), spool.held}};
        int first = spool.spilled > 0 ? 0 : 1;
        if (!out.failed && !WriteOnce(out.descriptor, pieces + first, 2 - first)) FailTarget(out);
    } else {
        WriteBytes(out, static_cast<const char*>(spilled), spool.spilled);
        WriteBytes(out, spool.memory.get(), spool.held);
    }
    if (spilled != nullptr) munmap(spilled, spool.spilled);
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
    if (error == 0 && spool.spilled + spool.held > 0) error = CommitWhole(spool, out);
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
