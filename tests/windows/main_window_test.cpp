// The main window on its real template: its first state, loading through the
// real open-file dialog, the two load failures, cancelling, the keys that must
// not close it, and closing it.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "views/globals.h"
#include "views/main_window.h"
#include "dialog_helpers.h"
#include "image/mapped_image.h"
#include "image/pe_format.h"
#include "res/resource.h"
#include "support/pe_builder.h"

namespace {

// The eighteen fields in the order the window empties them.
const int kFieldIds[] = {IDC_ENTRY_POINT,
                         IDC_IMAGE_BASE,
                         IDC_BASE_OF_CODE,
                         IDC_BASE_OF_DATA,
                         IDC_SIZE_OF_IMAGE,
                         IDC_SIZE_OF_HEADERS,
                         IDC_SECTION_ALIGNMENT,
                         IDC_FILE_ALIGNMENT,
                         IDC_SUBSYSTEM,
                         IDC_CHECKSUM,
                         IDC_DLL_CHARACTERISTICS,
                         IDC_MACHINE,
                         IDC_NUMBER_OF_SECTIONS,
                         IDC_TIME_DATE_STAMP,
                         IDC_POINTER_TO_SYMBOL_TABLE,
                         IDC_NUMBER_OF_SYMBOLS,
                         IDC_SIZE_OF_OPTIONAL_HEADER,
                         IDC_CHARACTERISTICS};

std::vector<std::wstring> FieldTexts(HWND window) {
    std::vector<std::wstring> texts;
    for (int id : kFieldIds) texts.push_back(ItemText(window, id));
    return texts;
}

bool AllEmpty(const std::vector<std::wstring>& texts) {
    for (const std::wstring& text : texts)
        if (!text.empty()) return false;
    return true;
}

bool Enabled(HWND window, int id) {
    return IsWindowEnabled(GetDlgItem(window, id)) != FALSE;
}

// ---- The fixture whose every header field holds a different value -----------

using FH = pe::IMAGE_FILE_HEADER;
using OH = pe::IMAGE_OPTIONAL_HEADER32;

struct KnownField {
    int controlId;
    bool inFileHeader;
    size_t offset;  // in its header
    int bits;
    uint32_t value;
    const wchar_t* text;  // what the window shows for it
};

const KnownField kKnownFields[] = {
    {IDC_MACHINE, true, offsetof(FH, Machine), 16, 0x014C, L"014C"},
    {IDC_NUMBER_OF_SECTIONS, true, offsetof(FH, NumberOfSections), 16, 0x0003, L"0003"},
    {IDC_TIME_DATE_STAMP, true, offsetof(FH, TimeDateStamp), 32, 0x5F3A1B2C, L"5F3A1B2C"},
    {IDC_POINTER_TO_SYMBOL_TABLE, true, offsetof(FH, PointerToSymbolTable), 32, 0x0000ABCD,
     L"0000ABCD"},
    {IDC_NUMBER_OF_SYMBOLS, true, offsetof(FH, NumberOfSymbols), 32, 0, L"00000000"},
    {IDC_SIZE_OF_OPTIONAL_HEADER, true, offsetof(FH, SizeOfOptionalHeader), 16, 0x00E0, L"00E0"},
    {IDC_CHARACTERISTICS, true, offsetof(FH, Characteristics), 16, 0x210E, L"210E"},
    {IDC_ENTRY_POINT, false, offsetof(OH, AddressOfEntryPoint), 32, 0x00012A40, L"00012A40"},
    {IDC_IMAGE_BASE, false, offsetof(OH, ImageBase), 32, 0x10000000, L"10000000"},
    {IDC_BASE_OF_CODE, false, offsetof(OH, BaseOfCode), 32, 0x00001000, L"00001000"},
    {IDC_BASE_OF_DATA, false, offsetof(OH, BaseOfData), 32, 0x0003F000, L"0003F000"},
    {IDC_SIZE_OF_IMAGE, false, offsetof(OH, SizeOfImage), 32, 0x00052000, L"00052000"},
    {IDC_SIZE_OF_HEADERS, false, offsetof(OH, SizeOfHeaders), 32, 0x00000400, L"00000400"},
    {IDC_SECTION_ALIGNMENT, false, offsetof(OH, SectionAlignment), 32, 0x00002000, L"00002000"},
    {IDC_FILE_ALIGNMENT, false, offsetof(OH, FileAlignment), 32, 0x00000200, L"00000200"},
    {IDC_SUBSYSTEM, false, offsetof(OH, Subsystem), 16, 0x0002, L"00000002"},
    {IDC_CHECKSUM, false, offsetof(OH, CheckSum), 32, 0x0005E0F1, L"5E0F1"},
    {IDC_DLL_CHARACTERISTICS, false, offsetof(OH, DllCharacteristics), 16, 0x0140, L"0140"},
};

PeBuilder KnownPe() {
    PeBuilder pe = MakePe();
    for (const KnownField& field : kKnownFields) {
        uint64_t at =
            (field.inFileHeader ? FileHeaderOffset(pe) : OptionalHeaderOffset(pe)) + field.offset;
        if (field.bits == 16)
            Put16(pe, at, static_cast<uint16_t>(field.value));
        else
            Put32(pe, at, field.value);
    }
    return pe;
}

std::wstring WidePath(const std::string& path) {
    return std::filesystem::path(path).wstring();
}

std::wstring WriteFixture(const PeBuilder& pe, const std::string& name) {
    return WidePath(WriteTempFile(pe, name));
}

std::wstring WriteFixtureBytes(const std::vector<uint8_t>& bytes, const std::string& name) {
    return WidePath(WriteTempBytes(bytes, name));
}

// Another process could now open the file for writing: nobody holds it.
bool FileIsFree(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// ---- Answering the windows that a command opens ----------------------------

struct SeenOpenDialog {
    bool seen = false;
    HWND owner = nullptr;
    std::wstring initialName;  // the file-name box when the dialog came up
    std::wstring folder;       // the folder it shows
    std::vector<std::wstring> filters;
};

struct SeenMessage {
    std::wstring caption;
    std::wstring text;
    HWND owner = nullptr;
    std::vector<std::wstring> fieldsMeanwhile;  // the main window's fields while it showed
    bool tableButtonsEnabledMeanwhile = false;
};

struct Seen {
    SeenOpenDialog openDialog;
    std::vector<SeenMessage> messages;
    HWND aboutOwner = nullptr;
    // A table window (section table or data directory) that came up: the
    // control that tells which, and its owner.
    int tableWindowMark = 0;
    HWND tableWindowOwner = nullptr;
};

// What to do in the open-file dialog: type `path` and press OK, or cancel.
struct OpenAnswer {
    std::wstring path;
    bool cancel = false;
};

constexpr int kFilterBox = 0x470;  // cmb1

// The section table window holds IDC_SECTION_LIST, the data directory window
// IDC_DATA_DIRECTORY_RVA_FIRST; 0 for any other window.
int TableWindowMark(HWND dialog) {
    for (int id : {IDC_SECTION_LIST, IDC_DATA_DIRECTORY_RVA_FIRST})
        if (GetDlgItem(dialog, id)) return id;
    return 0;
}

void RecordOpenDialog(HWND dialog, SeenOpenDialog* seen) {
    seen->seen = true;
    seen->owner = GetWindow(dialog, GW_OWNER);
    seen->initialName = WindowText(GetDlgItem(dialog, kOpenFileNameBox));
    wchar_t folder[MAX_PATH] = {};
    SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
    seen->folder = folder;
    HWND filters = GetDlgItem(dialog, kFilterBox);
    int count = static_cast<int>(SendMessageW(filters, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[64] = {};
        SendMessageW(filters, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        seen->filters.push_back(text);
    }
}

// Runs `action` on this thread while a second thread answers the open-file
// dialog as told, presses OK in every message box and in the about box, and
// records what each showed. `main` is the main window, whose fields are read
// while a message box is up.
Seen RunAnswering(HWND main, const OpenAnswer& answer, const std::function<void()>& action) {
    Seen seen;
    ::RunAnswering(
        action,
        [&](HWND dialog) {
            std::wstring title = WindowText(dialog);
            if (title == L"打开文件") {
                Sleep(100);  // let it settle on its folder
                RecordOpenDialog(dialog, &seen.openDialog);
                if (!answer.cancel)
                    SetWindowTextW(GetDlgItem(dialog, kOpenFileNameBox), answer.path.c_str());
                PostMessageW(GetDlgItem(dialog, answer.cancel ? IDCANCEL : IDOK), BM_CLICK, 0, 0);
            } else if (int mark = TableWindowMark(dialog)) {
                seen.tableWindowMark = mark;
                seen.tableWindowOwner = GetWindow(dialog, GW_OWNER);
                PostMessageW(dialog, WM_CLOSE, 0, 0);
            } else if (title == L"关于Marrowby") {
                seen.aboutOwner = GetWindow(dialog, GW_OWNER);
                PressOk(dialog);
            } else {
                SeenMessage message;
                message.caption = title;
                message.text = ItemText(dialog, 0xFFFF);
                message.owner = GetWindow(dialog, GW_OWNER);
                message.fieldsMeanwhile = FieldTexts(main);
                message.tableButtonsEnabledMeanwhile =
                    Enabled(main, IDC_SHOW_SECTIONS) && Enabled(main, IDC_SHOW_DATA_DIRECTORY);
                seen.messages.push_back(message);
                PressOk(dialog);
            }
            return true;
        },
        main);
    return seen;
}

// ---- The main window, modeless, shown ---------------------------------------

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        CloseMappedImage(&g_Image);
        window = CreateDialogFor(IDD_MAIN, MainDlgProc);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
    }
    void TearDown() override {
        DestroyWindow(window);
        CloseMappedImage(&g_Image);
    }

    // Presses "打开文件" through the window procedure, so its result is seen.
    Seen Load(const OpenAnswer& answer, INT_PTR* result = nullptr) {
        INT_PTR got = -1;
        Seen seen = RunAnswering(window, answer, [&] {
            got = MainDlgProc(window, WM_COMMAND, MAKEWPARAM(IDC_OPEN, BN_CLICKED),
                              reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_OPEN)));
        });
        if (result) *result = got;
        return seen;
    }

