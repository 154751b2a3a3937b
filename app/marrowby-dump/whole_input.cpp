/*
 * Fills a list of growing blocks one after another until the input ends, a read fails or the limit
 * is passed, then hands over the only block or joins them all in order.
 */
#include "whole_input.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kFirstPiece = size_t{1} << 16;
constexpr size_t kLargestPiece = size_t{1} << 26;

struct Piece {
    std::unique_ptr<uint8_t[]> bytes;  // not cleared: only what is read is ever touched
    size_t size = 0;
    size_t used = 0;
};

}  // namespace

bool ReadWholeInput(const ByteSource& source, size_t limit, WholeInput* input) {
    *input = WholeInput{};
    std::vector<Piece> pieces;
    size_t total = 0;
    for (;;) {
        if (pieces.empty() || pieces.back().used == pieces.back().size) {
            // One byte past the limit tells an input that is too long.
            if (total > limit) break;
            size_t size =
                pieces.empty() ? kFirstPiece : std::min(pieces.back().size * 2, kLargestPiece);
            // At least 1, even with `total` at the limit, so a read of 0 bytes means the end and
            // not a full block. With a limit of 100000 the second block is 100000 - 65536 + 1 =
            // 34465 bytes.
            size = std::min(size, limit - total + 1);
            pieces.push_back({std::unique_ptr<uint8_t[]>(new uint8_t[size]), size, 0});
        }
        Piece& piece = pieces.back();
        ptrdiff_t got =
            source.read(source.from, piece.bytes.get() + piece.used, piece.size - piece.used);
        if (got < 0) return false;
        if (got == 0) break;
        piece.used += static_cast<size_t>(got);
        total += static_cast<size_t>(got);
    }
    if (total > limit) {
        input->tooLong = true;
        return true;
    }
    input->size = total;
    // An empty input ends here too, with a buffer that is not null and size 0.
    if (pieces.size() == 1) {
        input->bytes = std::move(pieces[0].bytes);
        return true;
    }
    input->bytes.reset(new uint8_t[std::max<size_t>(total, 1)]);
    size_t at = 0;
    for (const Piece& piece : pieces) {
        std::memcpy(input->bytes.get() + at, piece.bytes.get(), piece.used);
        at += piece.used;
    }
    return true;
}
