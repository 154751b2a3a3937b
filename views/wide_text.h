// The rows and texts hold UTF-16 in char16_t; the platform's wide characters
// are the same 16-bit units on Windows, where alone this is used, so a text is
// handed over (or filled by the platform) in place, never copied.
#pragma once

#include <string>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters");

inline wchar_t* WideText(const char16_t* text) {
    return const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(text));
}

inline wchar_t* WideText(const std::u16string& text) {
    return WideText(text.c_str());
}
