#include <windows.h>

#include "load_failure.h"

// Asked in the order OpenMappedImage meets the problems: a folder first,
// since opening one fails with "access denied", which would mislead.
FailureReason LoadFailureReason(const PathChar* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        // Devices (NUL, CON) have no attributes: opening tells more.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
            error != ERROR_INVALID_NAME)
            return SystemFailure(error);
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return OwnFailure(Message::kReasonFolder);
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return SystemFailure(GetLastError());
    DWORD type = GetFileType(file);
    LARGE_INTEGER size{};
    bool sized = GetFileSizeEx(file, &size) != 0;
    CloseHandle(file);
    if (type != FILE_TYPE_DISK) return OwnFailure(Message::kReasonNotRegular);
    if (sized && size.QuadPart == 0) return OwnFailure(Message::kReasonEmpty);
    return {};
}
