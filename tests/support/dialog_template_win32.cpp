/*
 * Decodes a dialog template from the program's resources, field after field, in the order the
 * binary layout has them. One Cursor carries the position through all the reads, so no read can be
 * dropped or moved without shifting those after it. A read past the end yields zero and clears ok
 * for good, which lets the code check ok at a few places instead of after each field.
 * ReadDialogTemplate reports the outcome in found.
 */
#ifdef _WIN32
#include "support/dialog_template_win32.h"

#include <cstdint>
#include <cstring>

#include "views/globals.h"

namespace {

struct Cursor {
    const uint8_t* bytes;
    size_t length;
    // May pass length after AlignTo or after skipping an item's extra bytes; the next Take then
    // fails.
    size_t at = 0;
    bool ok = true;
};

// The first comparison keeps the subtraction from wrapping. With length 10 and at 8, a DWORD needs
// 4 bytes but 2 are left, so ok is cleared and at stays. The copy goes through memcpy because a
// field may lie at an unaligned address.
template <typename T>
T Take(Cursor& c) {
    T value{};
    if (c.at > c.length || sizeof(T) > c.length - c.at) {
        c.ok = false;
        return value;
    }
    std::memcpy(&value, c.bytes + c.at, sizeof(T));
    c.at += sizeof(T);
    return value;
}

// Rounds up from the start of the template: with alignment 4, 13 becomes 16 and 16 stays.
void AlignTo(Cursor& c, size_t alignment) {
    c.at = (c.at + alignment - 1) / alignment * alignment;
}

std::wstring TakeString(Cursor& c) {
    std::wstring text;
    for (;;) {
        WORD unit = Take<WORD>(c);
        // A failed Take also gives 0, so an unterminated string ends here with the text read so
        // far.
        if (!c.ok || unit == 0) return text;
        text += static_cast<wchar_t>(unit);
    }
}

// A string, or an ordinal after 0xFFFF shown as "#<number>" (for window
// classes: the atom in hexadecimal). `ordinal` receives the ordinal, or -1.
std::wstring TakeStringOrOrdinal(Cursor& c, bool hexOrdinal, int* ordinal = nullptr) {
    if (ordinal != nullptr) *ordinal = -1;
    size_t start = c.at;
    WORD first = Take<WORD>(c);
    if (!c.ok || first == 0) return std::wstring();
    if (first == 0xFFFF) {
        WORD value = Take<WORD>(c);
        if (ordinal != nullptr) *ordinal = value;
        wchar_t buffer[16];
        wsprintfW(buffer, hexOrdinal ? L"#0x%04X" : L"#%u", value);
        return buffer;
    }
    // The first unit belongs to the text, so the string is read again from its start.
    c.at = start;
    return TakeString(c);
}

// The predefined classes by their own names, whether given by atom or by name.
std::wstring TakeClassName(Cursor& c) {
    static const wchar_t* const kPredefined[] = {L"Button",  L"Edit",      L"Static",
                                                 L"ListBox", L"ScrollBar", L"ComboBox"};
    int atom = -1;
    std::wstring name = TakeStringOrOrdinal(c, true, &atom);
    // Atoms 0x80 to 0x85 follow the order of the table, so 0x82 gives "Static". A class given by
    // name leaves atom at -1 and matches without regard to case.
    for (int i = 0; i < 6; ++i)
        if (atom == 0x80 + i || _wcsicmp(name.c_str(), kPredefined[i]) == 0) return kPredefined[i];
    return name;
}

}  // namespace

DialogTemplate ReadDialogTemplate(int id) {
    DialogTemplate dialog;
    WORD language = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    HRSRC resource = FindResourceExW(g_hInstance, MAKEINTRESOURCEW(5) /* RT_DIALOG */,
                                     MAKEINTRESOURCEW(id), language);
    if (resource == nullptr) return dialog;
    HGLOBAL loaded = LoadResource(g_hInstance, resource);
    Cursor c{static_cast<const uint8_t*>(LockResource(loaded)),
             SizeofResource(g_hInstance, resource)};
    if (c.bytes == nullptr) return dialog;
    // The || keeps the order of the two reads: the version, then the signature of an extended
    // template.
    if (Take<WORD>(c) != 1 || Take<WORD>(c) != 0xFFFF) return dialog;
    Take<DWORD>(c);  // help id
    dialog.language = language;
    dialog.exStyle = Take<DWORD>(c);
    dialog.style = Take<DWORD>(c);
    WORD count = Take<WORD>(c);
    dialog.x = Take<short>(c);
    dialog.y = Take<short>(c);
    dialog.cx = Take<short>(c);
    dialog.cy = Take<short>(c);
    dialog.menu = TakeStringOrOrdinal(c, false);
    dialog.windowClass = TakeStringOrOrdinal(c, true);
    dialog.title = TakeString(c);
    // The font fields are present only when the style asks for them; otherwise the items follow
    // the title.
    if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
        dialog.pointSize = Take<WORD>(c);
        dialog.weight = Take<WORD>(c);
        dialog.italic = Take<BYTE>(c);
        dialog.charset = Take<BYTE>(c);
        dialog.typeface = TakeString(c);
    }
    for (WORD i = 0; i < count && c.ok; ++i) {
        // Items start on a DWORD boundary, which the strings before them may have left.
        AlignTo(c, 4);
        TemplateItem item;
        Take<DWORD>(c);  // help id
        item.exStyle = Take<DWORD>(c);
        item.style = Take<DWORD>(c);
        item.x = Take<short>(c);
        item.y = Take<short>(c);
        item.cx = Take<short>(c);
        item.cy = Take<short>(c);
        item.id = Take<DWORD>(c);
        item.className = TakeClassName(c);
        item.text = TakeStringOrOrdinal(c, false, &item.textOrdinal);
        WORD extra = Take<WORD>(c);
        c.at += extra;
        // An item cut off by the end of the data is not kept.
        if (c.ok) dialog.items.push_back(item);
    }
    dialog.found = c.ok;
    return dialog;
}

// The pointer leads into dialog.items and is good only while that vector lives unchanged.
const TemplateItem* FindTemplateItem(const DialogTemplate& dialog, DWORD id) {
    for (const TemplateItem& item : dialog.items)
        if (item.id == id) return &item;
    return nullptr;
}
#endif
