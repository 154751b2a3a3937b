// The open-file dialog of this executable replaced by a stand-in that answers
// at once, as the real dialog does when the user picks a path: the main
// window's "打开文件" then runs as the program runs it, but for the dialog
// (which takes about 0.3 s a run under Wine, answered from a second thread).
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <string>

using OpenFileDialog = BOOL(WINAPI*)(LPOPENFILENAMEW request);

// Where this executable's calls of GetOpenFileNameW go: at first the real
// dialog.
OpenFileDialog RoutedOpenDialog();

// Points them at `replacement` and returns where they went before.
OpenFileDialog RouteOpenDialogTo(OpenFileDialog replacement);

// The stand-in: fills the request with g_StandInPath and gives TRUE (FALSE
// when the path does not fit), and counts its calls in g_StandInCalls.
BOOL WINAPI StandInOpenDialog(LPOPENFILENAMEW request);
extern std::wstring g_StandInPath;
extern int g_StandInCalls;

// Presses "打开文件" of the main window `main` with the stand-in choosing
// `path`, then routes the calls back to where they went. A message box that
// the load shows must be answered by the caller (it comes up on this thread).
void PressOpenWithStandIn(HWND main, const std::wstring& path);
