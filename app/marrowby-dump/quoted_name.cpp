#include "quoted_name.h"

#include <cstdint>
#include <vector>

#include "views/hex_text.h"

namespace {

// How one character of a name is shown in the shell-escape style.
enum class Kind {
    kPlain,       // as it is, needing no quotes
    kSpecial,     // as it is, but only inside quotes
    kApostrophe,  // '\'' inside single quotes
    kEscaped,     // each byte as $'\n' or $'\ooo'
};

struct Piece {
    size_t length = 1;  // bytes
    Kind kind = Kind::kPlain;
    // Shown the same in double quotes: a name made only of such characters
    // and an apostrophe is written "it's".
    bool doubleQuotable = true;
};

// The code point of the UTF-8 character at `at` and its length, or 0 for a
// byte that starts no character (a stray, an overlong or a cut sequence).
size_t Utf8CharacterAt(std::string_view bytes, size_t at, uint32_t* codePoint) {
    uint8_t lead = static_cast<uint8_t>(bytes[at]);
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead < 0xC2 || lead > 0xF4 || at + length > bytes.size()) return 0;
    uint32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        uint8_t next = static_cast<uint8_t>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        value = value << 6 | (next & 0x3F);
    }
    const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

// As a UTF-8 locale's iswprint says, but for the code points it leaves
// unassigned, which are taken as printable here.
bool Printable(uint32_t codePoint) {
    return !(codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || codePoint == 0x2028 ||
             codePoint == 0x2029 || (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) ||
             (codePoint & 0xFFFE) == 0xFFFE);
}

Piece PieceAt(std::string_view bytes, size_t at) {
    char c = bytes[at];
    uint8_t byte = static_cast<uint8_t>(c);
    if (byte >= 0x80) {
        uint32_t codePoint = 0;
        size_t length = Utf8CharacterAt(bytes, at, &codePoint);
        if (length == 0) return {1, Kind::kEscaped, false};
        return {length, Printable(codePoint) ? Kind::kPlain : Kind::kEscaped, Printable(codePoint)};
    }
    if (byte < 0x20 || byte == 0x7F) return {1, Kind::kEscaped, false};
    switch (c) {
        case '\'':
            return {1, Kind::kApostrophe, true};
        case ' ':
        case ':':  // the diagnostics' separator
            return {1, Kind::kSpecial, true};
        case '#':
        case '~':  // special only where a word starts
            return at == 0 ? Piece{1, Kind::kSpecial, true} : Piece{1, Kind::kPlain, false};
        case '{':
        case '}':  // special only alone
            return bytes.size() == 1 ? Piece{1, Kind::kSpecial, true}
                                     : Piece{1, Kind::kPlain, false};
        case '!':
        case '"':
        case '$':
        case '&':
        case '(':
        case ')':
        case '*':
        case ';':
        case '<':
        case '=':
        case '>':
        case '?':
        case '[':
        case '\\':
        case '^':
        case '`':
        case '|':
            return {1, Kind::kSpecial, false};
        default:
            return {1, Kind::kPlain, true};
    }
}

void AppendEscape(uint8_t byte, std::string& out) {
    out += '\\';
    switch (byte) {
        case '\a':
            out += 'a';
            return;
        case '\b':
            out += 'b';
            return;
        case '\f':
            out += 'f';
            return;
        case '\n':
            out += 'n';
            return;
        case '\r':
            out += 'r';
            return;
        case '\t':
            out += 't';
            return;
        case '\v':
            out += 'v';
            return;
        default:
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
    }
}

std::string ShellQuoted(std::string_view bytes, bool always) {
    std::vector<Piece> pieces;
    bool plain = !bytes.empty(), apostrophe = false, doubleQuotable = true;
    for (size_t at = 0; at < bytes.size(); at += pieces.back().length) {
        pieces.push_back(PieceAt(bytes, at));
        plain = plain && pieces.back().kind == Kind::kPlain;
        apostrophe = apostrophe || pieces.back().kind == Kind::kApostrophe;
        doubleQuotable = doubleQuotable && pieces.back().doubleQuotable;
    }
    if (plain && !always) return std::string(bytes);
    if (apostrophe && doubleQuotable) return '"' + std::string(bytes) + '"';
    // Single quotes, left for a moment around each run of escapes: 'a'$'\n''b'.
    std::string out = "'";
    bool escaping = false;
    size_t at = 0;
    for (const Piece& piece : pieces) {
        std::string_view text = bytes.substr(at, piece.length);
        at += piece.length;
        if (piece.kind == Kind::kEscaped) {
            if (!escaping) out += "'$'";
            escaping = true;
            for (char byte : text) AppendEscape(static_cast<uint8_t>(byte), out);
            continue;
        }
        if (piece.kind == Kind::kApostrophe) {
            out += "'\\''";
        } else {
            if (escaping) out += "''";
            out += text;
        }
        escaping = false;
    }
    return out + "'";
}

}  // namespace

std::string PathUtf8(const PathString& path) {
#ifdef _WIN32
    return Utf8Of(std::u16string(path.begin(), path.end()));
#else
    return path;  // the bytes as given; the JSON writer replaces what is not UTF-8
#endif
}

std::string ShellQuotedName(std::string_view bytes) {
    return ShellQuoted(bytes, false);
}

std::string ShellQuotedAlways(std::string_view bytes) {
    return ShellQuoted(bytes, true);
}

std::string WindowsQuotedName(std::u16string_view name) {
    if (name.empty()) return "\"\"";
    std::u16string shown(name);
    bool control = false;
    for (char16_t& unit : shown) {
        if (unit < 0x20 || unit == 0x7F) {
            unit = unit == 0x7F ? u'\u2421' : static_cast<char16_t>(0x2400 + unit);
            control = true;
        }
    }
    return control ? '"' + Utf8Of(shown) + '"' : Utf8Of(shown);
}

std::string QuotedPath(const PathString& path) {
#ifdef _WIN32
    return WindowsQuotedName(std::u16string(path.begin(), path.end()));
#else
    return ShellQuotedName(path);
#endif
}
