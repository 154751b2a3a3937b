// The data directory window on its real template: the 32 fields, the labels
// beside them, the two table buttons and their messages, and closing only
// through WM_CLOSE or "退出".
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_helpers.h"
#include "image/mapped_image.h"
#include "image/pe_format.h"
#include "res/resource.h"
#include "support/product_seams.h"
#include "support/dialog_template_win32.h"
#include "support/every_window_win32.h"
#include "support/modal_steps_win32.h"
#include "views/data_directory_rows.h"
#include "views/data_directory_window.h"
#include "views/globals.h"
#include "views/window_list.h"

namespace {

// The windows this one's table buttons open, as the list of every window
// pairs them (support/every_window_win32.h).
std::vector<const WindowDialog*> TableWindows() {
    std::vector<const WindowDialog*> tables;
    for (const WindowDialog& window : EveryWindow())
        if (window.description->openerTemplateId == IDD_DATA_DIRECTORY) tables.push_back(&window);
    return tables;
}

std::vector<int> TableButtons() {
    std::vector<int> buttons;
    for (const WindowDialog* window : TableWindows())
        buttons.push_back(window->description->openerButton);
    return buttons;
}

// The dialog, created modeless on its template, with g_Image loaded from `pe`.
struct DataDirectoryWindow {
    HWND dialog = nullptr;
    explicit DataDirectoryWindow(const PeBuilder& pe) {
        LoadIntoGImage(pe, "data_directory.dll");
        dialog = CreateDialogFor(IDD_DATA_DIRECTORY, DataDirDlgProc);
    }
    ~DataDirectoryWindow() {
        if (IsWindow(dialog)) DestroyWindow(dialog);
        CloseMappedImage(&g_Image);
    }
};

std::wstring Hex8Wide(uint32_t value) {
    wchar_t buffer[16];
    wsprintfW(buffer, L"%08lX", static_cast<unsigned long>(value));
    return buffer;
}

const wchar_t* const kLabels[16] = {
    L"导出符号表", L"导入符号表",       L"资源数据", L"异常目录",  L"安全目录",   L"重定位表",
    L"调试目录",   L"版权信息",         L"机器值",   L"TLS目录表", L"载入配置表", L"绑定的导入表",
    L"IAT",        L"延迟加载的导入表", L"COM",      L"未使用"};

// One section holding RVAs 0x1000 to 0x1FFF; the export entry lies outside
// it, the import entry is 0.
PeBuilder NoTables() {
    PeBuilder pe = MakePe();
    AddDataSection(pe, 0x1000, 0x400, 0x1000);
    SetDirectory(pe, 0, 0x9000, 0x40);
    SetDirectory(pe, 1, 0, 0x28);
    return pe;
}

TEST(DataDirectoryWindow, ShowsTheThirtyTwoValuesInTheirFields) {
    PeBuilder pe = MakePe();
    for (int i = 0; i < 16; ++i) SetDirectory(pe, i, 0xB0000000 + 0x10000 * i + i, 0x100 * i + 7);
    DataDirectoryWindow window(pe);
    ASSERT_NE(window.dialog, nullptr);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(ItemText(window.dialog, 1001 + i), Hex8Wide(0xB0000000 + 0x10000 * i + i)) << i;
        EXPECT_EQ(ItemText(window.dialog, 1017 + i), Hex8Wide(0x100 * i + 7)) << i;
    }
    EXPECT_EQ(ItemText(window.dialog, 1016), L"B00F000F");
    EXPECT_EQ(ItemText(window.dialog, 1032), L"00000F07");
}

TEST(DataDirectoryWindow, ControlTableHoldsRvaAndSizeFieldsOfEachEntry) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(kDataDirectoryCellControls[2 * i], 1001 + i);
        EXPECT_EQ(kDataDirectoryCellControls[2 * i + 1], 1017 + i);
    }
}