    void ExpectKnownFields() {
        for (const KnownField& field : kKnownFields)
            EXPECT_EQ(ItemText(window, field.controlId), field.text) << field.controlId;
    }

    HWND window = nullptr;
};

TEST_F(MainWindow, StartsWithEmptyFieldsDisabledTableButtonsAndAnEmptyPathBox) {
    EXPECT_TRUE(AllEmpty(FieldTexts(window)));
    EXPECT_FALSE(Enabled(window, IDC_SHOW_SECTIONS));
    EXPECT_FALSE(Enabled(window, IDC_SHOW_DATA_DIRECTORY));
    EXPECT_EQ(ItemText(window, IDC_PATH), L"");
    EXPECT_TRUE(Enabled(window, IDC_OPEN));
    EXPECT_EQ(g_Image.pBase, nullptr);
}

TEST_F(MainWindow, SetsOnlyTheSmallIconFromIcon110) {
    ASSERT_NE(g_hMainIcon, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0)),
              g_hMainIcon);
    EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
    // Icons from LoadIconW are shared: the same resource gives the same handle.
    EXPECT_EQ(g_hMainIcon, LoadIconW(g_hInstance, MAKEINTRESOURCEW(IDI_SMALL)));
    EXPECT_NE(g_hMainIcon, LoadIconW(g_hInstance, MAKEINTRESOURCEW(IDI_MARROWBY)));
}

