#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "load_failure.h"

// The C library's own words (the program never sets LC_MESSAGES, so they
// are its English ones) for what stat and open report; the checks are those
// that OpenMappedImage makes, in its order.
std::string LoadFailureReason(const PathChar* path) {
    struct stat info;
    if (stat(path, &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return kReasonFolder;
    if (!S_ISREG(info.st_mode)) return kReasonNotRegular;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    if (info.st_size == 0) return kReasonEmpty;
    return "";
}
