// The real main window's load sequence against the file system: loading never
// writes the file, a loaded file cannot be opened for writing by another
// process, a file another process writes cannot be loaded, a thousand loads
// leave no handle behind, and a rejected or replaced file can be deleted at
// once. The main window (IDD_MAIN, MainDlgProc) is driven through its
// "打开文件" button. A few loads go through the real open-file dialog; the
// thousand-load run replaces only that dialog with a stand-in that fills in
// the chosen path as the dialog does, so ChooseFile and everything after it
// run unchanged (the real dialog takes about 0.3 s a load under Wine).
#include <windows.h>

#include <commdlg.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "views/globals.h"
#include "views/main_window.h"
#include "dialog_helpers.h"
#include "image/mapped_image.h"
#include "image/pe_format.h"
#include "res/resource.h"
#include "support/open_dialog_stand_in_win32.h"
#include "support/pe_builder.h"

namespace {

// ---- A second process: this executable started again with a task -----------

constexpr const wchar_t* kTaskVariable = L"MARROWBY_SECOND_PROCESS_TASK";

// Exit codes of the task "write": whether it could open the file for writing.
constexpr DWORD kOpenedForWriting = 10;
constexpr DWORD kSharingViolation = 11;
constexpr DWORD kOtherFailure = 12;

std::wstring EventName(const wchar_t* what, DWORD parent) {
    return L"marrowby_second_process_" + std::wstring(what) + L"_" + std::to_wstring(parent);
}

// "write PATH": open PATH for writing (sharing everything) and exit with
// whether that worked. "hold PARENT PATH": open PATH for writing, signal the
// parent, and keep it open until the parent says so.
void RunSecondProcessTask(const std::wstring& task) {
    DWORD parent = 0;
    std::wstring path;
    bool hold = task.rfind(L"hold ", 0) == 0;
    if (hold) {
        size_t space = task.find(L' ', 5);
        parent = static_cast<DWORD>(std::stoul(task.substr(5, space - 5)));
        path = task.substr(space + 1);
    } else {
        path = task.substr(6);  // after "write "
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = GetLastError();
    if (!hold) {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        ExitProcess(file != INVALID_HANDLE_VALUE       ? kOpenedForWriting
                    : error == ERROR_SHARING_VIOLATION ? kSharingViolation
                                                       : kOtherFailure);
    }
    if (file == INVALID_HANDLE_VALUE) ExitProcess(kOtherFailure);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(L"ready", parent).c_str());
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, EventName(L"release", parent).c_str());
    if (ready == nullptr || release == nullptr) ExitProcess(kOtherFailure);
    SetEvent(ready);
    WaitForSingleObject(release, 60000);
    CloseHandle(file);
    ExitProcess(0);
}

// Runs before the tests: in a second process started by a test below, the
// task is done and the process ends before any test runs.
const bool g_SecondProcessChecked = [] {
    wchar_t task[2 * MAX_PATH] = {};
    if (GetEnvironmentVariableW(kTaskVariable, task, 2 * MAX_PATH) > 0) RunSecondProcessTask(task);
    return true;
}();

// Starts this executable again with `task`; returns its process handle.
HANDLE StartSecondProcess(const std::wstring& task) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\"";
    SetEnvironmentVariableW(kTaskVariable, task.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process);
    SetEnvironmentVariableW(kTaskVariable, nullptr);
    if (!started) return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