TEST_F(MainWindow, LoadingAPeFileThroughTheOpenDialogFillsEveryFieldAndEnablesTheTables) {
    std::wstring path = WriteFixture(KnownPe(), "known.exe");
    INT_PTR result = 0;
    Seen seen = Load({path}, &result);
    EXPECT_TRUE(seen.openDialog.seen);
    EXPECT_TRUE(seen.messages.empty());
    EXPECT_EQ(result, 1);
    ExpectKnownFields();
    EXPECT_TRUE(Enabled(window, IDC_SHOW_SECTIONS));
    EXPECT_TRUE(Enabled(window, IDC_SHOW_DATA_DIRECTORY));
    EXPECT_EQ(ItemText(window, IDC_PATH), path);
    EXPECT_EQ(std::wstring(g_FilePath), path);
    EXPECT_NE(g_Image.pBase, nullptr);
    EXPECT_FALSE(FileIsFree(path)) << "the loaded file stays open";
}

TEST_F(MainWindow, TheOpenButtonRunsTheLoad) {
    std::wstring path = WriteFixture(KnownPe(), "button.exe");
    Seen seen = RunAnswering(window, {path},
                             [&] { SendMessageW(GetDlgItem(window, IDC_OPEN), BM_CLICK, 0, 0); });
    EXPECT_TRUE(seen.openDialog.seen);
    ExpectKnownFields();
}

TEST_F(MainWindow, OpenDialogIsOwnedStartsEmptyInTheCurrentFolderWithOneFilter) {
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    Seen seen = Load({L"", true});
    ASSERT_TRUE(seen.openDialog.seen);
    EXPECT_EQ(seen.openDialog.owner, window);
    EXPECT_EQ(seen.openDialog.initialName, L"");
    EXPECT_EQ(_wcsicmp(seen.openDialog.folder.c_str(), current), 0)
        << seen.openDialog.folder << " vs " << current;
    EXPECT_EQ(seen.openDialog.filters, std::vector<std::wstring>{L"*.*"});
}

TEST_F(MainWindow, OpenDialogStartsEmptyEvenAfterALoad) {
    std::wstring path = WriteFixture(KnownPe(), "again.exe");
    Load({path});
    Seen seen = Load({L"", true});
    EXPECT_EQ(seen.openDialog.initialName, L"");
}

TEST_F(MainWindow, CancellingTheOpenDialogChangesNothing) {
    std::wstring path = WriteFixture(KnownPe(), "kept.exe");
    Load({path});
    const uint8_t* base = g_Image.pBase;
    INT_PTR result = -1;
    Seen seen = Load({L"", true}, &result);
    EXPECT_TRUE(seen.openDialog.seen);
    EXPECT_TRUE(seen.messages.empty());
    EXPECT_EQ(result, 0);
    ExpectKnownFields();
    EXPECT_TRUE(Enabled(window, IDC_SHOW_SECTIONS));
    EXPECT_TRUE(Enabled(window, IDC_SHOW_DATA_DIRECTORY));
    EXPECT_EQ(ItemText(window, IDC_PATH), path);
    EXPECT_EQ(g_Image.pBase, base);
}

