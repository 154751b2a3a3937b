#include "standard_stream_win32.h"

#include <algorithm>

namespace {

// WriteConsoleW takes at most this many units at a time on older Windows,
// whose consoles share one small buffer with the program.
constexpr size_t kConsoleUnitsPerCall = 8192;

bool WriteUnits(HANDLE console, const std::u16string& units) {
    size_t at = 0;
    while (at < units.size()) {
        size_t count = std::min(kConsoleUnitsPerCall, units.size() - at);
        // A surrogate pair goes out in one call.
        if (at + count < units.size() && units[at + count - 1] >= 0xD800 &&
            units[at + count - 1] <= 0xDBFF)
            --count;
        DWORD written = 0;
        if (!WriteConsoleW(console, units.data() + at, static_cast<DWORD>(count), &written,
                           nullptr) ||
            written == 0)
            return false;
        at += written;
    }
    return true;
}

bool WriteToConsole(void* to, const char* bytes, size_t count) {
    StandardStream& stream = *static_cast<StandardStream*>(to);
    stream.units.clear();
    DecodeUtf8Piece(stream.pieces, bytes, count, &stream.units);
    return WriteUnits(stream.handle, stream.units);
}

// One WriteFile for the whole piece, more only when one writes a part.
bool WriteToFile(void* to, const char* bytes, size_t count) {
    HANDLE handle = static_cast<StandardStream*>(to)->handle;
    while (count > 0) {
        DWORD piece = static_cast<DWORD>(std::min<size_t>(count, 0x7FFFFFFF));
        DWORD written = 0;
        if (!WriteFile(handle, bytes, piece, &written, nullptr) || written == 0) return false;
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
}

ByteTarget StandardStreamTarget(StandardStream& stream) {
    ByteTarget target;
    target.write = stream.console ? WriteToConsole : WriteToFile;
    target.to = &stream;
    return target;
}

bool FinishStandardStream(StandardStream& stream) {
    if (!stream.console) return true;
    stream.units.clear();
    FinishUtf8Pieces(stream.pieces, &stream.units);
    return WriteUnits(stream.handle, stream.units);
}
