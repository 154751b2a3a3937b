// The shapes of the tables that describe each window in views/*_rows.h: a
// value field of a window, the text a row builder made for it, and a column
// of a list. The window, marrowby-dump and the tests all read them there.
#pragma once

#include <string>

struct WindowField {
    int controlId = 0;                // its edit control (res/resource.h)
    const char16_t* label = nullptr;  // beside it in the window (views/window_texts.h)
    const char* jsonName = nullptr;  // the PE/COFF field it shows, as marrowby-dump --json names it
};

struct FieldText {
    WindowField field;
    std::u16string text;
};

struct ListColumn {
    const char16_t* heading;
    int width;  // pixels
};
