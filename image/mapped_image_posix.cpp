#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/mapped_image.h"

namespace {

// Reads the whole file into `buffer`; false on any short or failed read.
bool ReadWhole(int fd, uint8_t* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t got = read(fd, buffer + done, length - done);
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

// The file is copied into a private buffer that is then made read-only: a file
// that another process changes or truncates later can neither fault the
// program nor change what it shows.
int OpenMappedImage(const PathChar* path, MappedImage* image) {
    *image = MappedImage{};
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        close(fd);
        return 0;
    }
    size_t length = static_cast<size_t>(info.st_size);
    void* buffer =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (buffer == MAP_FAILED) {
        close(fd);
        return 0;
    }
    bool complete = ReadWhole(fd, static_cast<uint8_t*>(buffer), length);
    close(fd);
    if (!complete || mprotect(buffer, length, PROT_READ) != 0) {
        munmap(buffer, length);
        return 0;
    }
    image->pBase = static_cast<const uint8_t*>(buffer);
    image->length = length;
    return 1;
}

void CloseMappedImage(MappedImage* image) {
    if (image->pBase != nullptr) munmap(const_cast<uint8_t*>(image->pBase), image->length);
    *image = MappedImage{};
}
