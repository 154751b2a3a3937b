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

}  // namespace

// Memory grows as a dump needs it, from a size the heap serves without a
// mapping of its own: most dumps are a few kilobytes.
constexpr size_t kFirstMemoryBytes = size_t{1} << 15;

DumpSpool::DumpSpool(size_t memoryBytes) : memoryBytes_(memoryBytes) {}

DumpSpool::~DumpSpool() {
    if (file_ >= 0) close(file_);
}

// More memory while the limit allows, else the memory moves on to the file.
bool DumpSpool::MakeRoom() {
    size_t held = static_cast<size_t>(pptr() - pbase());
    if (held < memoryBytes_) {
        size_t grown = std::min(memoryBytes_, std::max(kFirstMemoryBytes, 2 * held));
        std::unique_ptr<char[]> memory(new char[grown]);
        if (held > 0) std::memcpy(memory.get(), pbase(), held);
        memory_ = std::move(memory);
        setp(memory_.get(), memory_.get() + grown);
        pbump(static_cast<int>(held));
        return true;
    }
    return Spill();
}

// Moves what memory holds to the end of the temporary file.
bool DumpSpool::Spill() {
    if (error != 0) return false;
    if (file_ < 0) {
        file_ = OpenUnnamedFile();
        if (file_ < 0) {
            error = errno;
            return false;
        }
    }
    size_t held = static_cast<size_t>(pptr() - pbase());
    if (!WriteAllAt(file_, pbase(), held, spilled)) {
        error = errno != 0 ? errno : EIO;
        return false;
    }
    spilled += held;
    setp(pbase(), epptr());
    return true;
}

DumpSpool::int_type DumpSpool::overflow(int_type c) {
    if (!MakeRoom()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize DumpSpool::xsputn(const char* text, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        if (pptr() == epptr() && !MakeRoom()) break;
        size_t room = static_cast<size_t>(epptr() - pptr());
        size_t part = std::min(room, static_cast<size_t>(count - done));
        std::memcpy(pptr(), text + done, part);
        pbump(static_cast<int>(part));
        done += static_cast<std::streamsize>(part);
    }
    return done;
}

int CommitSpool(DumpSpool& spool, std::ostream& out) {
    int error = spool.error;
    if (error == 0 && spool.spilled > 0) {
        // The part in memory is written last; the file is read back in
        // pieces through a buffer of its own.
        std::unique_ptr<char[]> buffer(new char[kFirstMemoryBytes]);
        for (off_t at = 0; at < static_cast<off_t>(spool.spilled);) {
            ssize_t got = pread(spool.file_, buffer.get(), kFirstMemoryBytes, at);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                error = got < 0 ? errno : EIO;
                break;
            }
            out.write(buffer.get(), got);
            at += got;
        }
    }
    if (error == 0) out.write(spool.pbase(), spool.pptr() - spool.pbase());
    DiscardSpool(spool);
    return error;
}

void DiscardSpool(DumpSpool& spool) {
    if (spool.file_ >= 0 && spool.spilled > 0 && ftruncate(spool.file_, 0) != 0) {
        // A file that cannot be emptied is dropped; the next spill makes another.
        close(spool.file_);
        spool.file_ = -1;
    }
    spool.spilled = 0;
    spool.error = 0;
    spool.setp(spool.pbase(), spool.epptr());
}
