// Why a file could not be loaded, for the message after "载入文件失败!".
// OpenMappedImage only says that it failed; the dump asks the system again
// about the path.
#pragma once

#include "failure_reason.h"
#include "image/mapped_image.h"

// The reason a file named `path` cannot be loaded: the system's error, one
// of the dump's own (an empty file, one that is not regular), or none when
// the system sees nothing wrong with it (the file was there and readable a
// moment ago).
FailureReason LoadFailureReason(const PathChar* path);

#ifndef _WIN32
// A file that cannot be mapped but can be read from start to end, as a pipe,
// a FIFO (also one of process substitution, /dev/fd/N) or a device: opened
// for reading (a FIFO waits for its writer, as cat would, so that the writer
// never hangs). -1 for a regular file or a folder, and when it cannot be
// opened (LoadFailureReason then says why).
int OpenStreamFile(const char* path);
#endif
