// The tables by which names are converted natively in a chosen Windows code
// page, made from what MultiByteToWideChar gives (tools/codepage/make_tables.py).
// They are generated: committed as views/generated/codepage_tables.txt, from
// which the native build writes the C++ that defines them.
#pragma once

#include <cstddef>
#include <cstdint>

// In a pair entry: the byte after the lead byte does not trail it; the lead
// byte converts alone (single[lead]) and the byte after it on its own.
constexpr char16_t kNotATrailByte = 0xFFFF;

struct CodePageTable {
    uint32_t codePage;
    const char16_t* single;  // 256 units: each byte alone
    // Null for a single-byte code page. Else 0 for a byte that leads no
    // character, or 1 + its row in `pairs`, 256 units per row, by trail byte.
    const uint8_t* leadRow;
    const char16_t* pairs;
};

extern const CodePageTable kCodePageTables[];
extern const size_t kCodePageTableCount;
