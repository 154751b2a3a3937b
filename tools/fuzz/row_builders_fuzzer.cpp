// libFuzzer entry: one byte string, as a file of exactly that length, through
// every row builder of every window.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "every_row_builder.h"

namespace {

// A few thousand thunk rows reach every kind of row; the full limit would let
// one input whose modules share a long array take seconds, starving the search.
constexpr size_t kFuzzThunkRowLimit = 1 << 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes, so that any read past the end is caught.
    std::unique_ptr<uint8_t[]> file(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(file.get(), data, size);
    RunEveryRowBuilder(ImageBytes{file.get(), size}, kFuzzThunkRowLimit);
    return 0;
}
