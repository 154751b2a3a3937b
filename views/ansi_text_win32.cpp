#include <windows.h>

#include "views/ansi_text.h"
#include "views/wide_text.h"

std::u16string AnsiToUtf16(const uint8_t* bytes, size_t count) {
    if (count == 0) return std::u16string();
    const char* source = reinterpret_cast<const char*>(bytes);
    int units =
        MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, source, static_cast<int>(count), nullptr, 0);
    if (units <= 0) return std::u16string();
    std::u16string text(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, source, static_cast<int>(count),
                        WideText(text.data()), units);
    return text;
}
