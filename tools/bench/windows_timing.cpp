// marrowby_windows_timing.exe [--repeat N]
// Times the real windows on the real templates with large synthetic files:
// the main window's load, then every window that a button opens
// (tests/support/every_window_win32.h) on each file that holds what it shows: its list
// filled from 65,535-row tables, and a list of each row of another list (the
// import window's thunks) rebuilt for the last row. The windows run their own
// procedures, so the rows and the list messages are the program's. Prints a
// Markdown table of the medians.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_images.h"
#include "image/mapped_image.h"
#include "image/pe_headers.h"
#include "res/resource.h"
#include "support/every_window_win32.h"
#include "support/open_dialog_stand_in_win32.h"
#include "views/globals.h"
#include "views/main_window.h"
#include "views/wide_text.h"
#include "views/window_texts.h"

namespace {

constexpr double kTargetMs = 1500.0;

// ---- Clock and results --------------------------------------------------

double NowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Result {
    std::string what;
    int rows = 0;  // rows the list holds afterwards (-1: no list)
    std::vector<double> ms;
    bool targeted = false;  // measured against the 1.5 s goal
    bool failed = false;    // wrong row count, or the window did not open
};

std::vector<Result> g_Results;
bool g_RowsWrong = false;

Result& ResultFor(const std::string& what, bool targeted) {
    for (Result& result : g_Results)
        if (result.what == what) return result;
    g_Results.push_back({what, -1, {}, targeted, false});
    return g_Results.back();
}

void Record(const std::string& what, double ms, int rows, int expectedRows, bool targeted) {
    Result& result = ResultFor(what, targeted);
    result.ms.push_back(ms);
    result.rows = rows;
    if (rows != expectedRows || ms < 0) {
        std::fprintf(stderr, "%s: %d rows, expected %d; %.0f ms\n", what.c_str(), rows,
                     expectedRows, ms);
        result.failed = true;
        g_RowsWrong = true;
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintTable(int repeat) {
    std::printf(
        "\n| window and action | rows | median (ms) | min (ms) | max (ms) | under 1.5 s |\n");
    std::printf("|---|---:|---:|---:|---:|---|\n");
    for (const Result& result : g_Results) {
        double median = Median(result.ms);
        auto [low, high] = std::minmax_element(result.ms.begin(), result.ms.end());
        const char* verdict = result.failed        ? "FAILED"
                              : !result.targeted   ? ""
                              : median < kTargetMs ? "yes"
                                                   : "NO";
        std::printf("| %s | %s | %.0f | %.0f | %.0f | %s |\n", result.what.c_str(),
                    result.rows < 0 ? "-" : std::to_string(result.rows).c_str(), median, *low,
                    *high, verdict);
    }
    std::printf("\nMedians of %d runs each.\n", repeat);
}

// ---- Window services ------------------------------------------------------

int RowCount(HWND dialog, int listId) {
    return static_cast<int>(SendDlgItemMessageW(dialog, listId, LVM_GETITEMCOUNT, 0, 0));
}

// Handles every message waiting on this thread, paints included.
void DrainMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Shows a modeless window and paints it and its controls now.
void ShowAndPaint(HWND window) {
    ShowWindow(window, SW_SHOW);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    DrainMessages();
}

// The owner of the modal windows: the dialog manager tells it when a modal
// dialog's message loop first has nothing left to do (shown and painted).
double g_IdleAt = 0;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && g_IdleAt == 0) {
        g_IdleAt = NowMs();
        PostMessageW(reinterpret_cast<HWND>(lParam), WM_CLOSE, 0, 0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeOwner() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.hInstance = g_hInstance;
    windowClass.lpszClassName = L"MarrowbyTimingOwner";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"timing", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                           100, nullptr, nullptr, g_hInstance, nullptr);
}

struct ModalTimes {
    double open = -1;   // DialogBoxParamW until the dialog's loop first goes idle
    double close = -1;  // from then (WM_CLOSE posted) until DialogBoxParamW returns
};

// -1 for a dialog that never got as far as its message loop.
ModalTimes TimeModal(HWND owner, int templateId, DLGPROC proc) {
    g_IdleAt = 0;
    double start = NowMs();
    DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(templateId), owner, proc, 0);
    double end = NowMs();
    if (g_IdleAt == 0) return {};
    return {g_IdleAt - start, end - g_IdleAt};
}

HWND CreateModeless(HWND owner, int templateId, DLGPROC proc) {
    return CreateDialogParamW(g_hInstance, MAKEINTRESOURCEW(templateId), owner, proc, 0);
}

// ---- The files ------------------------------------------------------------

std::wstring WriteImage(PeBuilder pe, const char* name, uint64_t padTo = 0) {
    CompleteHeadersForOtherTools(pe);
    PadFileTo(pe, padTo);
    return std::filesystem::path(WriteTempFile(pe, name)).wstring();
}

bool LoadIntoGImage(const std::wstring& path) {
    CloseMappedImage(&g_Image);
    if (!OpenMappedImage(path.c_str(), &g_Image) || !IsPeImage(ImageOf(g_Image))) {
        std::fprintf(stderr, "cannot load %ls\n", path.c_str());
        return false;
    }
    return true;
}

// ---- Measurements ---------------------------------------------------------

// Answers the open-file dialog of `thread` with `path` while it is up.
std::thread AnswerOpenDialog(DWORD thread, const std::wstring& path, std::atomic<bool>* stop) {
    return std::thread([thread, path, stop] {
        while (!*stop) {
            HWND dialog = FindWindowW(L"#32770", WideText(kOpenFileTitle));
            if (dialog != nullptr && GetWindowThreadProcessId(dialog, nullptr) == thread &&
                IsWindowVisible(dialog)) {
                SetWindowTextW(GetDlgItem(dialog, 0x47C), path.c_str());
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
                return;
            }
            Sleep(2);
        }
    });
}

void TimeMainWindowLoad(const std::wstring& path, const char* label) {
    HWND main = CreateModeless(nullptr, IDD_MAIN, MainDlgProc);
    ShowAndPaint(main);
    double start = NowMs();
    // The "打开文件" command with a stand-in for the dialog that gives the path
    // at once: the rest of the command is the program's own.
    PressOpenWithStandIn(main, path);
    double loaded = NowMs();
    RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    DrainMessages();
    double painted = NowMs();
    bool enabled = IsWindowEnabled(GetDlgItem(main, IDC_SHOW_SECTIONS));
    Record(std::string("main window: load ") + label + " once a path is chosen", loaded - start, -1,
           -1, false);
    Record(std::string("main window: load ") + label + ", fields painted", painted - start, -1, -1,
           true);
    if (!enabled) {
        std::fprintf(stderr, "the load left the table buttons disabled\n");
        g_RowsWrong = true;
    }

    // The whole command, open-file dialog included, answered from a second thread.
    std::atomic<bool> stop{false};
    std::thread answer = AnswerOpenDialog(GetCurrentThreadId(), path, &stop);
    start = NowMs();
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_OPEN, BN_CLICKED), 0);
    double done = NowMs();
    stop = true;
    answer.join();
    Record(std::string("main window: \"打开文件\" with the open-file dialog, ") + label,
           done - start, -1, -1, false);
    DestroyWindow(main);
}

