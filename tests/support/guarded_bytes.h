// A copy of a file's bytes placed against a page that cannot be read, so that
// a read one byte before or after the file faults at once, in every build and
// under Wine, not only under AddressSanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image_bytes.h"

enum class GuardSide {
    kAfter,   // the file's last byte is the last readable byte
    kBefore,  // the file's first byte is the first readable byte
};

class GuardedBytes {
  public:
    GuardedBytes(const std::vector<uint8_t>& bytes, GuardSide side);
    GuardedBytes(const uint8_t* bytes, size_t length, GuardSide side);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // The copy, of exactly the file's length; for an empty file pBase still
    // points at a place whose next byte cannot be read.
    ImageBytes Image() const { return {pBase_, length_}; }

  private:
    void* block_ = nullptr;  // readable pages between two no-access pages
    size_t blockSize_ = 0;
    const uint8_t* pBase_ = nullptr;
    size_t length_ = 0;
};