TEST_F(MainWindow, CancellingTheFirstOpenDialogLeavesTheWindowEmpty) {
    INT_PTR result = -1;
    Load({L"", true}, &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(AllEmpty(FieldTexts(window)));
    EXPECT_FALSE(Enabled(window, IDC_SHOW_SECTIONS));
    EXPECT_EQ(ItemText(window, IDC_PATH), L"");
    EXPECT_EQ(g_Image.pBase, nullptr);
}

// ---- Failed loads -------------------------------------------------------------

enum class BadFile { NotPe, Empty, Locked, TooShortForSignature };

struct FailureRow {
    const char* name;
    BadFile kind;
    const wchar_t* message;
};

const FailureRow kFailures[] = {
    {"plain_text", BadFile::NotPe, L"无效的PE文件!"},
    {"mz_without_pe", BadFile::TooShortForSignature, L"无效的PE文件!"},
    {"empty_file", BadFile::Empty, L"载入文件失败!"},
    {"locked_file", BadFile::Locked, L"载入文件失败!"},
};

void PrintTo(const FailureRow& row, std::ostream* out) {
    *out << row.name;
}

class MainWindowFailure : public MainWindow, public ::testing::WithParamInterface<FailureRow> {};

// The message shows over the old fields; once it is dismissed the window is
// empty, the path box shows the new path and neither file is held open.
TEST_P(MainWindowFailure, ShowsItsMessageOverTheOldFieldsThenEmptiesTheWindow) {
    const FailureRow& row = GetParam();
    std::wstring good = WriteFixture(KnownPe(), std::string("before_") + row.name + ".exe");
    std::wstring bad;
    HANDLE lock = INVALID_HANDLE_VALUE;
    switch (row.kind) {
        case BadFile::NotPe:
            bad = WidePath(WriteTempBytes({'n', 'o', 't', ' ', 'a', ' ', 'P', 'E'}, "plain.txt"));
            break;
        case BadFile::TooShortForSignature: {
            PeBuilder pe = KnownPe();
            // "MZ" and e_lfanew, but "PE\0\0" cut off after its "PE"
            Resize(pe, pe.ntOffset + sizeof(pe::kNtSignature) - 2);
            bad = WriteFixture(pe, "cut.exe");
            break;
        }
        case BadFile::Empty:
            bad = WidePath(WriteTempBytes({}, "empty.bin"));
            break;
        case BadFile::Locked:
            bad = WriteFixture(KnownPe(), "locked.exe");
            lock = CreateFileW(bad.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(lock, INVALID_HANDLE_VALUE);
            break;
    }
    Load({good});
    ASSERT_NE(g_Image.pBase, nullptr);
    ASSERT_FALSE(FileIsFree(good));

    INT_PTR result = -1;
    Seen seen = Load({bad}, &result);
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);

    ASSERT_EQ(seen.messages.size(), 1u);
    const SeenMessage& message = seen.messages[0];
    EXPECT_EQ(message.text, row.message);
    EXPECT_EQ(message.caption, L"消息");
    EXPECT_EQ(message.owner, window);
    std::vector<std::wstring> oldFields;
    for (int id : kFieldIds) {
        for (const KnownField& field : kKnownFields)
            if (field.controlId == id) oldFields.push_back(field.text);
    }
    EXPECT_EQ(message.fieldsMeanwhile, oldFields);
    EXPECT_TRUE(message.tableButtonsEnabledMeanwhile);

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(AllEmpty(FieldTexts(window)));
    EXPECT_FALSE(Enabled(window, IDC_SHOW_SECTIONS));
    EXPECT_FALSE(Enabled(window, IDC_SHOW_DATA_DIRECTORY));
    EXPECT_EQ(ItemText(window, IDC_PATH), bad);
    EXPECT_EQ(g_Image.pBase, nullptr);
    EXPECT_EQ(g_Image.hFile, nullptr);
    EXPECT_EQ(g_Image.hMapping, nullptr);
    EXPECT_TRUE(FileIsFree(good));
    EXPECT_TRUE(FileIsFree(bad));

    // Closing now releases nothing a second time.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_Image.pBase, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, MainWindowFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Files whose headers are cut short --------------------------------------

// The file-header values of a second file, each unlike KnownPe's, so that the
// window shows whose value it holds.
const KnownField kOtherFileHeader[] = {
    {IDC_MACHINE, true, offsetof(FH, Machine), 16, 0x01C4, L"01C4"},
    {IDC_NUMBER_OF_SECTIONS, true, offsetof(FH, NumberOfSections), 16, 0x0005, L"0005"},
    {IDC_TIME_DATE_STAMP, true, offsetof(FH, TimeDateStamp), 32, 0x0BADF00D, L"0BADF00D"},
    {IDC_POINTER_TO_SYMBOL_TABLE, true, offsetof(FH, PointerToSymbolTable), 32, 0x00001234,
     L"00001234"},
    {IDC_NUMBER_OF_SYMBOLS, true, offsetof(FH, NumberOfSymbols), 32, 0x00000021, L"00000021"},
    {IDC_SIZE_OF_OPTIONAL_HEADER, true, offsetof(FH, SizeOfOptionalHeader), 16, 0x00F0, L"00F0"},
    {IDC_CHARACTERISTICS, true, offsetof(FH, Characteristics), 16, 0x2102, L"2102"},
};

// KnownPe with the file-header values above, cut `keptAfterSignature` bytes
// past "PE\0\0".
PeBuilder OtherPeCut(size_t keptAfterSignature) {
    PeBuilder pe = KnownPe();
    for (const KnownField& field : kOtherFileHeader) {
        uint64_t at = FileHeaderOffset(pe) + field.offset;
        if (field.bits == 16)
            Put16(pe, at, static_cast<uint16_t>(field.value));
        else
            Put32(pe, at, field.value);
    }
    Resize(pe, FileHeaderOffset(pe) + keptAfterSignature);
    return pe;
}

// The eighteen texts (in kFieldIds order) of a window whose file-header fields
// hold the first seven entries of `fileHeader` (empty for null) and whose
// optional-header fields hold KnownPe's values or are empty.
std::vector<std::wstring> ExpectedFields(const KnownField* fileHeader, bool knownOptionalHeader) {
    std::vector<std::wstring> texts;
    for (int id : kFieldIds) {
        std::wstring text;
        for (const KnownField& field : kKnownFields)
            if (field.controlId == id && !field.inFileHeader && knownOptionalHeader)
                text = field.text;
        for (size_t i = 0; fileHeader && i < std::size(kOtherFileHeader); ++i)
            if (fileHeader[i].controlId == id) text = fileHeader[i].text;
        texts.push_back(text);
    }
    return texts;
}

// The data directory window as "数据目录" opened it over the main window: its
// 32 value fields, and the message each table button gave.
struct SeenDataDirectory {
    bool seen = false;
    HWND dialog = nullptr;
    HWND owner = nullptr;
    std::vector<std::wstring> fields;  // RVA and size of entry 0, then of entry 1, ...
    SeenBox exportsButton;
    SeenBox importsButton;
};

SeenDataDirectory* g_DataDirectorySeen = nullptr;

BOOL CALLBACK FindDataDirectory(HWND window, LPARAM param) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window) ||
        TableWindowMark(window) != IDC_DATA_DIRECTORY_RVA_FIRST)
        return TRUE;
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
}