void TimeListWindow(HWND owner, const char* name, int templateId, DLGPROC proc, int listId,
                    int expectedRows) {
    double start = NowMs();
    HWND window = CreateModeless(owner, templateId, proc);
    double filled = NowMs();
    int rows = RowCount(window, listId);
    ShowAndPaint(window);
    double painted = NowMs();
    DestroyWindow(window);
    Record(std::string(name) + ": WM_INITDIALOG fill", filled - start, rows, expectedRows, true);
    Record(std::string(name) + ": fill, show and paint", painted - start, rows, expectedRows, true);
    ModalTimes modal = TimeModal(owner, templateId, proc);
    Record(std::string(name) + ": modal, open until idle", modal.open, rows, expectedRows, true);
    Record(std::string(name) + ": modal, close (list destroyed)", modal.close, rows, expectedRows,
           false);
}

void TimeModalWindow(HWND owner, const char* name, int templateId, DLGPROC proc) {
    Record(std::string(name) + ": modal, open until idle", TimeModal(owner, templateId, proc).open,
           -1, -1, false);
}

bool SetRowSelected(HWND window, int listId, int row, bool selected) {
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = selected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
    return SendDlgItemMessageW(window, listId, LVM_SETITEMSTATE, row,
                               reinterpret_cast<LPARAM>(&item)) != 0;
}

// The rows the window's builders give for g_Image: what its list must hold.
int RowsOf(const WindowPart& list) {
    int rows = 0;
    list.rows(MakePeImage(ImageOf(g_Image)), [&rows](const TextRow&) { ++rows; });
    return rows;
}

int SubListRowsOf(const WindowPart& subLists, int ownerRow) {
    int rows = 0;
    subLists.subList(MakePeImage(ImageOf(g_Image)), static_cast<size_t>(ownerRow),
                     [&rows](const TextRow&) { ++rows; });
    return rows;
}

