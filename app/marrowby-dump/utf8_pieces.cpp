#include "utf8_pieces.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// How many bytes the character that `lead` starts takes: 0 when it starts
// none (a continuation byte, or a lead of an overlong or too large form).
size_t LengthOf(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether the byte after `lead` keeps the character in its shortest form,
// out of the surrogates and at most U+10FFFF.
bool SecondFits(unsigned char lead, unsigned char second) {
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;   // shorter forms fit in two bytes
    if (lead == 0xED) high = 0x9F;  // U+D800 to U+DFFF are surrogates
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    return second >= low && second <= high;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

void AppendCodePoint(char32_t c, std::u16string* units) {
    if (c < 0x10000) {
        units->push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        units->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        units->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// How many of the `count` bytes at `at` belong to the character they start
// while they are still a valid beginning of it; `complete` tells whether the
// whole character is there.
size_t ValidPrefix(const unsigned char* at, size_t count, bool* complete) {
    size_t length = LengthOf(at[0]);
    *complete = false;
    if (length == 0) return 0;
    size_t i = 1;
    for (; i < length && i < count; ++i) {
        bool fits = i == 1 ? SecondFits(at[0], at[1]) : IsContinuation(at[i]);
        if (!fits) return i;
    }
    *complete = i == length;
    return i;
}

char32_t CodePointOf(const unsigned char* at, size_t length) {
    if (length == 1) return at[0];
    char32_t c = at[0] & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) c = (c << 6) | (at[i] & 0x3F);
    return c;
}

// Decodes `count` bytes; returns how many at the end were left unfinished
// (at most 3), which the caller keeps.
size_t Decode(const unsigned char* bytes, size_t count, std::u16string* units) {
    size_t i = 0;
    while (i < count) {
        if (bytes[i] < 0x80) {  // most of the dump: hex texts and layout
            units->push_back(bytes[i++]);
            continue;
        }
        bool complete = false;
        size_t valid = ValidPrefix(bytes + i, count - i, &complete);
        if (complete) {
            AppendCodePoint(CodePointOf(bytes + i, valid), units);
            i += valid;
        } else if (valid > 0 && i + valid == count) {
            return valid;  // the next piece may finish it
        } else {
            units->push_back(kReplacement);  // one for the broken start
            i += valid > 0 ? valid : 1;
        }
    }
    return 0;
}

}  // namespace

void DecodeUtf8Piece(Utf8Pieces& pieces, const char* bytes, size_t count, std::u16string* units) {
    size_t used = 0;
    // First finish the character the last piece cut, from this piece's start.
    while (pieces.pendingCount > 0 && used < count) {
        pieces.pending[pieces.pendingCount++] = bytes[used++];
        // An unfinished character holds at most 3 bytes, so with the new one
        // it still fits; the bound tells the optimiser so too.
        unsigned char held[sizeof pieces.pending] = {};
        for (size_t i = 0; i < pieces.pendingCount && i < sizeof held; ++i)
            held[i] = static_cast<unsigned char>(pieces.pending[i]);
        bool complete = false;
        size_t valid = ValidPrefix(held, pieces.pendingCount, &complete);
        if (complete) {
            AppendCodePoint(CodePointOf(held, valid), units);
            pieces.pendingCount = 0;
        } else if (valid < pieces.pendingCount) {
            // Broken: one U+FFFD for it, and the byte that broke it is read again.
            units->push_back(kReplacement);
            pieces.pendingCount = 0;
            --used;
        }
    }
    const unsigned char* rest = reinterpret_cast<const unsigned char*>(bytes) + used;
    size_t left = Decode(rest, count - used, units);
    for (size_t i = 0; i < left; ++i)
        pieces.pending[pieces.pendingCount++] = static_cast<char>(rest[count - used - left + i]);
}

void FinishUtf8Pieces(Utf8Pieces& pieces, std::u16string* units) {
    if (pieces.pendingCount > 0) units->push_back(kReplacement);
    pieces.pendingCount = 0;
}
