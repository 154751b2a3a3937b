#include "console_text.h"

#include <algorithm>
#include <cerrno>

namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// Every unit of `units`, in calls of at most kConsoleUnitsPerCall; a call
// that the console takes only part of is continued where it stopped.
bool WriteUnits(const ConsoleWriter& writer, const std::u16string& units) {
    size_t at = 0;
    while (at < units.size()) {
        size_t count = std::min(kConsoleUnitsPerCall, units.size() - at);
        // A surrogate pair goes out in one call.
        if (at + count < units.size() && IsHighSurrogate(units[at + count - 1])) --count;
        size_t written = 0;
        if (!writer.write(writer.console, units.data() + at, count, &written)) return false;
        if (written == 0 || written > count) {
            errno = EIO;
            return false;
        }
        at += written;
    }
    return true;
}

bool WriteToConsole(void* to, const char* bytes, size_t count) {
    ConsoleText& text = *static_cast<ConsoleText*>(to);
    text.units.clear();
    DecodeUtf8Piece(text.pieces, bytes, count, &text.units);
    return WriteUnits(text.writer, text.units);
}

}  // namespace

ByteTarget ConsoleTextTarget(ConsoleText& text) {
    ByteTarget target;
    target.write = WriteToConsole;
    target.to = &text;
    return target;
}

bool FinishConsoleText(ConsoleText& text) {
    text.units.clear();
    FinishUtf8Pieces(text.pieces, &text.units);
    return WriteUnits(text.writer, text.units);
}
