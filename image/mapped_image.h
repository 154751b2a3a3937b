// The one file the program shows: opened for reading, mapped whole and
// read-only, with its length kept beside the address of its first byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/image_bytes.h"

#ifdef _WIN32
using PathChar = wchar_t;
#else
using PathChar = char;
#endif

// Either empty (every field null or 0) or loaded. On POSIX the file is read
// into a private read-only buffer and closed at once, so hFile and hMapping
// stay null there and pBase alone tells a loaded record.
struct MappedImage {
    void* hFile = nullptr;
    void* hMapping = nullptr;
    const uint8_t* pBase = nullptr;
    size_t length = 0;
};

// Opens `path` read-only (others may only read it meanwhile) and maps all of
// it. 1 on success; 0 with an empty record for a missing, unreadable or empty
// file. Does not release what `image` held: call CloseMappedImage first.
int OpenMappedImage(const PathChar* path, MappedImage* image);

// Releases the view, the mapping and the file, in that order, and empties the
// record. Does nothing for an empty record.
void CloseMappedImage(MappedImage* image);

inline ImageBytes ImageOf(const MappedImage& image) {
    return {image.pBase, image.length};
}
