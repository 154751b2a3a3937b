#include <windows.h>

#include "load_failure.h"

namespace {

// The same words as the C library of Linux says them, so that both builds
// of the dump give one message; other errors are left without a reason.
std::string ReasonOfError(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return kReasonNoSuchFile;
        case ERROR_ACCESS_DENIED:
            return kReasonPermission;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return "in use by another process";
        default:
            return "";
    }
}

}  // namespace

// Asked in the order OpenMappedImage meets the problems: a folder first,
// since opening one fails with "access denied", which would mislead.
std::string LoadFailureReason(const PathChar* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        // Devices (NUL, CON) have no attributes: opening tells more.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
            error != ERROR_INVALID_NAME)
            return ReasonOfError(error);
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return kReasonFolder;
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ReasonOfError(GetLastError());
    DWORD type = GetFileType(file);
    LARGE_INTEGER size{};
    bool sized = GetFileSizeEx(file, &size) != 0;
    CloseHandle(file);
    if (type != FILE_TYPE_DISK) return kReasonNotRegular;
    if (sized && size.QuadPart == 0) return kReasonEmpty;
    return "";
}