// Runs inside the data directory window's modal loop: reads it, presses its
// two table buttons (each message box answered), and closes it.
void CALLBACK InspectDataDirectory(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDataDirectory, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr || g_DataDirectorySeen == nullptr) return;  // not up yet
    KillTimer(nullptr, timer);
    SeenDataDirectory& seen = *g_DataDirectorySeen;
    seen.seen = true;
    seen.dialog = dialog;
    seen.owner = GetWindow(dialog, GW_OWNER);
    for (int entry = 0; entry < 16; ++entry) {
        seen.fields.push_back(ItemText(dialog, IDC_DATA_DIRECTORY_RVA_FIRST + entry));
        seen.fields.push_back(ItemText(dialog, IDC_DATA_DIRECTORY_SIZE_FIRST + entry));
    }
    auto press = [dialog](int button) {
        return RunAnsweringMessageBox(
            [&] { SendMessageW(GetDlgItem(dialog, button), BM_CLICK, 0, 0); });
    };
    seen.exportsButton = press(IDC_SHOW_EXPORTS);
    seen.importsButton = press(IDC_SHOW_IMPORTS);
    SendMessageW(dialog, WM_CLOSE, 0, 0);
}

// Presses "数据目录" in `main` and inspects the window it opens.
SeenDataDirectory OpenDataDirectory(HWND main) {
    SeenDataDirectory seen;
    g_DataDirectorySeen = &seen;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, InspectDataDirectory);
    SendMessageW(GetDlgItem(main, IDC_SHOW_DATA_DIRECTORY), BM_CLICK, 0, 0);
    KillTimer(nullptr, timer);  // in case the window never came up
    g_DataDirectorySeen = nullptr;
    return seen;
}

// The program's own flow never shows these, but an image whose headers are cut
// short after "PE\0\0" does: each missing header is reported over what the
// window showed before, and once the load has ended no field shows a value
// the new file does not hold, even where an earlier file had filled it.
struct MissingHeaderRow {
    const char* name;
    bool goodFileFirst;         // a complete file is loaded before the cut one
    size_t keptAfterSignature;  // bytes of the cut file past "PE\0\0"
    std::vector<std::wstring> messages;
    bool fileHeaderShown;
};

void PrintTo(const MissingHeaderRow& row, std::ostream* out) {
    *out << row.name;
}

class MainWindowMissingHeader : public MainWindow,
                                public ::testing::WithParamInterface<MissingHeaderRow> {};

