// The import window on its real template under Wine: columns, module rows,
// thunk-list rebuilds driven by the module list's item-changed notifications,
// the missing-table message, and the template itself.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "views/globals.h"
#include "dialog_helpers.h"
#include "image/mapped_image.h"
#include "res/resource.h"
#include "support/dialog_template_win32.h"
#include "support/import_fixture.h"
#include "views/import_rows.h"
#include "views/import_window.h"

namespace {

// Two modules: KERNEL32 with a name and an ordinal through its lookup table,
// USER32 through its address table alone, and a third whose lookup table
// RVA translates nowhere.
PeBuilder ThreeModules(std::vector<ImportDescriptor>* written) {
    // The vector must not be null: it receives the descriptors as the fixture laid them out, and
    // entry 2 is then edited through it. The false for USER32 leaves that module without a lookup
    // table, so its OriginalFirstThunk is zero.
    PeBuilder pe = MakeImportPe(
        {{"KERNEL32.dll",
          {ByName(0x1A3, "ExitProcess"), ByOrdinal(17)},
          true,
          0x5F3A2B1C,
          0xFFFFFFFF},
         {"USER32.dll", {ByName(2, "MessageBoxW"), ByName(3, "GetDC"), ByOrdinal(9)}, false},
         {"GDI32.dll", {ByOrdinal(1)}}},
        written);
    (*written)[2].originalFirstThunk = 0x00900000;
    // Writes the edited entry back, so the caller's vector and the image agree on the bad RVA.
    PutImportDescriptor(pe, kImportSectionRva, 2, (*written)[2]);
    return pe;
}

// Holds one import window per test. The window and the global image it reads are set up together
// and released together; the helpers either change the module list as a user would or hand the
// procedure a notification directly, and the tests then read the thunk list to see whether it was
// rebuilt.
class ImportWindow : public ::testing::Test {
  protected:
    void Open(const PeBuilder& pe, const char* name) {
        // Loading comes first because the module rows are filled in while the dialog is being
        // created.
        LoadIntoGImage(pe, name);
        dialog_ = CreateDialogFor(IDD_IMPORTS, ImportDlgProc);
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override {
        // The window goes before the image, so that no window reading the global image outlives
        // it. A test that never got a window leaves the handle null, and the image is still
        // closed.
        if (dialog_) DestroyWindow(dialog_);
        CloseMappedImage(&g_Image);
    }
    // Looked up afresh on each call, so it is of use only once dialog_ has been set.
    HWND Modules() const { return GetDlgItem(dialog_, IDC_MODULE_LIST); }
    HWND Thunks() const { return GetDlgItem(dialog_, IDC_THUNK_LIST); }

    // Sets a module row's state as a click or a key would: the list sends its
    // item-changed notifications to the window.
    void SetModuleState(int row, UINT state, UINT mask) {
        // The message takes the row as a parameter and reads only the state and its mask from the
        // item. The mask says which bits change, the state what they become: focused under a mask
        // of selected and focused clears the selection and keeps the focus.
        LVITEMW item = {};
        item.state = state;
        item.stateMask = mask;
        SendMessageW(Modules(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }
    void Select(int row) {
        SetModuleState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }

    // A notification as the procedure would get it, with its return value.
    INT_PTR Notify(int fromId, UINT code, int item, UINT newState) {
        // Fields not set here stay zero, the old state among them, so a test controls the sender,
        // the code, the row and the new state.
        NMLISTVIEW change = {};
        change.hdr.hwndFrom = GetDlgItem(dialog_, fromId);
        change.hdr.idFrom = fromId;
        change.hdr.code = code;
        change.iItem = item;
        change.uNewState = newState;
        change.uChanged = LVIF_STATE;
        // Called directly because SendMessageW to a dialog gives back the dialog's message result,
        // not the TRUE or FALSE that the procedure itself returns.
        return ImportDlgProc(dialog_, WM_NOTIFY, fromId, reinterpret_cast<LPARAM>(&change));
    }

    // Returns the whole list as rows of four strings, so one comparison covers the number of rows
    // as well as each cell.
    std::vector<std::vector<std::wstring>> ThunkCells() const {
        std::vector<std::vector<std::wstring>> cells;
        for (int r = 0; r < ListRowCount(Thunks()); ++r) {
            cells.emplace_back();
            for (int c = 0; c < 4; ++c) cells.back().push_back(ListCell(Thunks(), r, c));
        }
        return cells;
    }

    // Set by Open, or by the tests that create the window themselves to catch a message box.
    // Whatever is stored here is destroyed in TearDown.
    HWND dialog_ = nullptr;
};

using Cells = std::vector<std::vector<std::wstring>>;

std::wstring Hex8W(uint32_t value) {
    wchar_t text[16];
    wsprintfW(text, L"%08lX", static_cast<unsigned long>(value));
    return text;
}

DWORD ExtendedStyle(HWND list) {
    return static_cast<DWORD>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

// Gives KERNEL32's expected rows, counted from its lookup table in steps of 4 bytes, one 32-bit
// thunk each. Ordinal 17 is 0x11; with the top bit marking an import by ordinal its value is
// 80000011, and having no hint it shows a dash. The blank value of the named row is left for
// WithValues to fill.
Cells KernelThunks(const std::vector<ImportDescriptor>& d) {
    uint32_t int0 = d[0].originalFirstThunk;
    return {{Hex8W(int0), L"", L"01A3", L"ExitProcess"},
            {Hex8W(int0 + 4), L"80000011", L"-", L"Ord:00000011"}};
}

// Column 1 holds a value that depends on the fixture layout; fill it from
// the lookup table as the fixture wrote it.
Cells WithValues(Cells cells, const PeBuilder& pe, uint32_t arrayRva) {
    for (size_t r = 0; r < cells.size(); ++r) {
        // The fixture's bytes are indexed by file offset, so the RVA of each 4-byte entry has to
        // be translated first.
        uint64_t at = OffsetOfRva(pe, arrayRva + 4 * uint32_t(r));
        // Puts the little-endian bytes together: 11 00 00 80 becomes 80000011. The last byte is
        // widened to unsigned before the shift, because 0x80 moved up by 24 would reach the sign
        // bit of an int.
        uint32_t value = pe.bytes[at] | (pe.bytes[at + 1] << 8) | (pe.bytes[at + 2] << 16) |
                         (uint32_t(pe.bytes[at + 3]) << 24);
        // Replaces the column in every row, also where the caller had already put a value.
        cells[r][1] = Hex8W(value);
    }
    return cells;
}

TEST_F(ImportWindow, BothListsHaveTheirHeadingsAndPixelWidths) {
    std::vector<ImportDescriptor> d;
    Open(ThreeModules(&d), "imports_columns.dll");
    std::vector<ListColumnInfo> modules = ListColumns(Modules());
    std::vector<ListColumnInfo> thunks = ListColumns(Thunks());
    const ListColumnInfo expectedModules[] = {{L"DLL名", 96},    {L"DLL名的RVA", 96},
                                              {L"时间戳", 96},   {L"INT的RVA", 96},
                                              {L"IAT的RVA", 96}, {L"ForwarderChin", 96}};
    const ListColumnInfo expectedThunks[] = {
        {L"ThunkRVA", 80}, {L"ThunkValue", 80}, {L"Hint", 48}, {L"函数名", 280}};
    // The loop below indexes both lists by the same counter, so their lengths must match first.
    ASSERT_EQ(modules.size(), std::size(expectedModules));
    for (size_t i = 0; i < modules.size(); ++i) {
        EXPECT_EQ(modules[i].heading, expectedModules[i].heading) << i;
        EXPECT_EQ(modules[i].width, expectedModules[i].width) << i;
    }
    ASSERT_EQ(thunks.size(), std::size(expectedThunks));
    for (size_t i = 0; i < thunks.size(); ++i) {
        EXPECT_EQ(thunks[i].heading, expectedThunks[i].heading) << i;
        EXPECT_EQ(thunks[i].width, expectedThunks[i].width) << i;
    }
}

TEST_F(ImportWindow, OpensWithOneModuleRowPerDescriptorAndAnEmptyThunkList) {
    std::vector<ImportDescriptor> d;
    Open(ThreeModules(&d), "imports_rows.dll");
    // The third module is listed although its lookup table cannot be reached; that matters only
    // when its thunks are asked for.
    ASSERT_EQ(ListRowCount(Modules()), 3);
    const std::wstring first[] = {
        L"KERNEL32.dll",        Hex8W(d[0].name), L"5F3A2B1C", Hex8W(d[0].originalFirstThunk),
        Hex8W(d[0].firstThunk), L"FFFFFFFF"};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(ListCell(Modules(), 0, c), first[c]) << c;
    EXPECT_EQ(ListCell(Modules(), 1, 0), L"USER32.dll");
    // USER32 has no lookup table, so zero is shown as it stands in the descriptor and not replaced
    // by the address table's RVA.
    EXPECT_EQ(ListCell(Modules(), 1, 3), L"00000000");
    EXPECT_EQ(ListCell(Modules(), 2, 3), L"00900000");
    // Nothing is selected on opening, and only a module row's state change fills this list.
    EXPECT_EQ(ListRowCount(Thunks()), 0);
    EXPECT_EQ(ExtendedStyle(Modules()), DWORD{LVS_EX_FULLROWSELECT});
    EXPECT_EQ(ExtendedStyle(Thunks()), DWORD{0});  // not until its first rebuild
}

TEST_F(ImportWindow, SelectingAModuleFillsItsThunksAndAnotherReplacesThem) {
    std::vector<ImportDescriptor> d;
    // Kept after opening, since the expected thunk values are read from its bytes.
    PeBuilder pe = ThreeModules(&d);
    Open(pe, "imports_select.dll");
    Select(0);
    EXPECT_EQ(ThunkCells(), WithValues(KernelThunks(d), pe, d[0].originalFirstThunk));
    EXPECT_EQ(ExtendedStyle(Thunks()), DWORD{LVS_EX_FULLROWSELECT});

    Select(1);  // no lookup table: the address table, counted from FirstThunk
    // Ordinal 9 is the third entry, 8 bytes after the first. All rows count from FirstThunk,
    // because that is the array being shown.
    Cells user = {{Hex8W(d[1].firstThunk), L"", L"0002", L"MessageBoxW"},
                  {Hex8W(d[1].firstThunk + 4), L"", L"0003", L"GetDC"},
                  {Hex8W(d[1].firstThunk + 8), L"80000009", L"-", L"Ord:00000009"}};
    EXPECT_EQ(ThunkCells(), WithValues(user, pe, d[1].firstThunk));
}

TEST_F(ImportWindow, UntranslatableArrayLeavesTheThunkListEmpty) {
    std::vector<ImportDescriptor> d;
    Open(ThreeModules(&d), "imports_untranslatable.dll");
    Select(0);
    // Makes sure there are rows to lose, so that the empty list below shows a clearing and not a
    // list that was never filled.
    ASSERT_EQ(ListRowCount(Thunks()), 2);
    Select(2);
    EXPECT_EQ(ListRowCount(Thunks()), 0);
    // The rebuild still sets the row style when the array yields no rows.
    EXPECT_EQ(ExtendedStyle(Thunks()), DWORD{LVS_EX_FULLROWSELECT});
}

TEST_F(ImportWindow, FocusAloneRebuildsTheThunkList) {
    std::vector<ImportDescriptor> d;
    Open(ThreeModules(&d), "imports_focus.dll");
    // The row gets the focus without being selected, which is still a non-empty new state.
    // USER32's three thunks show that the row was used.
    SetModuleState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(ListRowCount(Thunks()), 3);
    EXPECT_EQ(ListCell(Thunks(), 0, 3), L"MessageBoxW");
}

// The test empties the thunk list behind the window's back, so a rebuild
// shows as rows coming back.
TEST_F(ImportWindow, EveryNonEmptyNewStateRebuildsEvenForTheRowShown) {
    std::vector<ImportDescriptor> d;
    Open(ThreeModules(&d), "imports_again.dll");
    Select(0);
    SendMessageW(Thunks(), LVM_DELETEALLITEMS, 0, 0);
    SetModuleState(0, LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);  // loses only its selection
    // The new state still holds the focus bit, so row 0 is listed again although it is the module
    // already shown.
    EXPECT_EQ(ListRowCount(Thunks()), 2);
    SendMessageW(Thunks(), LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(Notify(IDC_MODULE_LIST, LVN_ITEMCHANGED, 0, LVIS_SELECTED), TRUE);
    EXPECT_EQ(ListRowCount(Thunks()), 2);
}

TEST_F(ImportWindow, EmptyNewStateAndOtherNotificationsChangeNothing) {
    std::vector<ImportDescriptor> d;
    Open(ThreeModules(&d), "imports_nochange.dll");
    Select(0);
    SendMessageW(Thunks(), LVM_DELETEALLITEMS, 0, 0);
    // The new state is zero, so the list must stay as the test emptied it.
    SetModuleState(0, 0, LVIS_SELECTED | LVIS_FOCUSED);  // the row loses all its states
    EXPECT_EQ(ListRowCount(Thunks()), 0);

    Select(1);
    // The notifications below all name row 0. With USER32's three thunks on show, a rebuild by
    // mistake would bring KERNEL32's two rows and be noticed.
    ASSERT_EQ(ListRowCount(Thunks()), 3);
    // Each case misses the rebuild condition in a different way: an empty new state, the
    // notification sent before a change, a click, and a change in the other list.
    struct Case {
        int from;
        UINT code;
        UINT newState;
    } cases[] = {
        {IDC_MODULE_LIST, LVN_ITEMCHANGED, 0},
        {IDC_MODULE_LIST, LVN_ITEMCHANGING, LVIS_SELECTED},
        {IDC_MODULE_LIST, NM_CLICK, LVIS_SELECTED},
        {IDC_THUNK_LIST, LVN_ITEMCHANGED, LVIS_SELECTED},
    };
    for (const Case& c : cases) {
        // The procedure returns TRUE even for a notification it does nothing about.
        EXPECT_EQ(Notify(c.from, c.code, 0, c.newState), TRUE);
        EXPECT_EQ(ListCell(Thunks(), 0, 3), L"MessageBoxW") << c.from << " " << c.code;
        EXPECT_EQ(ListRowCount(Thunks()), 3);
    }
}

// Only a row of the module list names a descriptor: a notification for all
// rows at once (-1) or for a row past the list reads nothing, neither the
// bytes in front of the table nor a descriptor after its terminator.
TEST_F(ImportWindow, NotificationForNoListedRowOnlyEmptiesTheThunkList) {
    // A descriptor is 20 bytes, 0x14, so with the table at 0x1014 the descriptor at 0x1000 is
    // where row -1 would be read from.
    PeBuilder pe = MakeImportImage(0x1014);
    PutImportDescriptor(pe, 0x1000, 0, {0, 0, 0, 0, 0x2000});  // in front of the table
    PutImportDescriptor(pe, 0x1014, 0, {0, 0, 0, 0, 0x2000});
    // Entry 1 is left unwritten and ends the table, so entry 2 can be reached only by trusting the
    // row number. All three descriptors point to the same thunk array, so a wrong read would show
    // a row.
    PutImportDescriptor(pe, 0x1014, 2, {0, 0, 0, 0, 0x2000});  // after the terminator
    PutThunks(pe, 0x2000, {0x80000001});
    Open(pe, "imports_unlisted.dll");
    ASSERT_EQ(ListRowCount(Modules()), 1);
    for (int row : {-1, 2}) {
        // Repeated in each round, so that the empty list afterwards is the work of the unlisted
        // row and not left from the round before.
        Notify(IDC_MODULE_LIST, LVN_ITEMCHANGED, 0, LVIS_SELECTED);  // fills row 0's thunks
        ASSERT_EQ(ListRowCount(Thunks()), 1);
        EXPECT_EQ(Notify(IDC_MODULE_LIST, LVN_ITEMCHANGED, row, LVIS_SELECTED), TRUE);
        EXPECT_EQ(ListRowCount(Thunks()), 0) << row;
    }
}

TEST_F(ImportWindow, MissingTableIsReportedOverTheWindowWhichOpensEmpty) {
    // An import table at RVA 0 means that the image has none.
    PeBuilder pe = MakeImportImage(0);
    LoadIntoGImage(pe, "imports_missing.dll");
    HWND created = nullptr;
    SeenBox box =
        RunAnsweringMessageBox([&] { created = CreateDialogFor(IDD_IMPORTS, ImportDlgProc); });
    // Handed to the fixture so that TearDown destroys the window.
    dialog_ = created;
    ASSERT_NE(dialog_, nullptr);
    EXPECT_TRUE(box.seen);
    EXPECT_EQ(box.caption, L"消息");
    EXPECT_EQ(box.text, L"无法获取导入表!");
    // The box belongs to the import window itself, which therefore already exists when the message
    // is raised.
    EXPECT_EQ(box.owner, dialog_);
    EXPECT_EQ(ListRowCount(Modules()), 0);
    EXPECT_EQ(ListColumns(Modules()).size(), 6u);
    EXPECT_EQ(ListRowCount(Thunks()), 0);
}

TEST_F(ImportWindow, TableWhoseFirstDescriptorEndsItOpensEmptyWithoutMessage) {
    PeBuilder pe = MakeImportImage();
    // Only the last field, FirstThunk, is zero, and that alone ends the table, although the lookup
    // table, the time stamp and the name are all set.
    PutImportDescriptor(pe, 0x1000, 0, {0x2000, 1, 2, 0x1800, 0});
    LoadIntoGImage(pe, "imports_empty.dll");
    SeenBox box =
        RunAnsweringMessageBox([&] { dialog_ = CreateDialogFor(IDD_IMPORTS, ImportDlgProc); });
    // The table is there, so nothing is reported missing even though it lists no module.
    EXPECT_FALSE(box.seen);
    EXPECT_EQ(ListRowCount(Modules()), 0);
}

// Neither Escape nor Enter ends the window; only WM_CLOSE does, with 0.
TEST(ImportWindowModal, EscapeAndEnterLeaveItOpenAndCloseEndsItWithZero) {
    std::vector<ImportDescriptor> d;
    LoadIntoGImage(ThreeModules(&d), "imports_modal.dll");
    bool visibleAfterCommands = false;
    bool visibleAfterKeys = false;
    INT_PTR result = RunModal(IDD_IMPORTS, ImportDlgProc, nullptr, [&](HWND dialog) {
        // The commands are first sent straight to the procedure; further down the same two arise
        // from key presses.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        PumpMessages(50);
        // EndDialog hides the window at once and leaves its destruction to the modal loop, so a
        // window that is still visible has not been ended.
        visibleAfterCommands = IsWindowVisible(dialog) != FALSE;
        HWND list = GetDlgItem(dialog, IDC_MODULE_LIST);
        SetFocus(list);
        for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
            PostMessageW(list, WM_KEYDOWN, key, 1);
            PostMessageW(list, WM_KEYUP, key, 0xC0000001);
        }
        // As the dialog manager's own loop does: keys go through IsDialogMessage,
        // which turns Escape and Enter into IDCANCEL and IDOK commands.
        MSG message;
        // Takes messages only as long as some are waiting, so the loop ends when the posted keys
        // have been handled.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(dialog, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        visibleAfterKeys = IsWindowVisible(dialog) != FALSE;
    });
    EXPECT_TRUE(visibleAfterCommands);
    EXPECT_TRUE(visibleAfterKeys);
    EXPECT_EQ(result, 0);
    // This test runs without the fixture class, so it has to close the global image itself.
    CloseMappedImage(&g_Image);
}

// ---- The template, read from the resource itself ----------------------------

TEST(ImportTemplate, ExtendedChineseTemplateWithTwoReportListsAndNoButton) {
    PrepareDialogTests();
    DialogTemplate dialog = ReadDialogTemplate(IDD_IMPORTS);
    ASSERT_TRUE(dialog.found);  // an extended template in language 2052
    EXPECT_EQ(dialog.exStyle, 0u);
    // Compared as a whole, so one style bit too many fails just as one too few.
    EXPECT_EQ(dialog.style, 0x80C808C0u);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, 400);
    EXPECT_EQ(dialog.cy, 237);
    EXPECT_EQ(dialog.menu, L"");
    EXPECT_EQ(dialog.windowClass, L"");
    EXPECT_EQ(dialog.title, L"导入符号表");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.weight, 0);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.charset, 0);
    EXPECT_EQ(dialog.typeface, L"Microsoft Sans Serif");

    const std::vector<TemplateItem>& items = dialog.items;
    // The loop below indexes two items. It also fixes their order, module list first, which is the
    // order in which Tab visits them.
    ASSERT_EQ(items.size(), 2u);
    struct Expected {
        DWORD exStyle, style;
        short x, y, cx, cy;
        DWORD id;
        const wchar_t* className;
        const wchar_t* text;
    };
    const Expected expected[] = {
        {0, 0x50818005, 0, 0, 400, 99, IDC_MODULE_LIST, L"SysListView32", L""},
        {0, 0x50818005, 0, 100, 400, 135, IDC_THUNK_LIST, L"SysListView32", L""},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].exStyle, expected[i].exStyle);
        EXPECT_EQ(items[i].style, expected[i].style);
        EXPECT_EQ(items[i].x, expected[i].x);
        EXPECT_EQ(items[i].y, expected[i].y);
        EXPECT_EQ(items[i].cx, expected[i].cx);
        EXPECT_EQ(items[i].cy, expected[i].cy);
        EXPECT_EQ(items[i].id, expected[i].id);
        // The resource compiler stores class names in upper case; the dialog
        // manager finds classes whatever their case.
        EXPECT_EQ(_wcsicmp(items[i].className.c_str(), expected[i].className), 0);
        EXPECT_EQ(items[i].text, expected[i].text);
    }
}

