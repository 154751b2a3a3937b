// The section table window on its real template: columns, one row per
// section header in file order, multi-selection, no sorting, and closing only
// through WM_CLOSE.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_helpers.h"
#include "image/mapped_image.h"
#include "res/resource.h"
#include "support/dialog_template_win32.h"
#include "support/modal_steps_win32.h"
#include "views/globals.h"
#include "views/section_window.h"

namespace {

// The dialog, created modeless on its template, with g_Image loaded from `pe`.
struct SectionWindow {
    HWND dialog = nullptr;
    HWND list = nullptr;
    // The image is loaded before the dialog is created, because the tests read the rows right
    // after construction without sending anything that would refill the list.
    explicit SectionWindow(const PeBuilder& pe) {
        LoadIntoGImage(pe, "sections.dll");
        dialog = CreateDialogFor(IDD_SECTIONS, SectionDlgProc);
        list = GetDlgItem(dialog, IDC_SECTION_LIST);
    }
    // Runs even when a failed ASSERT leaves the test early. The window goes first, so it never
    // outlives the image it shows; the IsWindow check covers a dialog that was not created or is
    // already gone.
    ~SectionWindow() {
        if (IsWindow(dialog)) DestroyWindow(dialog);
        CloseMappedImage(&g_Image);
    }
};

// Values after the name are virtual size, address, raw size, file offset and flags. File order
// here differs from order by name (.bss, .text, ABCDEFGH) and by address (.text, .bss, ABCDEFGH),
// so a reordered list shows up.
PeBuilder ThreeSections() {
    PeBuilder pe = MakePe();
    AddSection(pe, {".text", 0x00011A2B, 0x00001000, 0x00012000, 0x00000400, 0x60000020});
    // Eight characters fill the header's name field and leave no room for a terminating null, so
    // reading must stop at the eighth.
    AddSection(pe, {"ABCDEFGH", 0x00000300, 0x00014000, 0x00000200, 0x00012400, 0xC0000040});
    // The address lies below the previous section's, and the zero sizes and offset must still
    // appear as eight digits.
    AddSection(pe, {".bss", 0, 0x00013000, 0, 0, 0xC0000080});
    return pe;
}

std::vector<std::wstring> Row(HWND list, int row) {
    std::vector<std::wstring> cells;
    for (int column = 0; column < 6; ++column) cells.push_back(ListCell(list, row, column));
    return cells;
}

TEST(SectionWindow, SixColumnsWithTheirHeadingsAndWidths) {
    SectionWindow window(MakePe());
    ASSERT_NE(window.list, nullptr);
    std::vector<ListColumnInfo> columns = ListColumns(window.list);
    const ListColumnInfo expected[] = {{L"段名", 60},
                                       {L"相对虚址", 80},
                                       {L"段\"实际大小\"", 96},
                                       {L"文件偏移", 80},
                                       {L"段\"扇区取整\"大小", 120},
                                       {L"段属性", 80}};
    // Must be an ASSERT: the loop below indexes six entries and would run past the end of a
    // shorter vector.
    ASSERT_EQ(columns.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(columns[i].heading, expected[i].heading) << i;
        EXPECT_EQ(columns[i].width, expected[i].width) << i;
    }
    EXPECT_EQ(ListRowCount(window.list), 0);  // no sections: headed columns, no rows
}

TEST(SectionWindow, OneRowPerHeaderInFileOrder) {
    SectionWindow window(ThreeSections());
    ASSERT_EQ(ListRowCount(window.list), 3);
    // The builder takes size before address, while the window shows address before size, in both
    // pairs: 0x00011A2B, 0x00001000 becomes 00001000, 00011A2B, and 0x00012000, 0x00000400 becomes
    // 00000400, 00012000.
    EXPECT_EQ(Row(window.list, 0),
              (std::vector<std::wstring>{L".text", L"00001000", L"00011A2B", L"00000400",
                                         L"00012000", L"60000020"}));
    EXPECT_EQ(Row(window.list, 1),
              (std::vector<std::wstring>{L"ABCDEFGH", L"00014000", L"00000300", L"00012400",
                                         L"00000200", L"C0000040"}));
    EXPECT_EQ(Row(window.list, 2),
              (std::vector<std::wstring>{L".bss", L"00013000", L"00000000", L"00000000",
                                         L"00000000", L"C0000080"}));
}

TEST(SectionWindow, NoImageGivesHeadedColumnsAndNoRows) {
    // SectionWindow always loads a file, so this test empties g_Image and creates the dialog by
    // hand.
    CloseMappedImage(&g_Image);
    HWND dialog = CreateDialogFor(IDD_SECTIONS, SectionDlgProc);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_SECTION_LIST);
    EXPECT_EQ(ListColumns(list).size(), 6u);
    EXPECT_EQ(ListRowCount(list), 0);
    DestroyWindow(dialog);
}

