/*
 * Asks the system about a path again to explain a failed load, and opens files that can only be
 * read as streams.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "load_failure.h"

// The checks are those that OpenMappedImage makes, in its order.
FailureReason LoadFailureReason(const PathChar* path) {
    struct stat info;
    if (stat(path, &info) != 0) return SystemFailure(static_cast<uint32_t>(errno));
    // Opening a folder only for reading can succeed, so it is named here.
    if (S_ISDIR(info.st_mode)) return SystemFailure(EISDIR);
    // O_NONBLOCK keeps a FIFO without a writer from blocking this check.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return SystemFailure(static_cast<uint32_t>(errno));
    close(fd);
    if (!S_ISREG(info.st_mode)) return OwnFailure(Message::kReasonNotRegular);
    if (info.st_size == 0) return OwnFailure(Message::kReasonEmpty);
    return {};
}

int OpenStreamFile(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return -1;
    return open(path, O_RDONLY | O_CLOEXEC);
}
