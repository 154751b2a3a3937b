// The about box on its real template, run modal as the main window runs it:
// "OK", the Enter key and the close box close it; the Escape key does not.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "views/about_window.h"
#include "views/globals.h"
#include "dialog_helpers.h"
#include "res/resource.h"

namespace {

struct ModalRun {
    std::function<void(HWND)> act;    // runs once the box is up
    std::function<void(HWND)> check;  // runs later, only if the box is still up
    bool stillOpen = false;
};

ModalRun* g_Run = nullptr;

HWND AboutBox() {
    return FindWindowW(L"#32770", L"关于Marrowby");
}

void CALLBACK CheckTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND box = AboutBox();
    if (!g_Run || !box) return;
    g_Run->stillOpen = true;
    if (g_Run->check) g_Run->check(box);
    SendMessageW(box, WM_CLOSE, 0, 0);
}

void CALLBACK ActTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND box = AboutBox();
    if (!g_Run || !box) return;
    g_Run->act(box);
    // Timers fire only when the queue is empty, so whatever `act` posted has
    // been handled by the time this one comes.
    SetTimer(nullptr, 0, 100, CheckTimer);
}

// Runs the about box modal; returns DialogBoxParamW's result.
INT_PTR RunAbout(ModalRun* run) {
    g_Run = run;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, ActTimer);
    INT_PTR result =
        DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(IDD_ABOUT), nullptr, AboutDlgProc, 0);
    KillTimer(nullptr, timer);
    PumpMessages(150);  // a check timer left over from a closed box finds none
    g_Run = nullptr;
    return result;
}

// A key as the keyboard delivers it: to the control with the focus, through
// the modal loop's dialog-message handling.
void PressKey(HWND box, WPARAM key) {
    HWND focus = GetFocus();
    HWND target = focus && IsChild(box, focus) ? focus : box;
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

struct ClosingRow {
    const char* name;
    std::function<void(HWND)> act;
};

void PrintTo(const ClosingRow& row, std::ostream* out) {
    *out << row.name;
}

class AboutBoxCloses : public ::testing::TestWithParam<ClosingRow> {};

TEST_P(AboutBoxCloses, AndTheDialogEndsWithZero) {
    ModalRun run{GetParam().act, nullptr};
    EXPECT_EQ(RunAbout(&run), 0);
    EXPECT_FALSE(run.stillOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AboutBoxCloses,
    ::testing::Values(
        ClosingRow{"ok_button",
                   [](HWND box) { PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0); }},
        ClosingRow{"enter_key", [](HWND box) { PressKey(box, VK_RETURN); }},
        ClosingRow{"close_box", [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct StayingRow {
    const char* name;
    std::function<void(HWND)> act;
};

void PrintTo(const StayingRow& row, std::ostream* out) {
    *out << row.name;
}

class AboutBoxStays : public ::testing::TestWithParam<StayingRow> {};

TEST_P(AboutBoxStays, OpenAndVisible) {
    bool visible = false;
    ModalRun run{GetParam().act, [&](HWND box) { visible = IsWindowVisible(box) != FALSE; }};
    RunAbout(&run);
    EXPECT_TRUE(run.stillOpen);
    EXPECT_TRUE(visible);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AboutBoxStays,
    ::testing::Values(
        StayingRow{"escape_key", [](HWND box) { PressKey(box, VK_ESCAPE); }},
        StayingRow{"cancel_command",
                   [](HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); }},
        StayingRow{"other_command",
                   [](HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDC_ABOUT, 0), 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AboutBox, ShowsTheProgramIconAndItsTexts) {
    HICON icon = nullptr;
    std::wstring name, purpose;
    ModalRun run{[&](HWND box) {
                     icon = reinterpret_cast<HICON>(
                         SendDlgItemMessageW(box, IDC_ABOUT_ICON, STM_GETICON, 0, 0));
                     HWND child = GetWindow(box, GW_CHILD);
                     for (; child; child = GetWindow(child, GW_HWNDNEXT)) {
                         std::wstring text = WindowText(child);
                         if (text == L"Marrowby ") name = text;
                         if (text == L"显示PE文件信息") purpose = text;
                     }
                 },
                 nullptr};
    RunAbout(&run);
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(name, L"Marrowby ");
    EXPECT_EQ(purpose, L"显示PE文件信息");
}

}  // namespace