// Every header of a full 16-bit count is listed, the last one included.
TEST(SectionWindow, ListsAllOf65535Headers) {
    PeBuilder pe = MakePe();
    // Size and address both depend on i, so a row can be told from its neighbours.
    for (uint32_t i = 0; i < 0xFFFF; ++i) AddSection(pe, {".s", i, 0x1000 + i, 0, 0, 0});
    SectionWindow window(pe);
    ASSERT_EQ(ListRowCount(window.list), 0xFFFF);
    // The last row has index 0xFFFE, so its address is 0x1000 + 0xFFFE = 0x10FFE and its size is
    // 0xFFFE.
    EXPECT_EQ(ListCell(window.list, 0xFFFE, 1), L"00010FFE");
    EXPECT_EQ(ListCell(window.list, 0xFFFE, 2), L"0000FFFE");
}

TEST(SectionWindow, SeveralWholeRowsCanBeSelected) {
    SectionWindow window(ThreeSections());
    LONG style = GetWindowLongW(window.list, GWL_STYLE);
    // The view type is a value spread over several bits, so it is masked out and compared whole
    // rather than tested as a flag.
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_EQ(style & LVS_SINGLESEL, 0);
    // Equality means that an additional extended style fails here too.
    EXPECT_EQ(SendMessageW(window.list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT);

    LVITEMW state = {};
    // Only state bits named in the mask are changed; the row comes from the message's wParam, not
    // from the structure.
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(window.list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    SendMessageW(window.list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
    // Rows 0 and 2 are both still selected; in a single-selection list the second call would have
    // cleared the first and left 1.
    EXPECT_EQ(SendMessageW(window.list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
}

// The heading is not a button, and a click on it (or its notification) moves
// no row.
TEST(SectionWindow, ClickingAHeadingDoesNotSort) {
    SectionWindow window(ThreeSections());
    EXPECT_NE(GetWindowLongW(window.list, GWL_STYLE) & LVS_NOSORTHEADER, 0);
    HWND header = reinterpret_cast<HWND>(SendMessageW(window.list, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(GetWindowLongW(header, GWL_STYLE) & HDS_BUTTONS, 0);

    ShowWindow(window.dialog, SW_SHOW);
    for (int column = 0; column < 6; ++column) {
        RECT item = {};
        SendMessageW(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&item));
        // The middle of the heading in the header's own client coordinates, which the mouse
        // messages expect.
        LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(header, WM_LBUTTONUP, 0, at);
        // A header without buttons does not raise this notification from a click, so it is also
        // sent by hand to exercise the dialog's own handling.
        NMLISTVIEW click = {};
        click.hdr.hwndFrom = window.list;
        click.hdr.idFrom = IDC_SECTION_LIST;
        click.hdr.code = LVN_COLUMNCLICK;
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageW(window.dialog, WM_NOTIFY, IDC_SECTION_LIST, reinterpret_cast<LPARAM>(&click));
        PumpMessages(20);
    }
    EXPECT_EQ(ListCell(window.list, 0, 0), L".text");
    EXPECT_EQ(ListCell(window.list, 1, 0), L"ABCDEFGH");
    EXPECT_EQ(ListCell(window.list, 2, 0), L".bss");
}

// Escape reaches the dialog as IDCANCEL; the window must stay open.
TEST(SectionWindow, EscapeLeavesTheWindowOpen) {
    // The helper takes the template and procedure instead of a window, so only the image is set up
    // and released here.
    LoadIntoGImage(ThreeSections(), "escape.dll");
    ExpectEscapeLeavesDialogOpen(IDD_SECTIONS, SectionDlgProc);
    CloseMappedImage(&g_Image);
}

TEST(SectionWindow, CloseBoxAndWmCloseEndTheDialogWithZero) {
    LoadIntoGImage(ThreeSections(), "close.dll");
    // Default handling of SC_CLOSE sends WM_CLOSE, so both steps should reach the same ending.
    const std::vector<NamedStep> cases = {
        {"WM_CLOSE", [](HWND dialog) { SendMessageW(dialog, WM_CLOSE, 0, 0); }},
        {"close box", [](HWND dialog) { SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    ExpectEachStepEndsDialogWithZero(IDD_SECTIONS, SectionDlgProc, cases);
    CloseMappedImage(&g_Image);
}

TEST(SectionWindow, TemplateIsACentredModalListOnly) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_SECTIONS);
    ASSERT_TRUE(dialog.found);
    EXPECT_EQ(dialog.title, L"段表");
    EXPECT_EQ(dialog.cx, 346);
    EXPECT_EQ(dialog.cy, 95);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    // The whole style is compared, so an extra bit such as a sizing border fails as surely as a
    // missing one.
    EXPECT_EQ(dialog.style, style);
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.typeface, L"Microsoft Sans Serif");
    EXPECT_EQ(dialog.charset, ANSI_CHARSET);
    ASSERT_EQ(dialog.items.size(), 1u);
    const TemplateItem& list = dialog.items[0];
    EXPECT_EQ(list.id, static_cast<DWORD>(IDC_SECTION_LIST));
    // Window class names are case-insensitive, so the template may spell this one in any case.
    EXPECT_EQ(_wcsicmp(list.className.c_str(), L"SysListView32"), 0) << list.className;
    EXPECT_EQ(list.style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOSORTHEADER |
                                             WS_BORDER | WS_TABSTOP));
    // Origin 0,0 and the dialog's own 346 by 95 units: the list fills the client area.
    EXPECT_EQ(list.x, 0);
    EXPECT_EQ(list.y, 0);
    EXPECT_EQ(list.cx, 346);
    EXPECT_EQ(list.cy, 95);
}

}  // namespace
