// What every window does with the platform beyond its own controls: report a
// message, open another window; and hand a text over (views/wide_text.h).
#pragma once

#include <windows.h>

#include "views/wide_text.h"

// A modal box owned by `owner` with one OK button and the caption "消息".
void ShowMessage(HWND owner, const char16_t* text);

// Runs template `templateId` with `proc` as a modal dialog owned by `owner`,
// with initial parameter 0, until it ends; its result is not used.
void OpenModalWindow(HWND owner, int templateId, DLGPROC proc);