struct CutCase {
    uint64_t optionalHeaderBytes;  // bytes of the optional header in the file
    int shownValues;               // rva, size, rva, ... that are filled
};

TEST(DataDirectoryWindow, ValuesOutsideTheFileLeaveTheirFieldsEmpty) {
    // Short of the data directory; its first byte; three values of it; one
    // byte short of its end; the whole header.
    const uint64_t directory = pe::kOptionalHeaderFixedPart;
    const uint64_t entry = sizeof(pe::IMAGE_DATA_DIRECTORY);
    const CutCase cases[] = {{directory - 1, 0},
                             {directory, 0},
                             {directory + entry + entry / 2, 3},
                             {pe::DataDirectoryEntryOffset(pe::kDirectoryEntryCount) - 1, 31},
                             {sizeof(pe::IMAGE_OPTIONAL_HEADER32), 32}};
    for (const CutCase& c : cases) {
        PeBuilder pe = MakePe();
        for (int i = 0; i < 16; ++i) SetDirectory(pe, i, 0x1000 + i, 0x2000 + i);
        Resize(pe, OptionalHeaderOffset(pe) + c.optionalHeaderBytes);
        DataDirectoryWindow window(pe);
        for (int value = 0; value < 32; ++value) {
            int entry = value / 2;
            std::wstring text = ItemText(window.dialog, (value % 2 ? 1017 : 1001) + entry);
            std::wstring expected =
                value < c.shownValues ? Hex8Wide((value % 2 ? 0x2000 : 0x1000) + entry) : L"";
            EXPECT_EQ(text, expected) << c.optionalHeaderBytes << " value " << value;
        }
    }
}

struct MissingCase {
    int button;
    std::wstring message;
};

// Every table button, then the first again: a second press says it again.
TEST(DataDirectoryWindow, MissingTableButtonsSayWhatIsMissing) {
    DataDirectoryWindow window(NoTables());
    std::vector<MissingCase> cases;
    for (const WindowDialog* table : TableWindows())
        cases.push_back(
            {table->description->openerButton, Wide(table->description->blocks[0].missingMessage)});
    ASSERT_GE(cases.size(), 2u);
    EXPECT_EQ(cases[0].message, L"没有导出符号表!");
    EXPECT_EQ(cases[1].message, L"没有导入符号表!");
    cases.push_back(cases[0]);
    for (const MissingCase& c : cases) {
        INT_PTR result = 0;
        SeenBox box = RunAnsweringMessageBox([&] {
            result = DataDirDlgProc(window.dialog, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED),
                                    reinterpret_cast<LPARAM>(GetDlgItem(window.dialog, c.button)));
        });
        EXPECT_EQ(result, TRUE) << c.button;
        EXPECT_TRUE(box.seen) << c.button;
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, L"消息");
        EXPECT_EQ(box.owner, window.dialog);
        EXPECT_TRUE(IsWindow(window.dialog));
        EXPECT_EQ(ItemText(window.dialog, 1001), L"00009000");  // unchanged
    }
}

TEST(DataDirectoryWindow, WithoutAnOptionalHeaderBothButtonsReportMissingTables) {
    PeBuilder pe = MakePe();
    Resize(pe, OptionalHeaderOffset(pe) + pe::kOptionalHeaderFixedPart - 1);
    DataDirectoryWindow window(pe);
    for (int button : TableButtons()) {
        SeenBox box = RunAnsweringMessageBox(
            [&] { SendMessageW(window.dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); });
        EXPECT_TRUE(box.seen) << button;
    }
    EXPECT_EQ(ItemText(window.dialog, 1001), L"");
}

// What a table button opened: the dialog owned by the data directory window.
struct Opened {
    HWND owner = nullptr;
    bool seen = false;
    LONG_PTR proc = 0;
    std::wstring title;
};
Opened* g_Opened = nullptr;

