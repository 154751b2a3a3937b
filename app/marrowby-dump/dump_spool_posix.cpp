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
    if (spool.error != 0) {
        errno = spool.error;
        return false;
    }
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
// write (a signal, a full pipe or socket), from where that write stopped.
bool WriteOnce(int fd, struct iovec* pieces, int count) {
    while (count > 0) {
        ssize_t done = writev(fd, pieces, count);
        if (done < 0 && errno == EINTR) continue;
        if (done == 0) errno = EIO;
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

// Writes the pieces in order: to a file descriptor in one call, else one by
// one to the target.
void WritePieces(ByteTarget& out, struct iovec* pieces, int count) {
    if (out.failed) return;
    if (out.descriptor >= 0) {
        if (!WriteOnce(out.descriptor, pieces, count)) SetWriteFailed(out, errno);
        return;
    }
    for (int i = 0; i < count; ++i)
        WriteBytes(out, static_cast<const char*>(pieces[i].iov_base), pieces[i].iov_len);
}

// The whole dump in one write, for an output that keeps writes whole.
//
// Only one write call keeps a record whole in an output file that other
// processes write too. Opened with O_APPEND (`>>`), each write goes to the
// end whole, under the file's lock; opened once by a shell for several
// processes (`xargs -P 4 ... > all.jsonl`), they share one file position,
// which each write call takes and moves under the position's lock. Between
// two calls another process may write. Copying the temporary file inside the
// kernel is no way out: copy_file_range and sendfile take no position lock,
// refuse an O_APPEND output and copy in pieces; reserving room with lseek and
// filling it with pwrite does nothing under O_APPEND, and leaves a hole
// should the process end early. So the temporary file is mapped, not copied,
// and written with what memory holds by one writev: the mapped pages belong
// to the page cache (the process's own memory stays at `memoryLimit`), and
// they count in the resident size only for as long as that one write runs.
int CommitWhole(DumpSpool& spool, ByteTarget& out) {
    void* spilled =
        mmap(nullptr, spool.spilled, PROT_READ, MAP_SHARED | MAP_POPULATE, spool.file, 0);
    if (spilled == MAP_FAILED) return errno;
    struct iovec pieces[2] = {{spilled, spool.spilled}, {spool.memory.get(), spool.held}};
    WritePieces(out, pieces, 2);
    munmap(spilled, spool.spilled);
    return 0;
}

// Reads `count` bytes of the temporary file from `at`; false on a read error.
bool ReadAllAt(int fd, char* bytes, size_t count, size_t at) {
    while (count > 0) {
        ssize_t got = pread(fd, bytes, count, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) errno = EIO;  // the file is shorter than what was written to it
        if (got <= 0) return false;
        bytes += got;
        at += static_cast<size_t>(got);
        count -= static_cast<size_t>(got);
    }
    return true;
}

// How much of the temporary file is read back at a time for an output in
// pieces: a pipe's whole buffer.
constexpr size_t kPieceBytes = size_t{1} << 16;

// The dump in pieces of kPieceBytes, read back from the temporary file; the
// last goes out with what memory holds, in one call.
int CommitInPieces(DumpSpool& spool, ByteTarget& out) {
    if (spool.piece == nullptr) spool.piece.reset(new char[kPieceBytes]);
    for (size_t at = 0; at < spool.spilled && !out.failed;) {
        size_t count = std::min(kPieceBytes, spool.spilled - at);
        if (!ReadAllAt(spool.file, spool.piece.get(), count, at)) return errno;
        at += count;
        struct iovec pieces[2] = {{spool.piece.get(), count}, {spool.memory.get(), spool.held}};
        WritePieces(out, pieces, at < spool.spilled ? 1 : 2);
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
    if (error == 0 && spool.spilled == 0) {
        struct iovec held = {spool.memory.get(), spool.held};
        WritePieces(out, &held, spool.held > 0 ? 1 : 0);
    } else if (error == 0) {
        error = out.descriptor >= 0 && out.keepsWritesWhole ? CommitWhole(spool, out)
                                                            : CommitInPieces(spool, out);
    }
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
