// The bytes of one file and the only ways the program reads them. Every read
// is checked against the file's length: nothing is ever read outside the file,
// whatever counts, offsets or RVAs the bytes themselves hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ImageBytes {
    const uint8_t* pBase = nullptr;  // the file's first byte, or null
    size_t length = 0;               // the file's length in bytes
};

// Offset of `at` from the file's first byte, or false when `at` is not a
// place inside the file (the byte just past the end is not inside).
inline bool OffsetInImage(const ImageBytes& image, const uint8_t* at, size_t* offset) {
    if (image.pBase == nullptr || at == nullptr) return false;
    uintptr_t base = reinterpret_cast<uintptr_t>(image.pBase);
    uintptr_t place = reinterpret_cast<uintptr_t>(at);
    if (place < base || place - base >= image.length) return false;
    *offset = static_cast<size_t>(place - base);
    return true;
}

// The address `offset` bytes past `at`, when `count` bytes from there lie
// wholly inside the file; otherwise null. A count of 0 still asks for a place
// inside the file.
inline const uint8_t* PlaceAt(const ImageBytes& image, const uint8_t* at, uint64_t offset,
                              uint64_t count) {
    size_t start = 0;
    if (!OffsetInImage(image, at, &start)) return nullptr;
    uint64_t left = image.length - start;
    if (offset >= left || count > left - offset) return nullptr;
    return image.pBase + start + offset;
}

// The place at file offset `offset` holding `count` bytes, or null.
inline const uint8_t* PlaceAtFileOffset(const ImageBytes& image, uint64_t offset, uint64_t count) {
    if (image.pBase == nullptr || offset >= image.length || count > image.length - offset)
        return nullptr;
    return image.pBase + offset;
}

// How many whole entries of `entrySize` bytes lie in the file from `at` on;
// 0 when `at` is not a place inside the file. A table read entry by entry
// bounds its count from the file by this before it trusts the count.
inline uint64_t EntriesInFile(const ImageBytes& image, const uint8_t* at, uint64_t entrySize) {
    size_t start = 0;
    if (!OffsetInImage(image, at, &start)) return 0;
    return (image.length - start) / entrySize;
}

inline bool ReadU16At(const ImageBytes& image, const uint8_t* at, uint64_t offset,
                      uint16_t* value) {
    const uint8_t* p = PlaceAt(image, at, offset, 2);
    if (p == nullptr) return false;
    *value = static_cast<uint16_t>(p[0] | (p[1] << 8));
    return true;
}

inline bool ReadU32At(const ImageBytes& image, const uint8_t* at, uint64_t offset,
                      uint32_t* value) {
    const uint8_t* p = PlaceAt(image, at, offset, 4);
    if (p == nullptr) return false;
    *value = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
             (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return true;
}

// A byte string read in place: its bytes, without the terminator.
struct ByteString {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
};

// The zero-terminated string at `at`, up to its zero byte, the end of the
// file, or `maxBytes`, whichever comes first. False when `at` is
// not a place inside the file.
inline bool ReadByteString(const ImageBytes& image, const uint8_t* at, size_t maxBytes,
                           ByteString* out) {
    size_t start = 0;
    if (!OffsetInImage(image, at, &start)) return false;
    size_t limit = image.length - start;
    if (limit > maxBytes) limit = maxBytes;
    const void* zero = std::memchr(at, 0, limit);
    out->bytes = at;
    out->count = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - at) : limit;
    return true;
}
