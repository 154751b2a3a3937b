#include "standard_stream_win32.h"

#include <algorithm>
#include <cerrno>

namespace {

// Why the last write failed, as the errno value that says the same
// (ByteTarget::error): a full disk and a closed pipe are told apart.
bool FailWithLastError() {
    switch (GetLastError()) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            errno = ENOSPC;
            break;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            errno = EPIPE;
            break;
        default:
            errno = EIO;
    }
    return false;
}

bool WriteConsoleUnits(void* console, const char16_t* units, size_t count, size_t* written) {
    DWORD took = 0;
    if (!WriteConsoleW(static_cast<HANDLE>(console), reinterpret_cast<const wchar_t*>(units),
                       static_cast<DWORD>(count), &took, nullptr))
        return FailWithLastError();
    *written = took;
    return true;
}

// One WriteFile for the whole piece, more only when one writes a part.
bool WriteToFile(void* to, const char* bytes, size_t count) {
    HANDLE handle = static_cast<StandardStream*>(to)->handle;
    while (count > 0) {
        DWORD piece = static_cast<DWORD>(std::min<size_t>(count, 0x7FFFFFFF));
        DWORD written = 0;
        if (!WriteFile(handle, bytes, piece, &written, nullptr)) return FailWithLastError();
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

}  // namespace

void OpenStandardStream(DWORD which, StandardStream* stream) {
    stream->handle = GetStdHandle(which);
    DWORD mode = 0;
    stream->console = GetConsoleMode(stream->handle, &mode) != 0;
    stream->text.writer = {WriteConsoleUnits, stream->handle};
}

ByteTarget StandardStreamTarget(StandardStream& stream) {
    if (stream.console) return ConsoleTextTarget(stream.text);
    ByteTarget target;
    target.write = WriteToFile;
    target.to = &stream;
    // A file on disk, which other processes may be writing too; a pipe
    // keeps nothing whole.
    target.keepsWritesWhole = GetFileType(stream.handle) == FILE_TYPE_DISK;
    return target;
}

bool FinishStandardStream(StandardStream& stream) {
    return !stream.console || FinishConsoleText(stream.text);
}
