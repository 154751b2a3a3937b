// Upper-case hexadecimal texts as the windows show them: "%08lX" and "%04lX"
// of a 32-bit value (zero-padded to at least 8 or 4 digits, never cut).
#pragma once

#include <cstdint>
#include <string>

std::u16string HexText(uint32_t value, int minDigits);
// The same text put into `text`, reusing the room it already has: a caller
// that fills one row after another allocates nothing per row.
void AssignHexText(std::u16string& text, uint32_t value, int minDigits);
inline std::u16string Hex8(uint32_t value) {
    return HexText(value, 8);
}

// "Ord:%08lX" and "MemAddr:%08lX" of the import window, and the like.
void AssignPrefixedHex8(std::u16string& text, const char16_t* prefix, uint32_t value);

// UTF-8 of a UTF-16 text, for the command line and test messages.
std::string Utf8Of(const std::u16string& text);
