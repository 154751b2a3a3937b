// An input whose length is known only at its end (standard input, a pipe, a
// FIFO, a device), read whole into memory so that it can be dumped as a
// mapped file is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "byte_target.h"

struct WholeInput {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    bool tooLong = false;  // more than the limit came: nothing is kept
};

// Reads `source` to its end into `input`, in pieces that double in size and
// are joined once at the end (a short input, in one piece, is never copied),
// so that memory stays near the input's own length and an endless input
// costs at most `limit` bytes before it is given up. False on a read error,
// left for LastSystemError.
bool ReadWholeInput(const ByteSource& source, size_t limit, WholeInput* input);
