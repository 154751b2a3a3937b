// Test-side services for driving the real dialogs in-process under Wine.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "support/modal_steps_win32.h"
#include "support/pe_builder.h"

// g_hInstance for this test executable, and the common controls; every test
// executable calls it once through the gtest environment registered here.
void PrepareDialogTests();

std::wstring Wide(const std::u16string& text);
std::wstring WindowText(HWND window);
std::wstring ItemText(HWND dialog, int id);

int ListRowCount(HWND list);
std::wstring ListCell(HWND list, int row, int column);
struct ListColumnInfo {
    std::wstring heading;
    int width;
};
std::vector<ListColumnInfo> ListColumns(HWND list);

// Writes the fixture to a temporary file and opens it into g_Image (after
// releasing what g_Image held). Returns the file's path.
std::wstring LoadIntoGImage(const PeBuilder& pe, const std::string& name);

// Runs `action` on this thread while a second thread watches the dialog boxes
// of this thread (message boxes, the open-file dialog and the program's own
// windows are all of the dialog class): each one that is visible, other than
// `except`, is handed to `answer` on the watching thread until `answer` says
// it has dealt with it (true), which it does by ending it. The watcher looks
// every `pollMs` milliseconds.
void RunAnswering(const std::function<void()>& action, const std::function<bool(HWND)>& answer,
                  HWND except = nullptr, DWORD pollMs = 20);

// Presses OK in a dialog box from another thread.
void PressOk(HWND dialog);

// The file-name box of the open-file dialog (cmb13).
constexpr int kOpenFileNameBox = 0x47C;

// A message box seen (and answered with OK) while an action ran.
struct SeenBox {
    bool seen = false;
    std::wstring caption;
    std::wstring text;
    HWND owner = nullptr;
};

// Runs `action` while every message box that comes up is answered with OK.
// Returns the first box seen (seen = false when none appeared).
SeenBox RunAnsweringMessageBox(const std::function<void()>& action);

// Creates a template's dialog modeless (the same WM_INITDIALOG as a modal
// one), so a test can read its controls; destroy it with DestroyWindow.
HWND CreateDialogFor(int templateId, DLGPROC proc, HWND owner = nullptr);

// Runs a modal dialog with DialogBoxParamW; once it is up, `inspect` runs on
// this thread (from a timer), then the dialog gets `close` (WM_CLOSE unless
// told otherwise). Returns DialogBoxParamW's result.
INT_PTR RunModal(int templateId, DLGPROC proc, HWND owner,
                 const std::function<void(HWND)>& inspect);

// Sends Escape to a modal dialog both ways it arrives (the IDCANCEL command,
// and the key itself posted to the focused control) and checks, each time,
// that the dialog is still open afterwards and is ended only by the step
// runner's fallback.
void ExpectEscapeLeavesDialogOpen(int templateId, DLGPROC proc);

// Runs a modal dialog once per step and checks that the step alone ended it,
// with result 0.
void ExpectEachStepEndsDialogWithZero(int templateId, DLGPROC proc,
                                      const std::vector<NamedStep>& steps);

// Pumps this thread's messages for about `milliseconds`.
void PumpMessages(int milliseconds);