TEST_P(MainWindowMissingHeader, ReportsEachMissingHeaderAndLeavesItsFieldsEmpty) {
    const MissingHeaderRow& row = GetParam();
    if (row.goodFileFirst) {
        Load({WriteFixture(KnownPe(), std::string(row.name) + "_before.exe")});
        ASSERT_EQ(FieldTexts(window), ExpectedFields(kKnownFields, true));
    }
    std::wstring path =
        WriteFixture(OtherPeCut(row.keptAfterSignature), std::string(row.name) + ".exe");
    INT_PTR result = -1;
    Seen seen = Load({path}, &result);

    // Each message shows over what was on screen: the earlier file's values,
    // or this file's file header once it has been shown.
    const KnownField* oldFileHeader = row.goodFileFirst ? kKnownFields : nullptr;
    std::vector<std::wstring> meanwhile =
        ExpectedFields(row.fileHeaderShown ? kOtherFileHeader : oldFileHeader, row.goodFileFirst);
    std::vector<std::wstring> texts;
    for (const SeenMessage& message : seen.messages) {
        texts.push_back(message.text);
        EXPECT_EQ(message.caption, L"消息");
        EXPECT_EQ(message.owner, window);
        EXPECT_EQ(message.fieldsMeanwhile, meanwhile) << message.text;
        EXPECT_TRUE(message.tableButtonsEnabledMeanwhile);
    }
    EXPECT_EQ(texts, row.messages);

    EXPECT_EQ(result, 1);
    EXPECT_EQ(FieldTexts(window),
              ExpectedFields(row.fileHeaderShown ? kOtherFileHeader : nullptr, false));
    EXPECT_TRUE(Enabled(window, IDC_SHOW_SECTIONS));
    EXPECT_TRUE(Enabled(window, IDC_SHOW_DATA_DIRECTORY));
    EXPECT_EQ(ItemText(window, IDC_PATH), path);

    // Without an optional header the data directory window has no values and
    // neither table to open.
    SeenDataDirectory dataDirectory = OpenDataDirectory(window);
    ASSERT_TRUE(dataDirectory.seen);
    EXPECT_EQ(dataDirectory.owner, window);
    EXPECT_EQ(dataDirectory.fields, std::vector<std::wstring>(32));
    EXPECT_EQ(dataDirectory.exportsButton.text, L"没有导出符号表!");
    EXPECT_EQ(dataDirectory.importsButton.text, L"没有导入符号表!");
    for (const SeenBox& box : {dataDirectory.exportsButton, dataDirectory.importsButton}) {
        EXPECT_EQ(box.caption, L"消息");
        EXPECT_EQ(box.owner, dataDirectory.dialog);
    }
}

const std::vector<std::wstring> kBothHeadersMissing = {L"无法获取PE文件头!", L"无法获取PE选项头!"};
const std::vector<std::wstring> kOptionalHeaderMissing = {L"无法获取PE选项头!"};

INSTANTIATE_TEST_SUITE_P(
    Files, MainWindowMissingHeader,
    ::testing::Values(
        MissingHeaderRow{"no_file_header", false, sizeof(FH) - 1, kBothHeadersMissing, false},
        MissingHeaderRow{"no_optional_header", false, sizeof(FH) + pe::kOptionalHeaderFixedPart - 1,
                         kOptionalHeaderMissing, true},
        MissingHeaderRow{"good_file_then_cut_in_file_header", true, sizeof(FH) / 2,
                         kBothHeadersMissing, false},
        MissingHeaderRow{"good_file_then_cut_in_optional_header", true,
                         sizeof(FH) + offsetof(OH, MajorOperatingSystemVersion),
                         kOptionalHeaderMissing, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Both messages show over the fields as they were: neither header writes a
// field of its own (its fields are emptied only after both messages).
TEST_F(MainWindow, AMissingHeaderIsReportedAndWritesNoneOfItsFields) {
    PeBuilder pe = KnownPe();
    Resize(pe, FileHeaderOffset(pe) + sizeof(FH) - 1);
    std::wstring path = WriteFixture(pe, "cut_headers.exe");
    for (int id : kFieldIds) SetDlgItemTextW(window, id, L"KEEP");
    Seen seen = Load({path});
    ASSERT_EQ(seen.messages.size(), 2u);
    const SeenMessage& fileHeader = seen.messages[0];
    const SeenMessage& optionalHeader = seen.messages[1];
    EXPECT_EQ(fileHeader.text, L"无法获取PE文件头!");
    EXPECT_EQ(optionalHeader.text, L"无法获取PE选项头!");
    for (const SeenMessage& box : {fileHeader, optionalHeader}) {
        EXPECT_EQ(box.caption, L"消息");
        EXPECT_EQ(box.owner, window);
    }
    // The fields while the last message showed, after both headers were shown.
    for (size_t i = 0; i < std::size(kFieldIds); ++i)
        EXPECT_EQ(optionalHeader.fieldsMeanwhile.at(i), L"KEEP") << kFieldIds[i];
}

// ---- Switching the window's state ---------------------------------------------

// Records, per control, the order in which the fields are emptied and the
// buttons switched.
std::vector<int>* g_Events = nullptr;
WNDPROC g_EditProc = nullptr;
WNDPROC g_ButtonProc = nullptr;

LRESULT CALLBACK RecordingEdit(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT && g_Events) g_Events->push_back(GetDlgCtrlID(control));
    return CallWindowProcW(g_EditProc, control, message, wParam, lParam);
}

LRESULT CALLBACK RecordingButton(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENABLE && g_Events) g_Events->push_back(GetDlgCtrlID(control));
    return CallWindowProcW(g_ButtonProc, control, message, wParam, lParam);
}

// A failed load empties the window: the fields and buttons are switched in
// this order, and nothing else of them is touched on the way.
TEST_F(MainWindow, EmptyingGoesThroughOptionalThenFileHeaderFieldsThenSectionsThenDataDirectory) {
    std::wstring notPe = WriteFixtureBytes({'M', 'Z', 'n', 'o'}, "emptying.bin");
    for (int id : kFieldIds) {
        WNDPROC old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            GetDlgItem(window, id), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingEdit)));
        g_EditProc = old;
    }
    for (int id : {IDC_SHOW_SECTIONS, IDC_SHOW_DATA_DIRECTORY}) {
        EnableWindow(GetDlgItem(window, id), TRUE);
        g_ButtonProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            GetDlgItem(window, id), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingButton)));
    }
    std::vector<int> events;
    g_Events = &events;
    Load({notPe});
    g_Events = nullptr;
    std::vector<int> expected(std::begin(kFieldIds), std::end(kFieldIds));
    expected.push_back(IDC_SHOW_SECTIONS);
    expected.push_back(IDC_SHOW_DATA_DIRECTORY);
    EXPECT_EQ(events, expected);
}

