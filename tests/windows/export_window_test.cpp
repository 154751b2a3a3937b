// The export window on the real template under Wine: fields, columns, rows,
// the missing-table box, closing, and the template that the behaviour relies on.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "views/globals.h"
#include "dialog_helpers.h"
#include "image/mapped_image.h"
#include "res/resource.h"
#include "support/dialog_template_win32.h"
#include "support/export_fixture.h"
#include "support/modal_steps_win32.h"
#include "views/export_window.h"

namespace {

// Checks the export window from two sides. The window tests build an export table, load it into
// the program's global image and read back what the created dialog shows; the template tests parse
// the dialog resource and create no window. ExportDlgProc is handed no image, so every window test
// has to load one before it creates or runs the dialog. The ids below are the ten edit boxes; 1034
// is the module name, the one field that shows text and not eight hex digits, which is why several
// checks treat it apart.
constexpr int kFieldIds[] = {1035, 1036, 1037, 1038, 1034, 1039, 1040, 1041, 1042, 1043};

ExportTableSpec SampleTable() {
    ExportTableSpec spec;
    spec.characteristics = 0xC0FFEE;
    spec.timeDateStamp = 0x5F3A2B1C;
    spec.moduleName = "sample.dll";
    spec.base = 1;
    // Slot 1 is empty and must get no row. With base 1 the other slots show as ordinals 0001, 0003
    // and 0004.
    spec.functions = {0x1000, 0, 0x2000, 0x2468};
    spec.names = {"Second", "Third", "Spare"};
    // These are indexes into functions, without the base added. Second names slot 2 and Third slot
    // 3; Spare points to slot 2 again, and the row test expects that slot to keep the first name.
    // Slot 0 has no name at all.
    spec.ordinals = {2, 3, 2};
    return spec;
}

// Creates the export window modeless for a fixture; the caller destroys it.
HWND OpenFor(const ExportImage& image, const std::string& file) {
    // The image must be loaded first, because the window fills its fields and list while it is
    // being created.
    LoadIntoGImage(image.pe, file);
    return CreateDialogFor(IDD_EXPORTS, ExportDlgProc);
}

std::wstring Hex8W(uint32_t value) {
    wchar_t text[16];
    swprintf(text, 16, L"%08X", value);
    return text;
}

// ---- Fields, columns, rows -------------------------------------------------

TEST(ExportWindow, TenFieldsShowTheDirectoryAndModuleName) {
    // Kept in a variable because the expected RVAs below come from where the fixture placed the
    // name and the three tables.
    ExportImage image = MakeExportImage(SampleTable());
    HWND dialog = OpenFor(image, "export_fields.dll");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ItemText(dialog, 1035), L"00C0FFEE");
    EXPECT_EQ(ItemText(dialog, 1036), L"5F3A2B1C");
    EXPECT_EQ(ItemText(dialog, 1037), L"00000001");
    EXPECT_EQ(ItemText(dialog, 1038), Hex8W(image.moduleNameRva));
    EXPECT_EQ(ItemText(dialog, 1034), L"sample.dll");
    // Counts all four slots, the empty one included, so it differs from the three rows in the
    // list. The next field likewise counts all three names, although two of them share a slot.
    EXPECT_EQ(ItemText(dialog, 1039), L"00000004");
    EXPECT_EQ(ItemText(dialog, 1040), L"00000003");
    EXPECT_EQ(ItemText(dialog, 1041), Hex8W(image.functionsRva));
    EXPECT_EQ(ItemText(dialog, 1042), Hex8W(image.namesRva));
    EXPECT_EQ(ItemText(dialog, 1043), Hex8W(image.ordinalsRva));
    DestroyWindow(dialog);
}

TEST(ExportWindow, ThreeColumnsWithHeadingsAndPixelWidths) {
    HWND dialog = OpenFor(MakeExportImage(SampleTable()), "export_columns.dll");
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_EXPORT_LIST);
    std::vector<ListColumnInfo> columns = ListColumns(list);
    // An assertion and not an expectation, since the lines below index three columns.
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].heading, L"序号");
    EXPECT_EQ(columns[0].width, 50);
    EXPECT_EQ(columns[1].heading, L"相对虚址");
    EXPECT_EQ(columns[1].width, 80);
    EXPECT_EQ(columns[2].heading, L"函数名");
    EXPECT_EQ(columns[2].width, 320);
    // Full-row selection replaces every other extended style.
    EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT);
    DestroyWindow(dialog);
}

