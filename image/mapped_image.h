// The one file the program shows: opened for reading, mapped whole and
// read-only, with its length kept beside the address of its first byte.
// Pages are read from the file as they are first touched.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/image_bytes.h"

#ifdef _WIN32
using PathChar = wchar_t;
#else
using PathChar = char;
#endif

// Either empty (every field null or 0) or loaded. On POSIX the image keeps
// its file open out of sight, so hFile and hMapping stay null there and pBase
// alone tells a loaded record.
struct MappedImage {
    void* hFile = nullptr;
    void* hMapping = nullptr;
    const uint8_t* pBase = nullptr;
    size_t length = 0;
};

// Opens `path` read-only and maps all of it. 1 on success; 0 with an empty
// record for a missing, unreadable or empty file and for anything but a
// regular file (a folder, a pipe, a device). Does not release what `image`
// held: call CloseMappedImage first.
//
// On Windows others may only read the file meanwhile. On POSIX nothing stops
// another process from cutting the file short or rewriting it: every read
// still succeeds (the bytes past a new end read as zeros), and
// MappedImageChanged tells afterwards whether anything read may be wrong.
int OpenMappedImage(const PathChar* path, MappedImage* image);

// 1 when the file changed since it was opened: a read found it cut short, or
// its size, modification time or change time differ now. What was made from
// such an image must be thrown away. 0 for an empty record, and always on
// Windows, where nobody may write the file while it is open.
int MappedImageChanged(const MappedImage* image);

// Releases the view, the mapping and the file, in that order, and empties the
// record. Does nothing for an empty record.
void CloseMappedImage(MappedImage* image);

inline ImageBytes ImageOf(const MappedImage& image) {
    return {image.pBase, image.length};
}