// What a second process meets when it opens `path` for writing.
DWORD OpenForWritingFromAnotherProcess(const std::wstring& path) {
    HANDLE process = StartSecondProcess(L"write " + path);
    if (process == nullptr) return 0;
    WaitForSingleObject(process, 60000);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

// A second process holding a file open for writing while it lives.
class WriterInAnotherProcess {
  public:
    explicit WriterInAnotherProcess(const std::wstring& path) {
        DWORD self = GetCurrentProcessId();
        ready_ = CreateEventW(nullptr, TRUE, FALSE, EventName(L"ready", self).c_str());
        release_ = CreateEventW(nullptr, TRUE, FALSE, EventName(L"release", self).c_str());
        process_ = StartSecondProcess(L"hold " + std::to_wstring(self) + L" " + path);
        HANDLE either[2] = {ready_, process_};
        holding_ =
            process_ != nullptr && WaitForMultipleObjects(2, either, FALSE, 60000) == WAIT_OBJECT_0;
    }
    ~WriterInAnotherProcess() { Release(); }
    bool Holding() const { return holding_; }
    void Release() {
        if (process_ == nullptr) return;
        SetEvent(release_);
        WaitForSingleObject(process_, 60000);
        CloseHandle(process_);
        CloseHandle(ready_);
        CloseHandle(release_);
        process_ = nullptr;
    }

  private:
    HANDLE ready_ = nullptr, release_ = nullptr, process_ = nullptr;
    bool holding_ = false;
};

// ---- Files and what the file system says of them ------------------------------

std::wstring WidePath(const std::string& path) {
    return std::filesystem::path(path).wstring();
}

PeBuilder SmallPe() {
    PeBuilder pe = MakePe();
    AddDataSection(pe, 0x1000, 0x400, 0x200);
    return pe;
}

// A PE file, a file that is no PE image, an empty file (it cannot be mapped)
// and a file cut inside "PE\0\0".
std::wstring WriteValid(const std::string& name) {
    return WidePath(WriteTempFile(SmallPe(), name));
}
std::wstring WriteNotPe(const std::string& name) {
    return WidePath(WriteTempBytes({'M', 'Z', 'n', 'o', 't', ' ', 'P', 'E'}, name));
}
std::wstring WriteEmpty(const std::string& name) {
    return WidePath(WriteTempBytes({}, name));
}

struct FileState {
    std::vector<uint8_t> bytes;
    FILETIME created = {}, written = {};
    bool read = false;
};

bool operator==(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Reads with full sharing, so the reading itself conflicts with nothing.
FileState StateOf(const std::wstring& path) {
    FileState state;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return state;
    FILETIME accessed;
    GetFileTime(file, &state.created, &accessed, &state.written);
    uint8_t buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        state.bytes.insert(state.bytes.end(), buffer, buffer + got);
    CloseHandle(file);
    state.read = true;
    return state;
}

// Sets the file's times to 1 January 2001, so that any write would move them.
void MakeTimesOld(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SYSTEMTIME old = {2001, 1, 1, 1, 12, 0, 0, 0};
    FILETIME time;
    SystemTimeToFileTime(&old, &time);
    ASSERT_TRUE(SetFileTime(file, &time, &time, &time));
    CloseHandle(file);
}

// The handles this process holds. Wine's GetProcessHandleCount answers 0, so
// where it does the handle values are tried one by one: every handle is a
// multiple of 4, and GetHandleInformation succeeds only for an open one.
DWORD HandleCount() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) return count;
    for (uintptr_t value = 4; value < 0x40000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

// ---- Driving the main window -----------------------------------------------------

// The real open-file dialog, and whether its last run chose a file. Routed
// through the dialog alone, "打开文件" runs the real dialog and then hears it
// cancelled, so nothing after the dialog runs: the dialog alone, as the
// program calls it.
OpenFileDialog g_RealOpenDialog = nullptr;
int g_DialogAloneChose = 0;

BOOL WINAPI DialogAlone(LPOPENFILENAMEW request) {
    g_DialogAloneChose = g_RealOpenDialog(request) ? 1 : 0;
    return FALSE;
}

class LoadSequence : public ::testing::Test {
  protected:
    void SetUp() override {
        realOpenDialog_ = RoutedOpenDialog();
        CloseMappedImage(&g_Image);
        window = CreateDialogFor(IDD_MAIN, MainDlgProc);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
    }
    void TearDown() override {
        RouteOpenDialogTo(realOpenDialog_);
        if (IsWindow(window)) DestroyWindow(window);
        CloseMappedImage(&g_Image);
    }

    // Runs `action` while the real open-file dialog is answered with `path`
    // (the stand-in gives it without a dialog) and each message box with OK.
    // Returns the texts of the message boxes that came up.
    std::vector<std::wstring> Answering(const std::wstring& path,
                                        const std::function<void()>& action) {
        g_StandInPath = path;
        std::vector<std::wstring> messages;
        RunAnswering(
            action,
            [&](HWND dialog) {
                if (WindowText(dialog) == L"打开文件") {
                    Sleep(50);
                    SetWindowTextW(GetDlgItem(dialog, kOpenFileNameBox), path.c_str());
                } else {
                    messages.push_back(ItemText(dialog, 0xFFFF));
                }
                PressOk(dialog);
                return true;
            },
            window, 5);
        return messages;
    }

    // Presses "打开文件" with `path` as the choice.
    std::vector<std::wstring> Load(const std::wstring& path) {
        return Answering(path,
                         [this] { SendMessageW(GetDlgItem(window, IDC_OPEN), BM_CLICK, 0, 0); });
    }

    void UseStandInDialog() {
        g_StandInCalls = 0;
        RouteOpenDialogTo(StandInOpenDialog);
    }

    // The real dialog, with its choice withheld from the window.
    void UseDialogAlone() {
        g_RealOpenDialog = realOpenDialog_;
        RouteOpenDialogTo(DialogAlone);
    }

    bool Loaded() const { return g_Image.pBase != nullptr; }

    HWND window = nullptr;

  private:
    OpenFileDialog realOpenDialog_ = nullptr;
};

using Messages = std::vector<std::wstring>;
const Messages kNoMessage = {};
const Messages kInvalid = {L"无效的PE文件!"};
const Messages kLoadFailed = {L"载入文件失败!"};

TEST_F(LoadSequence, LoadingNeverWritesTheFileNorItsTimes) {
    struct Case {
        std::wstring path;
        Messages messages;
    };
    const Case cases[] = {
        {WriteNotPe("unwritten_not_pe.bin"), kInvalid},
        {WriteEmpty("unwritten_empty.bin"), kLoadFailed},
        {WriteValid("unwritten_valid.exe"), kNoMessage},
    };
    for (const Case& c : cases) MakeTimesOld(c.path);
    std::vector<FileState> before;
    for (const Case& c : cases) before.push_back(StateOf(c.path));
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.path), c.messages);
        FileState now = StateOf(c.path);  // while it is loaded, for the valid one
        ASSERT_TRUE(now.read);
        EXPECT_EQ(now.bytes, before[&c - cases].bytes);
        EXPECT_TRUE(now.written == before[&c - cases].written);
    }
    EXPECT_TRUE(Loaded());
    SendMessageW(window, WM_CLOSE, 0, 0);  // releases the valid one
    for (const Case& c : cases) {
        FileState after = StateOf(c.path);
        const FileState& was = before[&c - cases];
        EXPECT_EQ(after.bytes, was.bytes);
        EXPECT_TRUE(after.written == was.written);
        EXPECT_TRUE(after.created == was.created);
    }
}

