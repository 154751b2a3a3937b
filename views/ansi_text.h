// Names read from the file (section, module and function names) are byte
// strings in the system's ANSI code page. Each window shows one in a fixed
// field of UTF-16 units, terminator included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/image_bytes.h"

constexpr size_t kSectionNameField = 9;
constexpr size_t kExportModuleNameField = 16;
constexpr size_t kExportFunctionNameField = 100;
constexpr size_t kImportModuleNameField = 20;
constexpr size_t kImportFunctionNameField = 30;

// The text shown for a name that cannot be read at all.
inline const std::u16string kNoNameText = u"-";

// The bytes converted from the ANSI code page (Windows: CP_ACP with
// MB_PRECOMPOSED; POSIX: the locale's character set, where bytes that do not
// form a character each become U+FFFD), or from the code page SetAnsiCodePage
// chose: then POSIX gives exactly what Windows gives, bytes with no character
// included (tables made from MultiByteToWideChar's results, docs/code_pages.md).
std::u16string AnsiToUtf16(const uint8_t* bytes, size_t count);

// Windows code pages that a user may name for the names (--codepage): those
// that agree with ASCII below 0x80, as the fast paths here assume. The
// iconv name of each (POSIX converts through iconv those that have no table);
// null for a number not listed.
const char* CodePageCharset(uint32_t codePage);

// Names are read in Windows code page `codePage` from now on, whatever the
// locale (Windows: MultiByteToWideChar; POSIX: its tables, the rule of UTF-8,
// or iconv for the two Wine cannot convert, 858 and 54936); 0 returns to the
// ANSI code page (CP_ACP, or the locale's character set). False, with
// nothing changed, for a code page that CodePageCharset does not list or
// that the system cannot convert.
bool SetAnsiCodePage(uint32_t codePage);

#ifndef _WIN32
// Chooses the character set that stands for the ANSI code page (an iconv
// name such as "GBK"); null or "" returns to the locale's own. False when the
// name is unknown (the previous choice stays).
bool SetAnsiCharset(const char* charset);

// The locale's character set is the one the environment names (LC_ALL,
// LC_CTYPE or LANG), as after setlocale(LC_CTYPE, ""); the locale is loaded
// when the first name that is not ASCII needs converting, so that a program
// whose names are all ASCII never loads it.
void UseEnvironmentCharsetWhenNeeded();
#endif

// A name as its field shows it: whole when it takes at most fieldUnits - 1
// units; otherwise its first fieldUnits - 2 units followed by "…", never
// splitting a character.
std::u16string FitNameToField(std::u16string text, size_t fieldUnits);

// The name at `at` (read up to its zero byte or the end of the file) as its
// field shows it, or "-" when `at` is not a place inside the file.
std::u16string NameText(const ImageBytes& image, const uint8_t* at, size_t fieldUnits);
// The same text put into `text`, reusing the room it already has.
void AssignNameText(std::u16string& text, const ImageBytes& image, const uint8_t* at,
                    size_t fieldUnits);
