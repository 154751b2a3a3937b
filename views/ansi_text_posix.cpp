#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <string>

#include "views/ansi_text.h"
#include "views/ansi_text_tables_posix.h"

namespace {

// How names are converted: by the locale's character set or one chosen by
// name (iconv), or in a chosen Windows code page as MultiByteToWideChar does
// it (a table made from its results, or the rule of UTF-8).
enum class Conversion { kIconv, kTable, kUtf8 };
Conversion g_Conversion = Conversion::kIconv;
const CodePageTable* g_Table = nullptr;

iconv_t g_Converter = reinterpret_cast<iconv_t>(-1);
std::string g_Charset;  // empty: the locale's own
bool g_LoadLocaleWhenNeeded = false;

const char* LocaleCharset() {
    if (g_LoadLocaleWhenNeeded) {
        g_LoadLocaleWhenNeeded = false;
        setlocale(LC_CTYPE, "");
    }
    return nl_langinfo(CODESET);
}

const char* CurrentCharset() {
    return g_Charset.empty() ? LocaleCharset() : g_Charset.c_str();
}

iconv_t OpenConverter(const char* charset) {
    return iconv_open("UTF-16LE", charset);
}

bool AllAscii(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] >= 0x80) return false;
    return true;
}

const CodePageTable* FindCodePageTable(uint32_t codePage) {
    for (size_t i = 0; i < kCodePageTableCount; ++i)
        if (kCodePageTables[i].codePage == codePage) return &kCodePageTables[i];
    return nullptr;
}

// A lead byte takes the byte after it when that byte can trail it; else, and
// at the end of the name, it converts alone (to the code page's default
// character), as MultiByteToWideChar does without MB_ERR_INVALID_CHARS.
std::u16string TableToUtf16(const CodePageTable& table, const uint8_t* bytes, size_t count) {
    std::u16string text;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = bytes[i];
        uint8_t row = table.leadRow ? table.leadRow[byte] : 0;
        if (row != 0 && i + 1 < count) {
            char16_t unit = table.pairs[(row - 1) * 256 + bytes[i + 1]];
            if (unit != kNotATrailByte) {
                text += unit;
                ++i;
                continue;
            }
        }
        text += table.single[byte];
    }
    return text;
}