// The list of the last row of `owners`, chosen by selecting that row.
void TimeSubListRebuild(HWND owner, const char* name, const WindowDialog& shown,
                        const WindowPart& owners, const WindowPart& subLists) {
    int expectedOwners = RowsOf(owners);
    int ownerRow = expectedOwners - 1;
    int expectedRows = SubListRowsOf(subLists, ownerRow);
    double start = NowMs();
    HWND window = CreateModeless(owner, shown.description->templateId, shown.proc);
    double filled = NowMs();
    int owned = RowCount(window, owners.controlId);
    ShowAndPaint(window);
    Record(std::string(name) + ": WM_INITDIALOG fill (first list)", filled - start, owned,
           expectedOwners, true);

    start = NowMs();
    SetRowSelected(window, owners.controlId, ownerRow, true);
    double rebuilt = NowMs();
    int rows = RowCount(window, subLists.controlId);
    DrainMessages();
    double painted = NowMs();
    Record(std::string(name) + ": select the last row, its list filled", rebuilt - start, rows,
           expectedRows, true);
    Record(std::string(name) + ": select the last row, filled and painted", painted - start, rows,
           expectedRows, true);

    // Away and back: the full list is emptied and filled again.
    SetRowSelected(window, owners.controlId, ownerRow, false);
    DrainMessages();
    start = NowMs();
    SetRowSelected(window, owners.controlId, ownerRow, true);
    rebuilt = NowMs();
    Record(std::string(name) + ": select it again (empty, then fill)", rebuilt - start,
           RowCount(window, subLists.controlId), expectedRows, true);

    // A notification for all rows at once only empties the list: the cost of
    // letting go of the rows alone.
    NMLISTVIEW change = {};
    change.hdr.hwndFrom = GetDlgItem(window, owners.controlId);
    change.hdr.idFrom = static_cast<UINT_PTR>(owners.controlId);
    change.hdr.code = LVN_ITEMCHANGED;
    change.iItem = -1;
    change.uChanged = LVIF_STATE;
    change.uNewState = LVIS_SELECTED;
    start = NowMs();
    SendMessageW(window, WM_NOTIFY, static_cast<WPARAM>(owners.controlId),
                 reinterpret_cast<LPARAM>(&change));
    double emptied = NowMs();
    Record(std::string(name) + ": empty its list", emptied - start,
           RowCount(window, subLists.controlId), 0, false);
    DestroyWindow(window);
}

// A window as a button opens it on g_Image: its list, or the list of each row
// of its first list, or (without a list) the whole window. A window whose
// structure the file lacks is not opened, as its button would not open it.
void TimeWindow(HWND owner, const WindowDialog& shown, const char* fileLabel) {
    const WindowDescription& d = *shown.description;
    std::string name = std::string(shown.name) + " window, " + fileLabel;
    const WindowPart* list = nullptr;
    const WindowPart* subLists = nullptr;
    PeImage image = MakePeImage(ImageOf(g_Image));
    for (size_t b = 0; b < d.blockCount; ++b) {
        const WindowBlock& block = d.blocks[b];
        if (block.shown != nullptr && !block.shown(image)) return;
        for (size_t p = 0; p < block.partCount; ++p) {
            const WindowPart& part = block.parts[p];
            if (part.shape == PartShape::kSubLists && subLists == nullptr) subLists = &part;
            if (part.shape == PartShape::kList && part.cellControls == nullptr && list == nullptr)
                list = &part;
        }
    }
    if (subLists != nullptr && list != nullptr)
        TimeSubListRebuild(owner, name.c_str(), shown, *list, *subLists);
    else if (list != nullptr)
        TimeListWindow(owner, name.c_str(), d.templateId, shown.proc, list->controlId,
                       RowsOf(*list));
    else
        TimeModalWindow(owner, name.c_str(), d.templateId, shown.proc);
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--repeat")) repeat = std::max(1, std::atoi(argv[++i]));

    g_hInstance = GetModuleHandleW(nullptr);
    InitCommonControls();
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    std::printf("building the files...\n");
    double start = NowMs();
    std::wstring large =
        WriteImage(ManyExportsImage(30000), "timing_exports_30000_50mb.dll", 50ull << 20);
    std::wstring sections = WriteImage(ManySectionsImage(kLargestCount), "timing_sections.dll");
    std::wstring exports = WriteImage(ManyExportsImage(kLargestCount), "timing_exports.dll");
    std::wstring thunks = WriteImage(ManyImportsImage(1, kLargestCount), "timing_thunks.dll");
    std::wstring modules = WriteImage(ManyImportsImage(5000, 100), "timing_modules.dll");
    std::printf("built in %.0f ms\n", NowMs() - start);

    struct TimedFile {
        const std::wstring& path;
        const char* label;
    };
    const TimedFile files[] = {
        {sections, "65,535 sections (and 65,535 exports through them)"},
        {exports, "65,535 named exports in reverse"},
        {thunks, "one module of 65,535 thunks"},
        {modules, "5,000 modules of 100 thunks"},
    };
    HWND owner = MakeOwner();
    for (int run = 0; run < repeat; ++run) {
        std::printf("run %d of %d\n", run + 1, repeat);
        TimeMainWindowLoad(large, "a 50 MB DLL (30,000 exports)");
        TimeMainWindowLoad(sections, "65,535 sections");

        for (const TimedFile& file : files) {
            if (!LoadIntoGImage(file.path)) return 2;
            for (const WindowDialog& window : EveryWindow())
                if (window.description->openerButton != 0 && window.description->blockCount != 0)
                    TimeWindow(owner, window, file.label);
        }
    }
    CloseMappedImage(&g_Image);
    DestroyWindow(owner);
    PrintTable(repeat);
    for (const std::wstring& path : {large, sections, exports, thunks, modules})
        DeleteFileW(path.c_str());
    return g_RowsWrong ? 1 : 0;
}
