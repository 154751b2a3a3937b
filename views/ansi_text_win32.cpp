/*
 * Converts name bytes to UTF-16 through MultiByteToWideChar, in the code page that SetAnsiCodePage
 * last stored in g_CodePage.
 */
#include <windows.h>

#include "views/ansi_text.h"
#include "views/wide_text.h"

namespace {

UINT g_CodePage = CP_ACP;

// MB_PRECOMPOSED is refused (ERROR_INVALID_FLAGS) by UTF-8 and GB18030.
DWORD FlagsFor(UINT codePage) {
    return codePage == CP_UTF8 || codePage == 54936 ? 0 : MB_PRECOMPOSED;
}

}  // namespace

bool SetAnsiCodePage(uint32_t codePage) {
    if (codePage != 0 && (CodePageCharset(codePage) == nullptr || !IsValidCodePage(codePage)))
        return false;
    g_CodePage = codePage == 0 ? CP_ACP : codePage;
    return true;
}

std::u16string AnsiToUtf16(const uint8_t* bytes, size_t count) {
    // MultiByteToWideChar fails on a length of zero, so an empty name is answered here.
    if (count == 0) return std::u16string();
    const char* source = reinterpret_cast<const char*>(bytes);
    DWORD flags = FlagsFor(g_CodePage);
    // This call has no buffer and only counts the units; the second fills a string of exactly that
    // size.
    int units = MultiByteToWideChar(g_CodePage, flags, source, static_cast<int>(count), nullptr, 0);
    if (units <= 0) return std::u16string();
    std::u16string text(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(g_CodePage, flags, source, static_cast<int>(count), WideText(text.data()),
                        units);
    return text;
}
