// Output gathered in memory and handed to its stream in large pieces, so that
// a dump of a hundred thousand rows costs a few writes, not one per line.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

struct OutputSink {
    std::ostream* target = nullptr;
    std::string pending;
};

OutputSink MakeOutputSink(std::ostream& target);

// Appends `text`; hands what has gathered to the stream once it is large.
void Emit(OutputSink& sink, std::string_view text);
void Emit(OutputSink& sink, char c);

// Hands everything gathered to the stream.
void FlushSink(OutputSink& sink);
