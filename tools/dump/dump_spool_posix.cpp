#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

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

// The memory is not touched before it is used: pages the dumps never reach
// are never made resident.
DumpSpool::DumpSpool(size_t memoryBytes)
    : memory_(new char[memoryBytes]), memoryBytes_(memoryBytes) {
    setp(memory_, memory_ + memoryBytes_);
}

DumpSpool::~DumpSpool() {
    if (file_ >= 0) close(file_);
    delete[] memory_;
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
    setp(memory_, memory_ + memoryBytes_);
    return true;
}

DumpSpool::int_type DumpSpool::overflow(int_type c) {
    if (!Spill()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize DumpSpool::xsputn(const char* text, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        if (pptr() == epptr() && !Spill()) break;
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
        char buffer[1 << 16];
        for (off_t at = 0; at < static_cast<off_t>(spool.spilled);) {
            ssize_t got = pread(spool.file_, buffer, sizeof buffer, at);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                error = got < 0 ? errno : EIO;
                break;
            }
            out.write(buffer, got);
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
    spool.setp(spool.memory_, spool.memory_ + spool.memoryBytes_);
}
