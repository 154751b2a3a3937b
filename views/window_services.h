// What every window does with the platform beyond its own controls: hand a
// text over, report a message, open another window.
#pragma once

#include <windows.h>

#include <string>

// The rows and texts hold UTF-16 in char16_t; wchar_t is the same 16 bits on
// Windows. The platform copies every text it is given, so the buffer is lent.
wchar_t* WideText(const char16_t* text);
wchar_t* WideText(const std::u16string& text);

// A modal box owned by `owner` with one OK button and the caption "消息".
void ShowMessage(HWND owner, const char16_t* text);

// Runs template `templateId` with `proc` as a modal dialog owned by `owner`,
// with initial parameter 0, until it ends; its result is not used.
void OpenModalWindow(HWND owner, int templateId, DLGPROC proc);
