// libFuzzer entry: one byte string, as a file of exactly that length, through
// every row builder of every window, under a single-byte or a double-byte
// ANSI code page.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "support/every_row_builder.h"
#include "views/ansi_text.h"
#include "views/import_rows.h"

namespace {

// A few thousand thunk rows reach every kind of row; the walk's own limit
// would let one input whose modules share a long array take seconds, starving
// the search.
constexpr size_t kFuzzThunkRows = 1 << 12;

// Names are converted from GBK for inputs of odd length, else from the
// locale's character set; switched only when it changes, as opening a
// converter is slow.
void ChooseCharset(size_t size) {
    static int current = -1;
    int wanted = static_cast<int>(size & 1);
    if (wanted == current) return;
    SetAnsiCharset(wanted ? "GBK" : nullptr);
    current = wanted;
}

// The import window lists one module's thunks by its row number, reading that
// descriptor directly: the input's last two bytes choose a row, often one far
// past the end of the table.
uint32_t ModuleRowOf(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    return static_cast<uint32_t>(data[size - 2]) | (static_cast<uint32_t>(data[size - 1]) << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ChooseCharset(size);
    // A copy of exactly `size` bytes, so that any read past the end is caught.
    std::unique_ptr<uint8_t[]> file(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(file.get(), data, size);
    ImageBytes image{file.get(), size};
    RunEveryRowBuilder(image, kFuzzThunkRows);
    // The thunk list the import window shows for one selected module row.
    ForEachThunkRowOfModule(MakePeImage(image), ModuleRowOf(data, size), [](ThunkRow&) {});
    return 0;
}