TEST_F(ImportWindow, CreatedWindowHoldsTheTwoListsAtTheirPlaces) {
    std::vector<ImportDescriptor> d;
    Open(ThreeModules(&d), "imports_layout.dll");
    EXPECT_EQ(WindowText(dialog_), L"导入符号表");
    // Counts every child, so an added button or label fails here even though the two lists are in
    // place.
    int children = 0;
    for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++children;
    EXPECT_EQ(children, 2);
    // These rectangles give right and bottom edges where the template gives sizes: the thunk list
    // starts at 100 and is 135 high, so its bottom is 235.
    const struct {
        int id;
        RECT units;
    } lists[] = {{IDC_MODULE_LIST, {0, 0, 400, 99}}, {IDC_THUNK_LIST, {0, 100, 400, 235}}};
    for (const auto& list : lists) {
        HWND control = GetDlgItem(dialog_, list.id);
        ASSERT_NE(control, nullptr);
        wchar_t className[32] = {};
        GetClassNameW(control, className, 32);
        EXPECT_STREQ(className, L"SysListView32");
        RECT expected = list.units;
        // Turns dialog units into pixels using this dialog's own font, so no pixel position has to
        // be written down.
        MapDialogRect(dialog_, &expected);
        RECT actual;
        GetWindowRect(control, &actual);
        // GetWindowRect answers in screen coordinates. The rectangle is passed as two points, its
        // opposite corners, to bring it into the dialog's client area.
        MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left) << list.id;
        EXPECT_EQ(actual.top, expected.top) << list.id;
        EXPECT_EQ(actual.right, expected.right) << list.id;
        EXPECT_EQ(actual.bottom, expected.bottom) << list.id;
        // The low half holds the list view's own styles and must match the template's. The high
        // half holds general window styles such as scroll bars, which may change while the window
        // runs.
        EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & 0xFFFF, 0x8005) << list.id;
    }
}

}  // namespace
