// --jsonl: one JSON object per file on one line (JSON Lines), each ending in
// a "status" member, so that a script reading a folder's dumps meets every
// file, also those that failed.
#pragma once

#include <string>

#include "byte_target.h"

// Passes the multi-line JSON of one dump on as one line, and holds back its
// last byte (the closing brace) so that EndJsonLine can add the status.
// A newline in that JSON is always layout: the strings escape theirs.
struct JsonLineFilter {
    ByteTarget* out = nullptr;
    std::string line;  // reused: what one write leaves after its newlines
    char held = 0;     // the last byte written so far, not yet passed on
};

// A target that writes to filter.out through the filter.
ByteTarget JsonLineTarget(JsonLineFilter& filter);

// Ends the line: the held brace becomes `,"status":N}` and a newline.
void EndJsonLine(JsonLineFilter& filter, int status);

// A file without a dump: {"file":...,"error":...,"reason":...,"status":N}
// and a newline, "reason" only when not empty. Texts in UTF-8; bytes of a
// path that are not UTF-8 become U+FFFD, as in the dumps.
std::string JsonFailureLine(const std::string& file, const std::string& error,
                            const std::string& reason, int status);
