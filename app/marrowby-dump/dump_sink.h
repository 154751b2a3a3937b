// Output gathered in a fixed buffer and handed to its target in large pieces,
// so that a dump of a hundred thousand rows costs a few writes, not one per
// line, and appending a text costs no allocation.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "byte_target.h"

struct OutputSink {
    ByteTarget* target = nullptr;
    // Not cleared beforehand: the pages of the buffer a short dump never
    // reaches are never touched.
    std::unique_ptr<char[]> buffer;
    size_t size = 0;
    size_t used = 0;
};

OutputSink MakeOutputSink(ByteTarget& target);

// Hands everything gathered to the target.
void FlushSink(OutputSink& sink);

void Emit(OutputSink& sink, std::string_view text);

inline void Emit(OutputSink& sink, char c) {
    if (sink.used == sink.size) FlushSink(sink);
    sink.buffer[sink.used++] = c;
}

// Most texts are printable ASCII (every hex text, most names) and need no
// conversion. EmitPlainAscii appends such a text (each unit in U+0020 to
// U+007E) and returns true; EmitPlainJsonString appends it in quotes when it
// also holds no '"' or '\\', so that it is its own JSON string body. Both
// append nothing and return false for any other text.
bool EmitPlainAscii(OutputSink& sink, const std::u16string& text);
bool EmitPlainJsonString(OutputSink& sink, const std::u16string& text);
