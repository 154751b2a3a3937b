// libFuzzer entry: one byte string, as a file of exactly that length, through
// every row builder of every window.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "every_row_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes, so that any read past the end is caught.
    std::unique_ptr<uint8_t[]> file(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(file.get(), data, size);
    RunEveryRowBuilder(ImageBytes{file.get(), size});
    return 0;
}