BOOL CALLBACK FindOwned(HWND window, LPARAM) {
    if (GetWindow(window, GW_OWNER) != g_Opened->owner || !IsWindowVisible(window)) return TRUE;
    g_Opened->seen = true;
    g_Opened->proc = GetWindowLongPtrW(window, DWLP_DLGPROC);
    g_Opened->title = WindowText(window);
    SendMessageW(window, WM_CLOSE, 0, 0);
    return FALSE;
}

void CALLBACK CloseOwnedTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (g_Opened && !g_Opened->seen) EnumThreadWindows(GetCurrentThreadId(), FindOwned, 0);
}

// One section holding RVAs 0x1000 to 0x1FFF with every entry inside it: the
// export entry with a zero Size, the import entry, and every other entry at
// zero bytes, so that the button of any entry's window opens it.
PeBuilder EveryTableInASection() {
    PeBuilder pe = MakePe();
    AddDataSection(pe, 0x1000, 0x400, 0x1000);
    SetDirectory(pe, 0, 0x1000, 0);
    SetDirectory(pe, 1, 0x1800, 0x28);
    for (int entry = 2; entry < 16; ++entry) SetDirectory(pe, entry, 0x1C00, 0x28);
    return pe;
}

// A table whose entry leads into a section opens its window, owned by this
// one, and no message; a zero Size does not matter.
TEST(DataDirectoryWindow, TableButtonsOpenTheirWindowsOverThisOne) {
    DataDirectoryWindow window(EveryTableInASection());
    ASSERT_GE(TableWindows().size(), 2u);
    for (const WindowDialog* table : TableWindows()) {
        const int button = table->description->openerButton;
        Opened opened;
        opened.owner = window.dialog;
        g_Opened = &opened;
        UINT_PTR timer = SetTimer(nullptr, 0, 100, CloseOwnedTimer);
        SeenBox box = RunAnsweringMessageBox(
            [&] { SendMessageW(window.dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); });
        KillTimer(nullptr, timer);
        g_Opened = nullptr;
        EXPECT_FALSE(box.seen) << button << ": " << std::string(box.text.begin(), box.text.end());
        EXPECT_NE(
            FindResourceW(g_hInstance, MAKEINTRESOURCEW(table->description->templateId), RT_DIALOG),
            nullptr)
            << table->name << ": its template is not in the resources";
        EXPECT_TRUE(opened.seen) << table->name;
        EXPECT_EQ(opened.proc, reinterpret_cast<LONG_PTR>(table->proc)) << table->name;
        EXPECT_TRUE(IsWindowEnabled(window.dialog));
    }
}

// The window indexes the sections as it opens and answers both buttons from
// that index: each press costs only the index of the window it opens.
TEST(DataDirectoryWindow, ButtonsReuseTheIndexMadeAtOpening) {
    PeBuilder pe = EveryTableInASection();
    uint64_t before = RvaIndexBuildCount();
    DataDirectoryWindow window(pe);
    EXPECT_EQ(RvaIndexBuildCount() - before, 1u);
    for (int button : TableButtons()) {
        Opened opened;
        opened.owner = window.dialog;
        g_Opened = &opened;
        UINT_PTR timer = SetTimer(nullptr, 0, 100, CloseOwnedTimer);
        uint64_t pressed = RvaIndexBuildCount();
        RunAnsweringMessageBox(
            [&] { SendMessageW(window.dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); });
        KillTimer(nullptr, timer);
        g_Opened = nullptr;
        EXPECT_TRUE(opened.seen) << button;
        EXPECT_EQ(RvaIndexBuildCount() - pressed, 1u) << button;
    }
}

TEST(DataDirectoryWindow, OnlyTheThreeButtonsAreHandled) {
    DataDirectoryWindow window(NoTables());
    EXPECT_EQ(DataDirDlgProc(window.dialog, WM_COMMAND, IDCANCEL, 0), FALSE);
    EXPECT_EQ(DataDirDlgProc(window.dialog, WM_COMMAND, IDOK, 0), FALSE);
    EXPECT_EQ(DataDirDlgProc(window.dialog, WM_COMMAND, 1001, 0), FALSE);
    EXPECT_EQ(DataDirDlgProc(window.dialog, WM_NOTIFY, 0, 0), FALSE);
    EXPECT_TRUE(IsWindow(window.dialog));
    EXPECT_EQ(DataDirDlgProc(window.dialog, WM_COMMAND, IDC_CLOSE, 0), TRUE);
}