TEST(ExportWindow, OneRowPerNonEmptySlotNumberedWithoutGaps) {
    HWND dialog = OpenFor(MakeExportImage(SampleTable()), "export_rows.dll");
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_EXPORT_LIST);
    // The ordinal is the base plus the slot index: 1+0, 1+2 and 1+3. Slot 1 would be 0002 and is
    // left out, yet the list rows stay consecutive. A slot without a name shows a dash.
    const wchar_t* expected[][3] = {{L"0001", L"00001000", L"-"},
                                    {L"0003", L"00002000", L"Second"},
                                    {L"0004", L"00002468", L"Third"}};
    ASSERT_EQ(ListRowCount(list), 3);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(ListCell(list, row, column), expected[row][column])
                << "row " << row << " column " << column;
    DestroyWindow(dialog);
}

TEST(ExportWindow, LongAndUnreadableNamesAsTheirFieldsShowThem) {
    ExportTableSpec spec;
    // Sixteen characters, one more than the field shows: the expected text is the first 14
    // followed by an ellipsis, 15 in all.
    spec.moduleName = "sixteen-units.dl";
    spec.functions = {0x1000, 0x1004};
    // One name on each side of the limit. The 99 characters are shown whole; of the 100, the first
    // 98 remain and an ellipsis takes the 99th place.
    spec.names = {std::string(99, 'n'), std::string(100, 'm')};
    spec.ordinals = {0, 1};
    HWND dialog = OpenFor(MakeExportImage(spec), "export_long.dll");
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_EXPORT_LIST);
    EXPECT_EQ(ItemText(dialog, 1034), L"sixteen-units.\u2026");
    EXPECT_EQ(ListCell(list, 0, 2), std::wstring(99, L'n'));
    EXPECT_EQ(ListCell(list, 1, 2), std::wstring(98, L'm') + L"\u2026");
    DestroyWindow(dialog);
}

// With the program's font in place, every label and the button's text fit
// their controls, so no label is shown cut.
TEST(ExportWindow, LabelsAndButtonTextFitTheirControls) {
    HWND dialog = OpenFor(MakeExportImage(SampleTable()), "export_labels.dll");
    ASSERT_NE(dialog, nullptr);
    HDC dc = GetDC(dialog);
    // A DC from GetDC starts with the system's default font, so the dialog's own font has to be
    // selected, or the text would be measured in the wrong one.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    int labels = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(child);
        std::wstring text = WindowText(child);
        bool icon = (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
        // Keeps the labels, whose id is -1, and the close button. The static type mask is applied
        // to the button too, but a push button's type bits are zero, so it is not taken for an
        // icon.
        if ((id != -1 && id != IDC_CLOSE) || text.empty() || icon) continue;
        SIZE size = {};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        RECT client = {};
        GetClientRect(child, &client);
        // A client rectangle starts at 0,0, so its right and bottom are the width and height
        // available to the text.
        EXPECT_LE(size.cx, client.right) << id;
        EXPECT_LE(size.cy, client.bottom) << id;
        ++labels;
    }
    // Ten labels and the button. Without this count the test would pass even if the filter above
    // let nothing through.
    EXPECT_EQ(labels, 11);
    // The previous font goes back before the DC is released, so the DC does not keep the dialog's
    // font selected.
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
}

// ---- No export table -------------------------------------------------------

