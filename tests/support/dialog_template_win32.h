// Reads an extended dialog template (DLGTEMPLATEEX) from the test executable's
// resources, so that tests can check what the windows rely on: styles, font,
// places and sizes in dialog units, control ids and texts.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

struct TemplateItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    // "Button", "Edit", "Static", ... whether the template names the class or
    // gives its predefined atom; any other class as written (the resource
    // compiler upper-cases names), or "#0x0086" for an unknown atom.
    std::wstring className;
    std::wstring text;     // the text, or "#101" for an ordinal (a picture's resource)
    int textOrdinal = -1;  // that ordinal; -1 for a text
};

struct DialogTemplate {
    bool found = false;
    WORD language = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring menu;         // empty for none
    std::wstring windowClass;  // empty for the dialog manager's own
    std::wstring title;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring typeface;
    std::vector<TemplateItem> items;
};

// The template `id` in the Chinese (PRC) resource language; found = false
// when there is none or it is not an extended template.
DialogTemplate ReadDialogTemplate(int id);

// The first item with control id `id`, or null.
const TemplateItem* FindTemplateItem(const DialogTemplate& dialog, DWORD id);
#endif
