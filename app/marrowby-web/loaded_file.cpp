#include "loaded_file.h"

#include <cstdint>
#include <cstdlib>

#include "image/pe_headers.h"

namespace {

struct LoadedFile {
    uint8_t* bytes = nullptr;  // from malloc, which gives null when memory runs out
    size_t length = 0;
    bool loaded = false;
    PeImage image;
};

LoadedFile g_File;

void ReleaseFile() {
    std::free(g_File.bytes);
    g_File = LoadedFile();
}

}  // namespace

uint8_t* ReserveFileBytes(double length) {
    ReleaseFile();
    // A length that no size_t holds (a file past 4 GB, or nonsense) fails.
    if (!(length >= 1 && length <= static_cast<double>(SIZE_MAX))) return nullptr;
    size_t size = static_cast<size_t>(length);
    g_File.bytes = static_cast<uint8_t*>(std::malloc(size));
    if (g_File.bytes != nullptr) g_File.length = size;
    return g_File.bytes;
}

LoadOutcome LoadReservedFile() {
    if (g_File.bytes == nullptr) return LoadOutcome::kLoadFailed;
    ImageBytes bytes{g_File.bytes, g_File.length};
    if (!IsPeImage(bytes)) {
        ReleaseFile();
        return LoadOutcome::kNotPe;
    }
    g_File.image = MakePeImage(bytes);
    g_File.loaded = true;
    return LoadOutcome::kLoaded;
}

const PeImage* LoadedImage() {
    return g_File.loaded ? &g_File.image : nullptr;
}