TEST(DataDirectoryWindow, EscapeLeavesTheWindowOpen) {
    LoadIntoGImage(NoTables(), "escape.dll");
    ExpectEscapeLeavesDialogOpen(IDD_DATA_DIRECTORY, DataDirDlgProc);
    CloseMappedImage(&g_Image);
}

// "退出" ends the window exactly as its close box does: result 0. Only the
// low 16 bits of wParam name the command.
TEST(DataDirectoryWindow, ExitButtonClosesLikeTheCloseBox) {
    LoadIntoGImage(NoTables(), "close.dll");
    const std::vector<NamedStep> cases = {
        {"click on 退出",
         [](HWND dialog) { SendMessageW(GetDlgItem(dialog, IDC_CLOSE), BM_CLICK, 0, 0); }},
        {"command 115 with a notification code",
         [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_CLOSE, 0x1234), 0); }},
        {"close box", [](HWND dialog) { SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"WM_CLOSE", [](HWND dialog) { SendMessageW(dialog, WM_CLOSE, 0, 0); }},
    };
    ExpectEachStepEndsDialogWithZero(IDD_DATA_DIRECTORY, DataDirDlgProc, cases);
    CloseMappedImage(&g_Image);
}

TEST(DataDirectoryWindow, TemplateIsACentredModalDialogWithCharsetOne) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_DATA_DIRECTORY);
    ASSERT_TRUE(dialog.found);
    EXPECT_EQ(dialog.title, L"数据目录");
    EXPECT_EQ(dialog.cx, 257);
    EXPECT_EQ(dialog.cy, 223);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    EXPECT_EQ(dialog.style, style);
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.typeface, L"Microsoft Sans Serif");
    EXPECT_EQ(dialog.charset, DEFAULT_CHARSET);
}

// Fields are typeable but not tab stops; each label sits right-aligned just
// left of its row, slightly lower than the fields.
TEST(DataDirectoryWindow, SixteenLabelledRowsOfTwoFields) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_DATA_DIRECTORY);
    ASSERT_TRUE(dialog.found);
    const DWORD fieldStyle =
        WS_CHILD | WS_VISIBLE | WS_BORDER | ES_RIGHT | ES_UPPERCASE | ES_AUTOHSCROLL;
    for (int i = 0; i < 16; ++i) {
        const short y = static_cast<short>(12 + 13 * i);
        for (DWORD id : {DWORD(1001 + i), DWORD(1017 + i)}) {
            const TemplateItem* field = FindTemplateItem(dialog, id);
            ASSERT_NE(field, nullptr) << id;
            EXPECT_EQ(_wcsicmp(field->className.c_str(), L"Edit"), 0) << id;
            EXPECT_EQ(field->style, fieldStyle) << id;
            EXPECT_EQ(field->x, id < 1017 ? 80 : 129) << id;
            EXPECT_EQ(field->y, y) << id;
            EXPECT_EQ(field->cx, 48) << id;
            EXPECT_EQ(field->cy, 12) << id;
        }
        const TemplateItem* label = nullptr;
        for (const TemplateItem& item : dialog.items)
            if (item.text == kLabels[i] && _wcsicmp(item.className.c_str(), L"Static") == 0)
                label = &item;
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->style & SS_TYPEMASK, static_cast<DWORD>(SS_RIGHT)) << i;
        EXPECT_GE(label->x + label->cx, 76) << i;
        EXPECT_LE(label->x + label->cx, 77) << i;
        EXPECT_GE(label->y, y + 1) << i;
        EXPECT_LE(label->y, y + 2) << i;
    }
}

