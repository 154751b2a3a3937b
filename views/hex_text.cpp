#include "views/hex_text.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The two digits of every byte value.
struct ByteDigits {
    char16_t pairs[256][2];
};

constexpr ByteDigits MakeByteDigits() {
    const char16_t digits[] = u"0123456789ABCDEF";
    ByteDigits table{};
    for (int b = 0; b < 256; ++b) {
        table.pairs[b][0] = digits[b >> 4];
        table.pairs[b][1] = digits[b & 0xF];
    }
    return table;
}

constexpr ByteDigits kByteDigits = MakeByteDigits();

void PutByteDigits(uint32_t byte, char16_t* at) {
    std::memcpy(at, kByteDigits.pairs[byte & 0xFF], sizeof kByteDigits.pairs[0]);
}

// The digits of `value`, right-aligned in `buffer`; returns how many: all
// eight are made at once, a byte at a time, then the leading zeros beyond
// `minDigits` dropped.
int HexDigits(uint32_t value, int minDigits, char16_t (&buffer)[8]) {
    PutByteDigits(value >> 24, buffer);
    PutByteDigits(value >> 16, buffer + 2);
    PutByteDigits(value >> 8, buffer + 4);
    PutByteDigits(value, buffer + 6);
    int significant = value == 0 ? 1 : 8 - std::countl_zero(value) / 4;
    return significant > minDigits ? significant : (minDigits < 8 ? minDigits : 8);
}

// Puts the units into `text`; a text of the same length (the usual case when
// one row after another is filled) is overwritten where it is.
void Put(std::u16string& text, const char16_t* units, size_t count) {
    if (text.size() == count)
        std::copy(units, units + count, text.begin());
    else
        text.assign(units, count);
}

}  // namespace

std::u16string HexText(uint32_t value, int minDigits) {
    char16_t buffer[8];
    int count = HexDigits(value, minDigits, buffer);
    return std::u16string(buffer + 8 - count, buffer + 8);
}

void AssignHexText(std::u16string& text, uint32_t value, int minDigits) {
    char16_t buffer[8];
    int count = HexDigits(value, minDigits, buffer);
    Put(text, buffer + 8 - count, static_cast<size_t>(count));
}

void AssignPrefixedHex8(std::u16string& text, const char16_t* prefix, uint32_t value) {
    char16_t buffer[8];
    int count = HexDigits(value, 8, buffer);
    text.assign(prefix);
    text.append(buffer + 8 - count, static_cast<size_t>(count));
}

std::string Utf8Of(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
