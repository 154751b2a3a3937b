#include "dump_sink.h"

#include <ostream>

namespace {

constexpr size_t kFlushSize = 1 << 16;

void FlushIfLarge(OutputSink& sink) {
    if (sink.pending.size() >= kFlushSize) FlushSink(sink);
}

}  // namespace

OutputSink MakeOutputSink(std::ostream& target) {
    OutputSink sink;
    sink.target = &target;
    sink.pending.reserve(2 * kFlushSize);
    return sink;
}

void Emit(OutputSink& sink, std::string_view text) {
    sink.pending.append(text);
    FlushIfLarge(sink);
}

void Emit(OutputSink& sink, char c) {
    sink.pending.push_back(c);
    FlushIfLarge(sink);
}

void FlushSink(OutputSink& sink) {
    sink.target->write(sink.pending.data(), static_cast<std::streamsize>(sink.pending.size()));
    sink.pending.clear();
}
