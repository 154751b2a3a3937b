// The one file the page shows: its bytes, copied into the module's memory by
// the page's script, and the PeImage made of them. The page's counterpart of
// the program's g_Image: loaded by a successful load, released by the next
// load attempt, and read by every window the page opens meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/pe_image.h"

// Releases the file shown so far and makes room for the next one's `length`
// bytes, which the page then copies there. Null, with nothing held, for an
// empty file and for one that the memory cannot hold: the load then fails,
// as a mapping of such a file fails in the program.
uint8_t* ReserveFileBytes(double length);

// What became of the load of the bytes last reserved.
enum class LoadOutcome {
    kLoaded,
    kLoadFailed,  // no bytes: the program's "载入文件失败!"
    kNotPe,       // not a PE image (IsPeImage): "无效的PE文件!"; the bytes are released
};
LoadOutcome LoadReservedFile();

// The image of the loaded file; null when no file is loaded.
const PeImage* LoadedImage();