struct ItemCase {
    std::wstring text;
    DWORD id;
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
};

// Every control of the template but the labels and fields: the two frames,
// the headings, the picture, the buttons of the described windows this one
// opens (in the order of the list, stacked from y 151 every 15 units, as the
// export and import buttons stand), and "退出" below them.
TEST(DataDirectoryWindow, FramesHeadingsPictureAndButtonsInTheirPlaces) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_DATA_DIRECTORY);
    ASSERT_TRUE(dialog.found);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD none = static_cast<DWORD>(IDC_STATIC);
    std::vector<ItemCase> cases = {
        {L"", none, 0, 0, 184, 222, child | SS_ETCHEDFRAME, 0},
        {L"", none, 190, 0, 62, 221, child | SS_ETCHEDFRAME, 0},
        {L"相对虚址", none, 80, 2, 48, 9, child | SS_CENTER, 0},
        {L"数据长度", none, 129, 2, 48, 9, child | SS_CENTER, 0},
        {L"#101", none, 211, 38, 21, 81, child | SS_BITMAP, 0},
        {L"退出", IDC_CLOSE, 196, 200, 50, 13, child | BS_PUSHBUTTON, WS_EX_STATICEDGE},
    };
    size_t tableButtons = 0;
    short y = 151;
    for (const WindowDescription* window : WindowDescriptions()) {
        if (window->openerTemplateId != IDD_DATA_DIRECTORY) continue;
        ++tableButtons;
        cases.push_back({Wide(window->title), static_cast<DWORD>(window->openerButton), 196, y, 50,
                         13, child | BS_PUSHBUTTON, WS_EX_STATICEDGE});
        y += 15;
    }
    ASSERT_GE(tableButtons, 2u);  // the export and import windows at least
    EXPECT_LE(y - 15 + 13, 200) << "the last table button overlaps 退出";
    for (const ItemCase& c : cases) {
        const TemplateItem* found = nullptr;
        for (const TemplateItem& item : dialog.items)
            if (item.id == c.id && item.text == c.text && item.x == c.x) found = &item;
        std::string name(c.text.begin(), c.text.end());
        ASSERT_NE(found, nullptr) << name << " at x " << c.x;
        EXPECT_EQ(found->y, c.y) << name;
        EXPECT_EQ(found->cx, c.cx) << name;
        EXPECT_EQ(found->cy, c.cy) << name;
        EXPECT_EQ(found->style, c.style) << name;
        EXPECT_EQ(found->exStyle, c.exStyle) << name;
    }
    // 16 labels, 32 fields, 2 frames, 2 headings, the picture, "退出" and the
    // table buttons.
    EXPECT_EQ(dialog.items.size(), 54u + tableButtons);
}

// The real window: every control is created (the picture too), and no button
// is a default button or a tab stop.
TEST(DataDirectoryWindow, CreatedButtonsAreNeitherDefaultNorTabStops) {
    DataDirectoryWindow window(NoTables());
    ASSERT_NE(window.dialog, nullptr);
    std::vector<int> buttons = TableButtons();
    buttons.push_back(IDC_CLOSE);
    for (int id : buttons) {
        HWND button = GetDlgItem(window.dialog, id);
        ASSERT_NE(button, nullptr) << id;
        LONG style = GetWindowLongW(button, GWL_STYLE);
        EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON) << id;
        EXPECT_EQ(style & WS_TABSTOP, 0) << id;
        EXPECT_NE(GetWindowLongW(button, GWL_EXSTYLE) & WS_EX_STATICEDGE, 0) << id;
    }
    for (int id = 1001; id <= 1032; ++id) {
        LONG style = GetWindowLongW(GetDlgItem(window.dialog, id), GWL_STYLE);
        EXPECT_EQ(style & (WS_TABSTOP | ES_READONLY), 0) << id;
    }
}

}  // namespace
