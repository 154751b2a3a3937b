// How a file's name, or an option's value, stands in a message, so that an
// empty name shows and a name with a line end or an escape character can
// neither hide nor break the line nor drive the terminal.
#pragma once

#include <string>
#include <string_view>

#include "image/mapped_image.h"

using PathString = std::basic_string<PathChar>;

// The path in UTF-8 (on POSIX its bytes as given).
std::string PathUtf8(const PathString& path);

// A name as GNU tools show one in a message (coreutils' "shell-escape"
// style, with ':' quoted as in their diagnostics): as it is when a shell
// reads it back so and it holds no ':'; else in single quotes, a control
// character, an unprintable one or a byte that is not UTF-8 written $'\n' or
// $'\033' between them, and a name whose only special character is an
// apostrophe in double quotes. "" gives '', "a b" 'a b', "it's" "it's",
// "a\nb" 'a'$'\n''b'. Printable UTF-8 (Chinese) stays as it is.
std::string ShellQuotedName(std::string_view bytes);

// The same, always in quotes: an option or its value ('--bogus', 'x').
std::string ShellQuotedAlways(std::string_view bytes);

// A name as marrowby-dump.exe shows one: as it is, but "" for an empty name
// and, for a name with a control character, the name in double quotes with
// each control character as its control picture (U+2400 + code, U+2421 for
// DEL), as the dump writes such names. Backslashes, spaces and wildcards
// stay as cmd.exe users type them.
std::string WindowsQuotedName(std::u16string_view name);

// A file's name in a message: the Windows form on Windows, else the GNU one.
std::string QuotedPath(const PathString& path);
