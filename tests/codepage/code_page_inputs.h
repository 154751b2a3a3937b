// The byte strings on which the native conversion is compared with
// MultiByteToWideChar, and the file that holds each one's result: written
// under Wine by record_code_pages_win32.cpp, read natively by
// compare_code_pages_posix.cpp and by tools/codepage/make_tables.py.
//
// One file per code page, named cp<N>.bin: a record per input, in the order
// below: its byte count (1 byte), its bytes, the count of UTF-16 units the
// conversion gave (2 bytes, little-endian) and the units (2 bytes each).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

constexpr int kRandomStrings = 4000;
constexpr size_t kLongestRandomString = 12;

// Every single byte, every two-byte sequence, the edges of three- and
// four-byte sequences (each byte that can start one, followed by bytes at the
// edges of the continuation range, then a letter or not), then
// kRandomStrings strings of 1 to kLongestRandomString bytes drawn from a
// generator seeded by the code page, so that both sides make the same ones.
inline void ForEachInput(uint32_t codePage, const std::function<void(const std::string&)>& visit) {
    for (int b = 0; b < 256; ++b) visit(std::string(1, static_cast<char>(b)));
    for (int pair = 0; pair < 65536; ++pair) {
        char bytes[2] = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
        visit(std::string(bytes, 2));
    }
    const uint8_t edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    for (int lead = 0xE0; lead <= 0xF4; ++lead)
        for (uint8_t second : edges)
            for (uint8_t third : edges)
                for (const char* end : {"", "\x80",
                                        "\x80"
                                        "A",
                                        "A"}) {
                    std::string bytes = {static_cast<char>(lead), static_cast<char>(second),
                                         static_cast<char>(third)};
                    visit(bytes + end);
                }
    uint64_t state = 0x9E3779B97F4A7C15ull ^ codePage;
    auto next = [&state] {  // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    for (int i = 0; i < kRandomStrings; ++i) {
        size_t length = 1 + next() % kLongestRandomString;
        std::string bytes;
        for (size_t k = 0; k < length; ++k) bytes += static_cast<char>(next() & 0xFF);
        visit(bytes);
    }
}

// The code pages --codepage accepts: every number CodePageCharset lists.
inline void ForEachListedCodePage(const char* (*charsetOf)(uint32_t),
                                  const std::function<void(uint32_t)>& visit) {
    for (uint32_t codePage = 1; codePage < 65536; ++codePage)
        if (charsetOf(codePage) != nullptr) visit(codePage);
}
