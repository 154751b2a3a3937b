// Every window of the program, each paired once with its dialog procedure:
// the openers open a window from here by the button its description names,
// and the tests, the screenshot tool and the window timings go over this
// list. A new window adds one line to every_window.cpp.
#pragma once

#include <windows.h>

#include <span>

#include "views/window_description.h"

struct WindowDialog {
    const char* name;  // on the command line of the screenshot tool (tools/art)
    // Its template, title and opener button; the about box's has no blocks,
    // since it shows nothing of the file.
    const WindowDescription* description;
    DLGPROC proc;
};

std::span<const WindowDialog> EveryWindow();

// The window that button `button` of the window on template `openerTemplateId`
// opens, or null when that button opens none.
const WindowDialog* WindowOpenedBy(int openerTemplateId, int button);

// The window on template `templateId`, or null.
const WindowDialog* WindowOfTemplate(int templateId);
