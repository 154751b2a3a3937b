#include "dump_sink.h"

#include <cstring>
#include <ostream>

namespace {

constexpr size_t kBufferSize = 1 << 17;

// Appends the text, in quotes for JSON, when every unit is plain; else
// leaves the buffer as it was. A text too long for the buffer is left to the
// caller's general path.
bool AppendPlain(OutputSink& sink, const std::u16string& text, bool json) {
    size_t length = text.size() + (json ? 2 : 0);
    if (length > sink.buffer.size()) return false;
    if (length > sink.buffer.size() - sink.used) FlushSink(sink);
    char* out = sink.buffer.data() + sink.used;
    if (json) *out++ = '"';
    for (char16_t c : text) {
        if (c < 0x20 || c > 0x7E || (json && (c == u'"' || c == u'\\'))) return false;
        *out++ = static_cast<char>(c);
    }
    if (json) *out = '"';
    sink.used += length;
    return true;
}

}  // namespace

OutputSink MakeOutputSink(std::ostream& target) {
    OutputSink sink;
    sink.target = &target;
    sink.buffer.resize(kBufferSize);
    return sink;
}

void FlushSink(OutputSink& sink) {
    sink.target->write(sink.buffer.data(), static_cast<std::streamsize>(sink.used));
    sink.used = 0;
}

void Emit(OutputSink& sink, std::string_view text) {
    if (text.size() > sink.buffer.size() - sink.used) FlushSink(sink);
    if (text.size() > sink.buffer.size()) {
        sink.target->write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
    }
    std::memcpy(sink.buffer.data() + sink.used, text.data(), text.size());
    sink.used += text.size();
}

bool EmitPlainAscii(OutputSink& sink, const std::u16string& text) {
    return AppendPlain(sink, text, false);
}

bool EmitPlainJsonString(OutputSink& sink, const std::u16string& text) {
    return AppendPlain(sink, text, true);
}
