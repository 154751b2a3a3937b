// UTF-8 that arrives in pieces, turned into UTF-16 for a Windows console: a
// piece may end inside a character (the dump hands on its buffer wherever it
// is full), so an unfinished character waits for the next piece instead of
// becoming two wrong ones.
#pragma once

#include <cstddef>
#include <string>

struct Utf8Pieces {
    char pending[4] = {};  // the start of a character the last piece cut
    size_t pendingCount = 0;
};

// Appends to `units` the UTF-16 of every character that `bytes` completes;
// keeps an unfinished last character for the next piece. A byte that starts
// no valid character (a stray continuation byte, an overlong form, a
// surrogate, past U+10FFFF) becomes U+FFFD.
void DecodeUtf8Piece(Utf8Pieces& pieces, const char* bytes, size_t count, std::u16string* units);

// The end of the text: an unfinished character becomes U+FFFD.
void FinishUtf8Pieces(Utf8Pieces& pieces, std::u16string* units);
