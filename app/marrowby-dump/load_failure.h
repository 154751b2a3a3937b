// Why a file could not be loaded, for the message after "载入文件失败!".
// OpenMappedImage only says that it failed; the dump asks the system again
// about the path, in words that are the same on every platform.
#pragma once

#include <string>

#include "image/mapped_image.h"

// The reasons that are not an error of the system's own.
inline const char kReasonNoSuchFile[] = "No such file or directory";
inline const char kReasonFolder[] = "Is a directory";
inline const char kReasonPermission[] = "Permission denied";
inline const char kReasonNotRegular[] = "not a regular file";
inline const char kReasonEmpty[] = "empty file";

// The reason a file named `path` cannot be loaded, or "" when the system
// sees nothing wrong with it (the file was there and readable a moment ago).
std::string LoadFailureReason(const PathChar* path);
