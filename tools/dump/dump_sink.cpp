#include "dump_sink.h"

#include <cstring>
#include <ostream>

namespace {

constexpr size_t kBufferSize = 1 << 17;

// Appends the text, in quotes for JSON, when every unit is plain; else
// leaves the buffer as it was. A text too long for the buffer is left to the
// caller's general path.
template <bool kJson>
bool AppendPlain(OutputSink& sink, const std::u16string& text) {
    constexpr size_t kQuotes = kJson ? 2 : 0;
    size_t length = text.size() + kQuotes;
    if (length > sink.buffer.size()) return false;
    if (length > sink.buffer.size() - sink.used) FlushSink(sink);
    char* out = sink.buffer.data() + sink.used + kQuotes / 2;
    // One pass that copies and notes any unit that is not plain, without a
    // branch per unit.
    bool plain = true;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        plain &= c >= 0x20 && c <= 0x7E && (!kJson || (c != u'"' && c != u'\\'));
        out[i] = static_cast<char>(c);
    }
    if (!plain) return false;
    if (kJson) {
        out[-1] = '"';
        out[text.size()] = '"';
    }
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
    return AppendPlain<false>(sink, text);
}

bool EmitPlainJsonString(OutputSink& sink, const std::u16string& text) {
    return AppendPlain<true>(sink, text);
}
