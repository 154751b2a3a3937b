// The bytes of one file and the only ways the program reads them. Every read
// is checked against the file's length: nothing is ever read outside the file,
// whatever counts, offsets or RVAs the bytes themselves hold.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Records are copied byte for byte out of the file, whose numbers are
// little-endian: the host must lay numbers out the same way.
static_assert(std::endian::native == std::endian::little,
              "the file's records are read by copying their bytes");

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

// The `count` bytes at `at`, when they lie wholly in the file, as bytes of
// their own whose reads stop at their end: a list found once, then read entry
// by entry. Empty otherwise.
inline ImageBytes BytesAt(const ImageBytes& image, const uint8_t* at, uint64_t count) {
    const uint8_t* place = PlaceAt(image, at, 0, count);
    if (place == nullptr) return {};
    return {place, static_cast<size_t>(count)};
}

// How many whole entries of `entrySize` bytes lie in the file from `at` on;
// 0 when `at` is not a place inside the file. A table read entry by entry
// bounds its count from the file by this before it trusts the count.
inline uint64_t EntriesInFile(const ImageBytes& image, const uint8_t* at, uint64_t entrySize) {
    size_t start = 0;
    if (!OffsetInImage(image, at, &start)) return 0;
    return (image.length - start) / entrySize;
}

// A copy of the record of type T (a plain record of image/pe_format.h or a
// fixed-width number) that lies `offset` bytes past `at`, when all its bytes
// lie in the file. Otherwise false, and `*record` is left as it was. Marked
// inline, as ReadU32At was, so that GCC inlines it into the rows' inner loops.
template <typename T>
inline bool ReadRecord(const ImageBytes& image, const uint8_t* at, uint64_t offset, T* record) {
    static_assert(std::is_trivially_copyable_v<T>);
    const uint8_t* p = PlaceAt(image, at, offset, sizeof(T));
    if (p == nullptr) return false;
    std::memcpy(record, p, sizeof(T));
    return true;
}

// Entry `index` of a table of T records that starts at `table`, when the whole
// entry lies in the file.
template <typename T>
inline bool ReadEntry(const ImageBytes& image, const uint8_t* table, uint64_t index, T* entry) {
    if (index > UINT64_MAX / sizeof(T)) return false;
    return ReadRecord(image, table, sizeof(T) * index, entry);
}

inline bool ReadU16At(const ImageBytes& image, const uint8_t* at, uint64_t offset,
                      uint16_t* value) {
    return ReadRecord(image, at, offset, value);
}

inline bool ReadU32At(const ImageBytes& image, const uint8_t* at, uint64_t offset,
                      uint32_t* value) {
    return ReadRecord(image, at, offset, value);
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