TEST(ExportWindow, MissingTableShowsACaptionlessBoxAndLeavesEverythingEmpty) {
    PeBuilder pe = MakePe();
    AddDataSection(pe);
    LoadIntoGImage(pe, "export_none.dll");

    // The default caption depends on the system's language, so it is taken from a box shown with a
    // null caption and not written out here.
    SeenBox reference = RunAnsweringMessageBox([] { MessageBoxW(nullptr, L"x", nullptr, MB_OK); });
    ASSERT_TRUE(reference.seen);

    // Assigned inside the callback below. The box appears while the dialog is being created and
    // holds up that call until it is answered, so creation has to run under the helper that
    // answers.
    HWND dialog = nullptr;
    SeenBox box =
        RunAnsweringMessageBox([&] { dialog = CreateDialogFor(IDD_EXPORTS, ExportDlgProc); });
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.text, L"无法获取导出表!");
    EXPECT_EQ(box.caption, reference.caption);  // the system's default caption
    // This is the caption the import window gives its own missing-table box; the export window
    // must not share it.
    EXPECT_NE(box.caption, L"消息");
    EXPECT_EQ(box.owner, dialog);
    for (int id : kFieldIds) EXPECT_EQ(ItemText(dialog, id), L"") << id;
    HWND list = GetDlgItem(dialog, IDC_EXPORT_LIST);
    // The columns are set up even when there is no table to list.
    EXPECT_EQ(ListColumns(list).size(), 3u);
    EXPECT_EQ(ListRowCount(list), 0);
    DestroyWindow(dialog);
}

TEST(ExportWindow, NoFunctionsShowsTheFieldsAndAnEmptyListWithoutABox) {
    ExportTableSpec spec = SampleTable();
    // Overrides only the count written to the directory; the spec still holds its four functions.
    // The directory therefore exists, but says it has no slots.
    spec.numberOfFunctions = 0;
    LoadIntoGImage(MakeExportImage(spec).pe, "export_zero.dll");
    HWND dialog = nullptr;
    SeenBox box =
        RunAnsweringMessageBox([&] { dialog = CreateDialogFor(IDD_EXPORTS, ExportDlgProc); });
    ASSERT_NE(dialog, nullptr);
    // An empty table is not a missing one: the box is kept for an image that has no export
    // directory.
    EXPECT_FALSE(box.seen);
    EXPECT_EQ(ItemText(dialog, 1039), L"00000000");
    EXPECT_EQ(ItemText(dialog, 1034), L"sample.dll");
    EXPECT_EQ(ListColumns(GetDlgItem(dialog, IDC_EXPORT_LIST)).size(), 3u);
    EXPECT_EQ(ListRowCount(GetDlgItem(dialog, IDC_EXPORT_LIST)), 0);
    DestroyWindow(dialog);
}

// ---- Closing -----------------------------------------------------------------

// Runs the export window modally; `steps` run one after another from a timer
// while its modal loop runs.
ModalRun RunExportWindow(const std::vector<ModalStep>& steps) {
    return RunModalSteps(IDD_EXPORTS, ExportDlgProc, steps, 150);
}

// A last step that closes the window whatever happened before.
void PressExit(HWND dialog) {
    // BM_CLICK makes the button send its parent the same command as a real click.
    SendMessageW(GetDlgItem(dialog, IDC_CLOSE), BM_CLICK, 0, 0);
}

TEST(ExportWindow, EscapeLeavesTheWindowOpen) {
    LoadIntoGImage(MakeExportImage(SampleTable()).pe, "export_escape.dll");
    ExpectEscapeLeavesDialogOpen(IDD_EXPORTS, ExportDlgProc);
}

TEST(ExportWindow, ExitButtonAndCloseBoxEndTheDialogWithZero) {
    LoadIntoGImage(MakeExportImage(SampleTable()).pe, "export_exit.dll");
    // The second step is there only as a fallback. If the first one ends the dialog, one step is
    // counted; if it does not, the second closes the window, the count becomes 2 and the test
    // fails without hanging.
    ModalRun byButton = RunExportWindow({PressExit, PressExit});
    EXPECT_EQ(byButton.stepsRun, 1u);
    EXPECT_EQ(byButton.result, 0);

    // The button's notification code is not looked at.
    ModalRun byCommand = RunExportWindow({
        [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_CLOSE, 0x1234), 0); },
        PressExit,
    });
    EXPECT_EQ(byCommand.stepsRun, 1u);
    EXPECT_EQ(byCommand.result, 0);

    // The title bar's close box sends SC_CLOSE, which the default handling turns into WM_CLOSE, so
    // this covers the path that does not go through the button.
    ModalRun byCloseBox = RunExportWindow({
        [](HWND dialog) { SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
        PressExit,
    });
    EXPECT_EQ(byCloseBox.stepsRun, 1u);
    EXPECT_EQ(byCloseBox.result, 0);
}

