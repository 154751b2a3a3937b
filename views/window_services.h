// What every window does with the platform beyond its own controls: report a
// message, open another window; and hand a text over (views/wide_text.h).
#pragma once

#include <windows.h>

#include <span>

#include "image/pe_image.h"
#include "views/wide_text.h"
#include "views/window_description.h"

// A modal box owned by `owner` with one OK button and the caption "消息".
void ShowMessage(HWND owner, const char16_t* text);

// Runs template `templateId` with `proc` as a modal dialog owned by `owner`,
// with initial parameter 0, until it ends; its result is not used.
void OpenModalWindow(HWND owner, int templateId, DLGPROC proc);

// A window of the program paired with its dialog procedure. Each window that
// opens others holds the windows its buttons open (the main window and the
// data directory window, in their own headers); the tests' list of every
// window (tests/support/every_window_win32.h) gathers them.
struct WindowDialog {
    const char* name;  // on the command line of the screenshot tool (tools/art)
    // Its template, title and opener button; the about box's has no blocks,
    // since it shows nothing of the file.
    const WindowDescription* description;
    DLGPROC proc;
};

// The window among `windows` that button `button` of the window on template
// `openerTemplateId` opens, as its description names them; null when none.
const WindowDialog* WindowOpenedBy(std::span<const WindowDialog> windows, int openerTemplateId,
                                   int button);

// The image value of g_Image that a window made as it opened and keeps until
// it is destroyed, for what it does after its first fill: g_Image cannot change
// while a modal window is open, so the sections are indexed once per opening.
const PeImage& KeepImageOfWindow(HWND window);  // at WM_INITDIALOG
const PeImage& ImageOfWindow(HWND window);      // an empty value before that
void ReleaseImageOfWindow(HWND window);         // at WM_DESTROY