// A PE image without headers enables both buttons before either message and
// writes no field; two failed loads in a row leave the window empty and its
// buttons disabled, and the path box as the load set it.
TEST_F(MainWindow, EnablingLeavesTheTextsAndEmptyingTwiceStaysEmptyAndDisabled) {
    PeBuilder headerless = KnownPe();
    Resize(headerless, FileHeaderOffset(headerless) + sizeof(FH) - 1);
    for (int id : kFieldIds) SetDlgItemTextW(window, id, L"ABCD");
    Seen seen = Load({WriteFixture(headerless, "enabling.exe")});
    ASSERT_FALSE(seen.messages.empty());
    const SeenMessage& enabled = seen.messages[0];
    for (const std::wstring& text : enabled.fieldsMeanwhile) EXPECT_EQ(text, L"ABCD");
    EXPECT_TRUE(enabled.tableButtonsEnabledMeanwhile);

    std::wstring notPe = WriteFixtureBytes({'M', 'Z', 'n', 'o'}, "emptying_twice.bin");
    for (int id : kFieldIds) SetDlgItemTextW(window, id, L"ABCD");
    Load({notPe});
    Load({notPe});
    EXPECT_TRUE(AllEmpty(FieldTexts(window)));
    EXPECT_FALSE(Enabled(window, IDC_SHOW_SECTIONS));
    EXPECT_FALSE(Enabled(window, IDC_SHOW_DATA_DIRECTORY));
    EXPECT_EQ(ItemText(window, IDC_PATH), notPe);
}

// ---- Keys and commands that do nothing ---------------------------------------

TEST_F(MainWindow, CommandsOneAndTwoDoNothing) {
    std::wstring path = WriteFixture(KnownPe(), "keys.exe");
    Load({path});
    for (WORD command : {IDOK, IDCANCEL}) {
        EXPECT_EQ(MainDlgProc(window, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0), FALSE);
    }
    // The Enter and Escape keys, as the dialog manager turns them into commands.
    SetFocus(GetDlgItem(window, IDC_PATH));
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        MSG message = {GetDlgItem(window, IDC_PATH), WM_KEYDOWN, key, 0, 0, {0, 0}};
        EXPECT_TRUE(IsDialogMessageW(window, &message));
        PumpMessages(20);
    }
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    ExpectKnownFields();
    EXPECT_NE(g_Image.pBase, nullptr);
}

TEST_F(MainWindow, AboutCommandOpensTheAboutBoxOwnedByTheMainWindow) {
    Seen seen = RunAnswering(window, {},
                             [&] { SendMessageW(GetDlgItem(window, IDC_ABOUT), BM_CLICK, 0, 0); });
    EXPECT_EQ(seen.aboutOwner, window);
}

struct TableButtonRow {
    const char* name;
    int button;
    int templateId;
    int mark;  // a control only that window has
};

void PrintTo(const TableButtonRow& row, std::ostream* out) {
    *out << row.name;
}

class MainWindowTableButton : public MainWindow,
                              public ::testing::WithParamInterface<TableButtonRow> {};