TEST_F(LoadSequence, WhileAFileIsLoadedNoOtherProcessCanOpenItForWriting) {
    std::wstring path = WriteValid("held_valid.exe");
    ASSERT_EQ(OpenForWritingFromAnotherProcess(path), kOpenedForWriting);
    EXPECT_EQ(Load(path), kNoMessage);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(OpenForWritingFromAnotherProcess(path), kSharingViolation);
    HANDLE second = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(second, INVALID_HANDLE_VALUE) << "a second handle in this process";
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);

    // Once another file replaces it, writers may open it again.
    EXPECT_EQ(Load(WriteNotPe("held_replacement.bin")), kInvalid);
    EXPECT_EQ(OpenForWritingFromAnotherProcess(path), kOpenedForWriting);
}

TEST_F(LoadSequence, AFileAnotherProcessHoldsOpenForWritingFailsToLoad) {
    std::wstring path = WriteValid("written_elsewhere.exe");
    EXPECT_EQ(Load(WriteValid("loaded_before.exe")), kNoMessage);
    {
        WriterInAnotherProcess writer(path);
        ASSERT_TRUE(writer.Holding());
        EXPECT_EQ(Load(path), kLoadFailed);
        EXPECT_FALSE(Loaded());
        EXPECT_EQ(ItemText(window, IDC_PATH), path);
    }
    EXPECT_EQ(Load(path), kNoMessage) << "the same file once the writer has closed it";
    EXPECT_TRUE(Loaded());
}

TEST_F(LoadSequence, ARejectedOrReplacedFileCanBeDeletedAtOnce) {
    std::wstring first = WriteValid("delete_first.exe");
    std::wstring second = WriteValid("delete_second.exe");
    std::wstring notPe = WriteNotPe("delete_not_pe.bin");
    std::wstring empty = WriteEmpty("delete_empty.bin");

    EXPECT_EQ(Load(first), kNoMessage);
    EXPECT_FALSE(DeleteFileW(first.c_str())) << "a loaded file is held";
    EXPECT_EQ(Load(second), kNoMessage);
    EXPECT_TRUE(DeleteFileW(first.c_str())) << "replaced: " << GetLastError();
    EXPECT_EQ(Load(notPe), kInvalid);
    EXPECT_TRUE(DeleteFileW(notPe.c_str())) << "rejected: " << GetLastError();
    EXPECT_TRUE(DeleteFileW(second.c_str())) << "replaced by a rejected file: " << GetLastError();
    EXPECT_EQ(Load(empty), kLoadFailed);
    EXPECT_TRUE(DeleteFileW(empty.c_str())) << "failed to load: " << GetLastError();
}