bool IsContinuation(uint8_t byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// Whether the second byte of a sequence that starts with `lead` leaves room
// for a character: not an overlong form, a surrogate or past U+10FFFF.
bool SecondByteFits(uint8_t lead, uint8_t second) {
    switch (lead) {
        case 0xE0:
            return second >= 0xA0;
        case 0xED:
            return second < 0xA0;
        case 0xF0:
            return second >= 0x90;
        case 0xF4:
            return second < 0x90;
        default:
            return true;
    }
}

// UTF-8 as MultiByteToWideChar reads it with no flags: a byte that starts no
// sequence is one U+FFFD; a sequence that the name ends inside is one U+FFFD
// for all that is left; a sequence broken by a byte that does not continue
// it, or by a second byte that leaves no room for a character, is one U+FFFD
// for the bytes before that byte (the second byte included in the latter).
std::u16string Utf8ToUtf16(const uint8_t* bytes, size_t count) {
    std::u16string text;
    text.reserve(count);
    size_t i = 0;
    while (i < count) {
        uint8_t lead = bytes[i];
        size_t length = lead < 0x80   ? 1
                        : lead < 0xC2 ? 0
                        : lead < 0xE0 ? 2
                        : lead < 0xF0 ? 3
                        : lead < 0xF5 ? 4
                                      : 0;
        if (length == 1) {
            text += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        if (length == 0) {
            text += u'\uFFFD';
            ++i;
            continue;
        }
        if (count - i < length) {
            text += u'\uFFFD';
            break;
        }
        uint32_t value = lead & (0x7F >> length);
        size_t taken = 1;
        bool whole = true;
        while (taken < length) {
            if (!IsContinuation(bytes[i + taken])) {
                whole = false;
                break;
            }
            value = (value << 6) | (bytes[i + taken] & 0x3F);
            ++taken;
            if (taken == 2 && !SecondByteFits(lead, bytes[i + 1])) {
                whole = false;
                break;
            }
        }
        i += taken;
        if (!whole) {
            text += u'\uFFFD';
        } else if (value >= 0x10000) {
            value -= 0x10000;
            text += static_cast<char16_t>(0xD800 + (value >> 10));
            text += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        } else {
            text += static_cast<char16_t>(value);
        }
    }
    return text;
}

std::u16string IconvToUtf16(const uint8_t* bytes, size_t count);

}  // namespace

bool SetAnsiCharset(const char* charset) {
    std::string wanted = charset ? charset : "";
    iconv_t converter = OpenConverter(wanted.empty() ? LocaleCharset() : wanted.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    if (g_Converter != reinterpret_cast<iconv_t>(-1)) iconv_close(g_Converter);
    g_Converter = converter;
    g_Charset = wanted;
    g_Conversion = Conversion::kIconv;
    g_Table = nullptr;
    return true;
}

bool SetAnsiCodePage(uint32_t codePage) {
    if (codePage == 0) {
        // Back to the locale's, opened again only when a name needs it.
        if (g_Converter != reinterpret_cast<iconv_t>(-1)) iconv_close(g_Converter);
        g_Converter = reinterpret_cast<iconv_t>(-1);
        g_Charset.clear();
        g_Conversion = Conversion::kIconv;
        g_Table = nullptr;
        return true;
    }
    const char* charset = CodePageCharset(codePage);
    if (charset == nullptr) return false;
    if (const CodePageTable* table = FindCodePageTable(codePage)) {
        g_Conversion = Conversion::kTable;
        g_Table = table;
        return true;
    }
    if (codePage == 65001) {
        g_Conversion = Conversion::kUtf8;
        g_Table = nullptr;
        return true;
    }
    // No table: Wine, whence the tables come, cannot convert it.
    return SetAnsiCharset(charset);
}

void UseEnvironmentCharsetWhenNeeded() {
    g_LoadLocaleWhenNeeded = true;
    // A converter for the locale as it was is opened again when needed.
    if (g_Charset.empty() && g_Converter != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(g_Converter);
        g_Converter = reinterpret_cast<iconv_t>(-1);
    }
}

std::u16string AnsiToUtf16(const uint8_t* bytes, size_t count) {
    // Every ANSI code page agrees with ASCII below 0x80: no conversion needed.
    if (AllAscii(bytes, count)) return std::u16string(bytes, bytes + count);
    switch (g_Conversion) {
        case Conversion::kTable:
            return TableToUtf16(*g_Table, bytes, count);
        case Conversion::kUtf8:
            return Utf8ToUtf16(bytes, count);
        case Conversion::kIconv:
            break;
    }
    return IconvToUtf16(bytes, count);
}

namespace {

std::u16string IconvToUtf16(const uint8_t* bytes, size_t count) {
    if (g_Converter == reinterpret_cast<iconv_t>(-1)) {
        g_Converter = OpenConverter(CurrentCharset());
        if (g_Converter == reinterpret_cast<iconv_t>(-1)) g_Converter = OpenConverter("ISO-8859-1");
    }
    iconv(g_Converter, nullptr, nullptr, nullptr, nullptr);
    std::u16string text;
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    size_t inLeft = count;
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(g_Converter, &in, &inLeft, &out, &outLeft);
        for (char* p = buffer; p + 1 < out; p += 2)
            text += static_cast<char16_t>(static_cast<uint8_t>(p[0]) |
                                          (static_cast<uint8_t>(p[1]) << 8));
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            // An invalid or incomplete sequence: one replacement per bad byte.
            text += u'\uFFFD';
            ++in;
            --inLeft;
            iconv(g_Converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return text;
}

}  // namespace
