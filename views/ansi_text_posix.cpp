#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <string>

#include "views/ansi_text.h"

namespace {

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

}  // namespace

bool SetAnsiCharset(const char* charset) {
    std::string wanted = charset ? charset : "";
    iconv_t converter = OpenConverter(wanted.empty() ? LocaleCharset() : wanted.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    if (g_Converter != reinterpret_cast<iconv_t>(-1)) iconv_close(g_Converter);
    g_Converter = converter;
    g_Charset = wanted;
    return true;
}

bool SetAnsiCodePage(uint32_t codePage) {
    if (codePage == 0) {
        // Back to the locale's, opened again only when a name needs it.
        if (g_Converter != reinterpret_cast<iconv_t>(-1)) iconv_close(g_Converter);
        g_Converter = reinterpret_cast<iconv_t>(-1);
        g_Charset.clear();
        return true;
    }
    const char* charset = CodePageCharset(codePage);
    return charset != nullptr && SetAnsiCharset(charset);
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
