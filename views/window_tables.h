// The shapes of the tables that describe each window in views/*_rows.h: a
// value field of a window and a column of a list. The window, marrowby-dump
// and the tests all read them there.
#pragma once

#include <cstddef>

// Where a field's text comes from: a number within the structure that the
// field's window part reads, or the name at the RVA that number holds.
struct FieldValue {
    size_t offset = 0;  // of the number within the structure
    int bits = 32;      // 16 or 32, widened without sign
    int digits = 8;     // "%04lX" or "%08lX"
    bool name = false;  // the text is the name the number leads to, not the number
};

struct WindowField {
    int controlId = 0;                // its edit control (res/resource.h)
    const char16_t* label = nullptr;  // beside it in the window (views/window_texts.h)
    const char* jsonName = nullptr;  // the PE/COFF field it shows, as marrowby-dump --json names it
    FieldValue value;
};

struct ListColumn {
    const char16_t* heading;
    int width;  // pixels; 0 for a column that the window shows as fields
};