TEST(ExportWindow, ListHasTheFocusAndTabGoesToTheButton) {
    LoadIntoGImage(MakeExportImage(SampleTable()).pe, "export_focus.dll");
    // Filled in while the modal window is alive and compared after it is gone. By then the handles
    // serve only as values and must not be used to reach a window.
    HWND focused = nullptr, afterList = nullptr, afterButton = nullptr;
    HWND list = nullptr, button = nullptr;
    RunExportWindow({
        [&](HWND dialog) {
            list = GetDlgItem(dialog, IDC_EXPORT_LIST);
            button = GetDlgItem(dialog, IDC_CLOSE);
            focused = GetFocus();
            // FALSE asks for the next tab stop, not the previous one. The search wraps round, so
            // list to button and button back to list means there is no third stop.
            afterList = GetNextDlgTabItem(dialog, list, FALSE);
            afterButton = GetNextDlgTabItem(dialog, button, FALSE);
        },
        PressExit,
    });
    EXPECT_EQ(focused, list);
    EXPECT_EQ(afterList, button);
    EXPECT_EQ(afterButton, list);  // the edit boxes are no tab stops
}

// ---- The template --------------------------------------------------------------

// Class names compare whatever their case: the resource compiler upper-cases
// the ones it does not know.
bool IsClass(const TemplateItem& item, const wchar_t* name) {
    return lstrcmpiW(item.className.c_str(), name) == 0;
}

TEST(ExportTemplate, DialogFrameTitleSizeAndFont) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_EXPORTS);
    // A template that was not found shows up as one without items, so the test stops here and does
    // not report every field as wrong.
    ASSERT_FALSE(dialog.items.empty()) << "template 132 in language 2052";
    EXPECT_EQ(dialog.title, L"导出符号表");
    EXPECT_EQ(dialog.cx, 347);
    EXPECT_EQ(dialog.cy, 214);
    EXPECT_EQ(dialog.typeface, L"Microsoft Sans Serif");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.charset, DEFAULT_CHARSET);
    // Only these bits are required; the masked comparison lets the template carry others.
    const DWORD wanted =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    EXPECT_EQ(dialog.style & wanted, wanted);
}

TEST(ExportTemplate, TenBorderedRightAlignedFieldsThatAreNotTabStops) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_EXPORTS);
    for (int id : kFieldIds) {
        const TemplateItem* field = FindTemplateItem(dialog, id);
        ASSERT_NE(field, nullptr) << id;
        EXPECT_TRUE(IsClass(*field, L"Edit")) << id;
        const DWORD wanted = WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL | WS_VISIBLE;
        EXPECT_EQ(field->style & wanted, wanted) << id;
        EXPECT_EQ(field->style & (ES_READONLY | WS_TABSTOP), 0u) << id;
        // An upper-case edit box would show sample.dll as SAMPLE.DLL, so the module name alone
        // must be without that style.
        EXPECT_EQ((field->style & ES_UPPERCASE) != 0, id != 1034) << id;
        EXPECT_EQ(field->cx, id == 1034 ? 79 : 48) << id;
        EXPECT_EQ(field->cy, 12) << id;
    }
}

// Each label stands to the left of its field, on the same row, right-aligned;
// the left column holds Characteristics to Name and the module name, the
// right one the counts and the three table RVAs.
TEST(ExportTemplate, LabelsBesideTheirFieldsInTwoColumns) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_EXPORTS);
    const struct {
        int id;
        const wchar_t* label;
    } fields[] = {
        {1035, L"段属性"},           {1036, L"创建时间"},         {1037, L"序号表中的起始序号"},
        {1038, L"模块名的相对虚址"}, {1034, L"模块名"},           {1039, L"地址表中的条目数"},
        {1040, L"名称表中的条目数"}, {1041, L"地址表的相对虚址"}, {1042, L"名称表的相对虚址"},
        {1043, L"序号表的相对虚址"}};
    for (size_t k = 0; k < 10; ++k) {
        const TemplateItem* field = FindTemplateItem(dialog, fields[k].id);
        ASSERT_NE(field, nullptr);
        const TemplateItem* label = nullptr;
        // The labels all have the id -1 and cannot be found by id, so each is looked up by its
        // text.
        for (const TemplateItem& item : dialog.items)
            if (item.text == fields[k].label) label = &item;
        ASSERT_NE(label, nullptr) << fields[k].id;
        EXPECT_TRUE(IsClass(*label, L"Static"));
        EXPECT_EQ(label->style & SS_TYPEMASK, static_cast<DWORD>(SS_RIGHT)) << fields[k].id;
        EXPECT_LE(label->x + label->cx, field->x) << fields[k].id;
        // This check and the next make the two vertical spans overlap, which counts as the same
        // row even when label and field differ in top or height.
        EXPECT_LT(label->y, field->y + field->cy) << fields[k].id;
        EXPECT_GT(label->y + label->cy, field->y) << fields[k].id;
        // Entries 0 to 4 form the left column and 5 to 9 the right one. Entries 0 and 5 head their
        // columns and have no field above them to compare with.
        if (k > 0 && k != 5) {
            const TemplateItem* above = FindTemplateItem(dialog, fields[k - 1].id);
            EXPECT_EQ(field->x, above->x) << fields[k].id;
            EXPECT_GT(field->y, above->y) << fields[k].id;
        }
    }
    EXPECT_LT(FindTemplateItem(dialog, 1035)->x, FindTemplateItem(dialog, 1039)->x);
    EXPECT_EQ(FindTemplateItem(dialog, 1035)->y, FindTemplateItem(dialog, 1039)->y);
}

TEST(ExportTemplate, FrameIconButtonAndListInPlace) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_EXPORTS);
    const TemplateItem* frame = nullptr;
    const TemplateItem* icon = nullptr;
    // Frame and icon are recognised by their static type, which has to be compared under the mask
    // because the types are numbers and not separate bits.
    for (const TemplateItem& item : dialog.items) {
        if (IsClass(item, L"Static") && (item.style & SS_TYPEMASK) == SS_ETCHEDFRAME) frame = &item;
        if (IsClass(item, L"Static") && (item.style & SS_TYPEMASK) == SS_ICON) icon = &item;
    }
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->cx, 284);
    EXPECT_EQ(frame->cy, 83);
    EXPECT_LE(frame->x, 2);
    EXPECT_LE(frame->y, 2);
    for (int id : kFieldIds) {
        const TemplateItem* field = FindTemplateItem(dialog, id);
        EXPECT_GE(field->x, frame->x);
        EXPECT_LE(field->x + field->cx, frame->x + frame->cx) << id;
        EXPECT_LE(field->y + field->cy, frame->y + frame->cy) << id;
    }

    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->text, L"#109");
    EXPECT_GE(icon->x, frame->x + frame->cx);

    const TemplateItem* button = FindTemplateItem(dialog, IDC_CLOSE);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text, L"退出");
    EXPECT_TRUE(IsClass(*button, L"Button"));
    EXPECT_EQ(button->style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
    EXPECT_NE(button->style & WS_TABSTOP, 0u);
    EXPECT_NE(button->exStyle & WS_EX_STATICEDGE, 0u);
    EXPECT_GE(button->x, frame->x + frame->cx);

    const TemplateItem* list = FindTemplateItem(dialog, IDC_EXPORT_LIST);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(lstrcmpiW(list->className.c_str(), L"SysListView32"), 0);  // windres upper-cases it
    EXPECT_EQ(list->x, 1);
    // The frame starts at 2 or less and is 83 high, so it ends at 85 at the latest, just where the
    // list begins. The list then reaches 85+128=213 of the dialog's 214 units.
    EXPECT_EQ(list->y, 85);
    EXPECT_EQ(list->cx, 346);
    EXPECT_EQ(list->cy, 128);
    const DWORD wanted = LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP;
    EXPECT_EQ(list->style & wanted, wanted);
    // The test above would also accept LVS_LIST, whose value contains the LVS_REPORT bit;
    // comparing the whole type field rules that out.
    EXPECT_EQ(list->style & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
    EXPECT_EQ(dialog.items.front().id, static_cast<DWORD>(IDC_EXPORT_LIST));  // first tab stop
}

}  // namespace
