/*
 * Drives real dialogs from a test and reads back what they show. Window and list-view texts come
 * through fixed buffers, so longer ones arrive cut. A modal call blocks the test's thread, so
 * dialogs are handled from a second thread that polls for them, from a timer run by the dialog's
 * own message loop, or by the step runner. The file-loading helper and the dialogs under test
 * share g_Image, and dialog creation depends on g_hInstance being set first.
 */
#include "dialog_helpers.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "views/globals.h"
#include "image/mapped_image.h"
#include "support/modal_steps_win32.h"

namespace {

class DialogEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { PrepareDialogTests(); }
};

// Registered during static initialisation, so SetUp runs before the first test without each test
// program asking for it. googletest takes ownership of the environment and deletes it.
const auto* g_Environment = ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

// A message box is a dialog box with a static text of id 0xFFFF.
bool IsMessageBox(HWND dialog) {
    return GetDlgItem(dialog, 0xFFFF) != nullptr;
}

BOOL CALLBACK CollectVisibleDialog(HWND window, LPARAM param) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (lstrcmpW(className, L"#32770") == 0 && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    // TRUE keeps the enumeration going, so nested dialogs are collected as well.
    return TRUE;
}

}  // namespace

void PrepareDialogTests() {
    g_hInstance = GetModuleHandleW(nullptr);
    InitCommonControls();
}

std::wstring Wide(const std::u16string& text) {
    // Copies code unit by code unit, which is enough because wchar_t is 16 bits on Windows;
    // surrogate pairs stay intact.
    return std::wstring(text.begin(), text.end());
}

std::wstring WindowText(HWND window) {
    wchar_t buffer[1024] = {};
    GetWindowTextW(window, buffer, 1024);
    return buffer;
}

std::wstring ItemText(HWND dialog, int id) {
    wchar_t buffer[1024] = {};
    GetDlgItemTextW(dialog, id, buffer, 1024);
    return buffer;
}

int ListRowCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::wstring ListCell(HWND list, int row, int column) {
    wchar_t buffer[512] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 512;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
}

std::vector<ListColumnInfo> ListColumns(HWND list) {
    std::vector<ListColumnInfo> columns;
    // The column count is not asked for: the loop ends at the first index for which the control
    // returns FALSE, so a list without columns gives an empty vector.
    for (int i = 0;; ++i) {
        wchar_t buffer[256] = {};
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = buffer;
        column.cchTextMax = 256;
        if (!SendMessageW(list, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column))) break;
        columns.push_back({buffer, column.cx});
    }
    return columns;
}

std::wstring LoadIntoGImage(const PeBuilder& pe, const std::string& name) {
    std::wstring path = std::filesystem::path(WriteTempFile(pe, name)).wstring();
    CloseMappedImage(&g_Image);
    EXPECT_EQ(OpenMappedImage(path.c_str(), &g_Image), 1) << name;
    return path;
}

void RunAnswering(const std::function<void()>& action, const std::function<bool(HWND)>& answer,
                  HWND except, DWORD pollMs) {
    DWORD thread = GetCurrentThreadId();
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        // Remembers handled dialogs, since one may still be visible on the next poll while it
        // closes; a dialog whose answer was false is offered again.
        std::set<HWND> answered;
        while (!done) {
            std::vector<HWND> dialogs;
            EnumThreadWindows(thread, CollectVisibleDialog, reinterpret_cast<LPARAM>(&dialogs));
            for (HWND dialog : dialogs)
                if (dialog != except && !answered.count(dialog) && answer(dialog))
                    answered.insert(dialog);
            Sleep(pollMs);
        }
    });
    action();
    done = true;
    // The watcher uses this call's locals by reference, so it must have ended before they go out
    // of scope.
    watcher.join();
}

void PressOk(HWND dialog) {
    // Posted rather than sent, so the calling thread does not wait while the click closes the box.
    PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

SeenBox RunAnsweringMessageBox(const std::function<void()>& action) {
    SeenBox seen;
    RunAnswering(action, [&seen](HWND dialog) {
        if (!IsMessageBox(dialog)) return false;
        // Later boxes are still answered, or the action would stay blocked in them, but only the
        // first is recorded. The caller reads the record after RunAnswering has joined the
        // watcher.
        if (!seen.seen) {
            seen.seen = true;
            seen.caption = WindowText(dialog);
            seen.text = ItemText(dialog, 0xFFFF);
            seen.owner = GetWindow(dialog, GW_OWNER);
        }
        PressOk(dialog);
        return true;
    });
    return seen;
}

HWND CreateDialogFor(int templateId, DLGPROC proc, HWND owner) {
    return CreateDialogParamW(g_hInstance, MAKEINTRESOURCEW(templateId), owner, proc, 0);
}

namespace {
std::function<void(HWND)>* g_Inspect = nullptr;

void CALLBACK InspectTimer(HWND, UINT, UINT_PTR id, DWORD) {
    // Thread timers repeat, so this one is stopped before the inspection, which may itself pump
    // messages and would otherwise be entered again.
    KillTimer(nullptr, id);
    HWND dialog = GetActiveWindow();
    if (g_Inspect && dialog) (*g_Inspect)(dialog);
    if (dialog) SendMessageW(dialog, WM_CLOSE, 0, 0);
}
}  // namespace

INT_PTR RunModal(int templateId, DLGPROC proc, HWND owner,
                 const std::function<void(HWND)>& inspect) {
    std::function<void(HWND)> copy = inspect;
    g_Inspect = &copy;
    // Set before the dialog exists: DialogBoxParamW returns only once the dialog ends, and its
    // message loop is what dispatches this timer.
    SetTimer(nullptr, 0, 200, InspectTimer);
    INT_PTR result = DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(templateId), owner, proc, 0);
    g_Inspect = nullptr;
    return result;
}

void ExpectEscapeLeavesDialogOpen(int templateId, DLGPROC proc) {
    const NamedStep cases[] = {
        {"IDCANCEL command",
         [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); }},
        {"Escape key",
         [](HWND dialog) {
             HWND target = GetFocus() ? GetFocus() : dialog;
             // Posted so that the key passes through the modal loop, where dialog key handling
             // turns Escape into IDCANCEL. The low word is a repeat count of 1 and the next byte
             // scan code 1; the key-up adds the two top bits, for a key that was down and is now
             // released.
             PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
             PostMessageW(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
         }},
    };
    for (const NamedStep& c : cases) {
        bool visible = false;
        // The second step runs only to see whether the dialog outlived the first.
        ModalRun run = RunModalSteps(
            templateId, proc, {c.step, [&](HWND dialog) { visible = IsWindowVisible(dialog); }});
        EXPECT_EQ(run.stepsRun, 2u) << c.label;
        EXPECT_TRUE(visible) << c.label;
        EXPECT_TRUE(run.endedByFallback) << c.label;
    }
}

void ExpectEachStepEndsDialogWithZero(int templateId, DLGPROC proc,
                                      const std::vector<NamedStep>& steps) {
    for (const NamedStep& c : steps) {
        ModalRun run = RunModalSteps(templateId, proc, {c.step});
        EXPECT_FALSE(run.endedByFallback) << c.label;
        EXPECT_EQ(run.result, 0) << c.label;
    }
}

void PumpMessages(int milliseconds) {
    DWORD until = GetTickCount() + milliseconds;
    // Each round empties the queue before looking at the clock, so a slow handler can overrun the
    // time; with 0 milliseconds nothing is pumped.
    while (GetTickCount() < until) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}