// One round of every kind of file: valid, no PE image, empty, cut inside
// "PE\0\0", locked by a handle that shares nothing, and valid again.
struct Round {
    std::vector<std::wstring> paths;
    std::vector<Messages> messages;
    std::vector<bool> loaded;
};

Round MakeRound(HANDLE* lock) {
    PeBuilder cut = SmallPe();
    Resize(cut, cut.ntOffset + sizeof(pe::kNtSignature) - 2);  // "PE", not "\0\0"
    std::wstring locked = WriteValid("round_locked.exe");
    *lock = CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    return {{WriteValid("round_valid.exe"), WriteNotPe("round_not_pe.bin"),
             WriteEmpty("round_empty.bin"), WidePath(WriteTempFile(cut, "round_cut.exe")), locked,
             WriteValid("round_valid_again.exe")},
            {kNoMessage, kInvalid, kLoadFailed, kInvalid, kLoadFailed, kNoMessage},
            {true, false, false, false, false, true}};
}

// Loads `count` files, round after round; returns the loads that did not end
// as they should.
int LoadRounds(const Round& round, int count,
               const std::function<std::vector<std::wstring>(const std::wstring&)>& load) {
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
        size_t k = i % round.paths.size();
        bool right = load(round.paths[k]) == round.messages[k] &&
                     (g_Image.pBase != nullptr) == round.loaded[k];
        wrong += !right;
    }
    return wrong;
}

TEST_F(LoadSequence, AThousandLoadsHoldNoMoreHandlesThanTheFirstRound) {
    HANDLE lock = INVALID_HANDLE_VALUE;
    Round round = MakeRound(&lock);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    UseStandInDialog();
    auto load = [this](const std::wstring& path) { return Load(path); };
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LoadRounds(round, static_cast<int>(round.paths.size()), load), 0);
    DWORD afterFirstRound = HandleCount();
    EXPECT_GT(afterFirstRound, 0u);
    EXPECT_EQ(LoadRounds(round, 1000 - static_cast<int>(round.paths.size()), load), 0);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DWORD afterAll = HandleCount();
    EXPECT_EQ(g_StandInCalls, 1000);
    EXPECT_LE(afterAll, afterFirstRound);
    std::printf(
        "1000 loads with the stand-in dialog: %.1f s; handles %lu after the first round, "
        "%lu after all\n",
        seconds, afterFirstRound, afterAll);
    SendMessageW(window, WM_CLOSE, 0, 0);
    CloseHandle(lock);
}

// Under Wine the open-file dialog itself keeps one handle more each time it
// runs (the dialog alone shows it), so the loads are measured against as many
// runs of the dialog alone: the rest of the load sequence may add none.
TEST_F(LoadSequence, LoadsThroughTheRealOpenDialogKeepNoHandleBeyondWhatTheDialogKeeps) {
    HANDLE lock = INVALID_HANDLE_VALUE;
    Round round = MakeRound(&lock);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    auto load = [this](const std::wstring& path) { return Load(path); };
    const int loads = 3 * static_cast<int>(round.paths.size());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LoadRounds(round, static_cast<int>(round.paths.size()), load), 0);
    DWORD afterFirstRound = HandleCount();
    EXPECT_GT(afterFirstRound, 0u);
    EXPECT_EQ(LoadRounds(round, loads, load), 0);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DWORD afterLoads = HandleCount();
    UseDialogAlone();
    for (int i = 0; i < loads; ++i) {
        g_DialogAloneChose = 0;
        Load(round.paths[0]);
        EXPECT_EQ(g_DialogAloneChose, 1);
    }
    DWORD afterDialogAlone = HandleCount();
    long keptByLoads = static_cast<long>(afterLoads) - static_cast<long>(afterFirstRound);
    long keptByDialogs = static_cast<long>(afterDialogAlone) - static_cast<long>(afterLoads);
    EXPECT_LE(keptByLoads, keptByDialogs);
    std::printf(
        "%d loads through the real open-file dialog: %.1f s (%.2f s a load); handles: "
        "%lu after the first round, %lu after the loads, %lu after as many dialogs "
        "alone\n",
        loads + static_cast<int>(round.paths.size()), seconds,
        seconds / (loads + static_cast<int>(round.paths.size())), afterFirstRound, afterLoads,
        afterDialogAlone);
    CloseHandle(lock);
}

}  // namespace