TEST_P(MainWindowTableButton, OpensItsWindowOwnedByTheMainWindow) {
    const TableButtonRow& row = GetParam();
    if (!FindResourceW(nullptr, MAKEINTRESOURCEW(row.templateId), RT_DIALOG))
        GTEST_SKIP() << "template " << row.templateId << " is not part of this build yet";
    Load({WriteFixture(KnownPe(), std::string(row.name) + ".exe")});
    ASSERT_TRUE(Enabled(window, row.button));
    Seen seen = RunAnswering(window, {},
                             [&] { SendMessageW(GetDlgItem(window, row.button), BM_CLICK, 0, 0); });
    EXPECT_EQ(seen.tableWindowMark, row.mark);
    EXPECT_EQ(seen.tableWindowOwner, window);
    EXPECT_TRUE(seen.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MainWindowTableButton,
    ::testing::Values(TableButtonRow{"sections", IDC_SHOW_SECTIONS, IDD_SECTIONS, IDC_SECTION_LIST},
                      TableButtonRow{"data_directory", IDC_SHOW_DATA_DIRECTORY, IDD_DATA_DIRECTORY,
                                     IDC_DATA_DIRECTORY_RVA_FIRST}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The modal main window, as WinMain runs it ---------------------------------

std::function<void(HWND)>* g_OnceUp = nullptr;

void CALLBACK OnceUpTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND main = FindWindowW(L"#32770", L"PE文件分析器");
    if (g_OnceUp && main) (*g_OnceUp)(main);
}

// Runs IDD_MAIN modal with no owner; once it is up, `step` runs on this
// thread. Returns DialogBoxParamW's result.
INT_PTR RunMainModal(const std::function<void(HWND)>& step) {
    std::function<void(HWND)> copy = step;
    g_OnceUp = &copy;
    SetTimer(nullptr, 0, 100, OnceUpTimer);
    INT_PTR result =
        DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDlgProc, 0);
    g_OnceUp = nullptr;
    return result;
}

TEST(MainWindowModal, LoadThenExitReleasesTheFileAndEndsTheDialogWithZero) {
    std::wstring path = WriteFixture(KnownPe(), "modal.exe");
    bool loaded = false;
    INT_PTR result = RunMainModal([&](HWND main) {
        RunAnswering(main, {path},
                     [&] { SendMessageW(GetDlgItem(main, IDC_OPEN), BM_CLICK, 0, 0); });
        loaded = ItemText(main, IDC_MACHINE) == L"014C" && g_Image.pBase != nullptr;
        SendMessageW(GetDlgItem(main, IDC_EXIT), BM_CLICK, 0, 0);
    });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_Image.pBase, nullptr);
    EXPECT_TRUE(FileIsFree(path));
}

TEST(MainWindowModal, TheCloseBoxReleasesTheFileAndEndsTheDialog) {
    std::wstring path = WriteFixture(KnownPe(), "closebox.exe");
    INT_PTR result = RunMainModal([&](HWND main) {
        RunAnswering(main, {path},
                     [&] { SendMessageW(GetDlgItem(main, IDC_OPEN), BM_CLICK, 0, 0); });
        SendMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_Image.pBase, nullptr);
    EXPECT_TRUE(FileIsFree(path));
}

// ---- Long paths -----------------------------------------------------------------

// A folder under the temporary folder whose path, with `fileName`, makes a
// path of exactly `length` units.
std::wstring PathOfLength(size_t length, const std::wstring& fileName) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / L"marrowby_long";
    std::wstring base = folder.wstring();
    size_t padding = length - base.size() - 1 - fileName.size();
    std::wstring inner = base + L"\\" + std::wstring(padding - 1, L'd');
    std::filesystem::create_directories(inner);
    return inner + L"\\" + fileName;
}

TEST_F(MainWindow, APathOf259UnitsCanBeChosenAndLoaded) {
    std::wstring path = PathOfLength(259, L"long.exe");
    ASSERT_EQ(path.size(), 259u);
    PeBuilder pe = KnownPe();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, pe.bytes.data(), static_cast<DWORD>(pe.bytes.size()), &written, nullptr);
    CloseHandle(file);
    INT_PTR result = -1;
    Load({path}, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ItemText(window, IDC_PATH), path);
    ExpectKnownFields();
}

// ---- The program itself ---------------------------------------------------------

TEST(Program, StartsIntoItsMainWindowAndExitsWithZeroWhenItIsClosed) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program = (std::filesystem::path(self).parent_path().parent_path() / L"app" /
                            L"marrowby" / L"marrowby.exe")
                               .wstring();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = L"\"" + program + L"\" ignored arguments";
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &process));
    HWND main = nullptr;
    for (int i = 0; i < 500 && !(main && IsWindowVisible(main)); ++i) {
        main = FindWindowW(L"#32770", L"PE文件分析器");
        Sleep(20);
    }
    ASSERT_NE(main, nullptr);
    DWORD owner = 0;
    GetWindowThreadProcessId(main, &owner);
    EXPECT_EQ(owner, process.dwProcessId);
    EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD exitCode = 1234;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace
