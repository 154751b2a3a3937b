// marrowby-dump against the real windows: for the same file, every text of the
// dump's JSON equals what the window shows in the same place, and the text
// form's column headings are the ones the window's lists show.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "views/main_window.h"
#include "dialog_helpers.h"
#include "dump_output.h"
#include "image/mapped_image.h"
#include "image/pe_format.h"
#include "res/resource.h"
#include "support/dialog_template_win32.h"
#include "support/export_fixture.h"
#include "support/import_fixture.h"
#include "support/open_dialog_stand_in_win32.h"
#include "support/row_lists.h"
#include "views/data_directory_window.h"
#include "views/export_rows.h"
#include "views/export_window.h"
#include "views/globals.h"
#include "views/import_rows.h"
#include "views/import_window.h"
#include "views/main_rows.h"
#include "views/section_window.h"
#include "views/window_texts.h"

namespace {

using Json = nlohmann::ordered_json;

// The dump of g_Image, as marrowby-dump --json writes it.
Json DumpOfGImage() {
    std::ostringstream out;
    // The dump goes through its written text and back, so the comparison covers the escaping and
    // encoding of the output as well as the values. Json::parse throws on malformed JSON, which
    // fails the test that called this.
    WriteJsonDump(MakePeImage(ImageOf(g_Image)), kThunkRowLimit, out);
    return Json::parse(out.str());
}

// UTF-8 to UTF-16, so that a dump text can be compared with what a control returns. get_ref throws
// when the value is not a string, so a null in the dump ends the test instead of passing as an
// empty text.
std::wstring WideOf(const Json& text) {
    const std::string& utf8 = text.get_ref<const std::string&>();
    // MultiByteToWideChar treats a source length of 0 as an error, so the empty text is answered
    // before the call.
    if (utf8.empty()) return std::wstring();
    // The first call only measures. The length is passed explicitly, so no terminator is counted
    // and `units` is exactly the size of the result. Invalid UTF-8 gives 0 units and so an empty
    // string.
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), units);
    return wide;
}

// The text form of g_Image, as marrowby-dump writes it, in lines.
std::vector<std::wstring> TextLinesOfGImage() {
    std::ostringstream out;
    WriteTextDump(MakePeImage(ImageOf(g_Image)), kThunkRowLimit, out);
    std::vector<std::wstring> lines;
    std::istringstream in(out.str());
    // Each line is wrapped in a Json string only because WideOf takes one; nothing is parsed or
    // escaped here.
    for (std::string line; std::getline(in, line);) lines.push_back(WideOf(Json(line)));
    return lines;
}

// The line after `heading` in the text form (a list's column headings).
std::wstring LineAfter(const std::vector<std::wstring>& lines, const std::wstring& heading) {
    // `i + 1 < size` keeps an empty list from wrapping around, as `size() - 1` would, and leaves
    // out a heading on the last line, which has nothing after it. The first match wins.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == heading) return lines[i + 1];
    // A missing heading comes back as a text that names it, so the caller's EXPECT_EQ fails with
    // the heading in its message.
    return L"(no " + heading + L")";
}

// A list's column headings as the text form writes them: tab-separated.
std::wstring HeadingLine(HWND list) {
    std::wstring line;
    for (const ListColumnInfo& column : ListColumns(list))
        line += (line.empty() ? L"" : L"\t") + column.heading;
    return line;
}

// Compares every cell the dump has, by position. A failed row count leaves only this function, not
// the calling test, so the caller's later checks still run. Columns the list has beyond the dump's
// are not looked at here; the tests compare the headings separately through HeadingLine.
void ExpectListIsRows(HWND list, const Json& rows, const char* what) {
    ASSERT_EQ(ListRowCount(list), static_cast<int>(rows.size())) << what;
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t column = 0; column < rows[row].size(); ++column)
            EXPECT_EQ(ListCell(list, static_cast<int>(row), static_cast<int>(column)),
                      WideOf(rows[row][column]))
                << what << " row " << row << " column " << column;
}

// A dialog created modeless on its template over g_Image loaded from `pe`.
// The fixture file goes when the window does: no odd file stays behind.
struct OpenWindow {
    HWND dialog = nullptr;
    std::wstring path;
    // The image is loaded before the dialog is created because the procedures fill their controls
    // from g_Image during creation: the section, directory, export and import tests read them
    // without any further step.
    OpenWindow(const PeBuilder& pe, int templateId, DLGPROC proc) {
        path = LoadIntoGImage(pe, "dump_matches.dll");
        dialog = CreateDialogFor(templateId, proc);
    }
    // The order matters: the window goes first, while the image it shows is still mapped, and the
    // file goes last, because Windows does not delete a file that is still mapped. IsWindow covers
    // a dialog that was never created. This also runs when an ASSERT leaves the test early.
    ~OpenWindow() {
        if (IsWindow(dialog)) DestroyWindow(dialog);
        CloseMappedImage(&g_Image);
        DeleteFileW(path.c_str());
    }
};

// Values that differ field by field, and section names in the ANSI code page
// (0xE9 is a letter in every single-byte one) and with JSON's special
// characters.
PeBuilder VariedHeaders() {
    PeBuilder pe = MakePe();
    EditFileHeader(pe, [](pe::IMAGE_FILE_HEADER& h) {
        h.Machine = kMachineAmd64;
        h.TimeDateStamp = 0x5F3A2B1C;
        h.PointerToSymbolTable = 0x00012345;
        h.NumberOfSymbols = 0x00000077;
        h.Characteristics = 0x2102;
    });
    EditOptionalHeader(pe, [](pe::IMAGE_OPTIONAL_HEADER32& h) {
        h.AddressOfEntryPoint = 0x00011A2B;
        h.BaseOfCode = 0x00001000;
        h.BaseOfData = 0x0000B000;
        h.ImageBase = 0x10000000;
        h.SectionAlignment = 0x1000;
        h.FileAlignment = 0x200;
        h.SizeOfImage = 0x2A000;
        h.SizeOfHeaders = 0x400;
        h.CheckSum = 0x2D6EF;
        h.Subsystem = 3;
        h.DllCharacteristics = 0x0140;
    });
    // Every entry gets its own pair, so two swapped entries or a swapped RVA and Size show up.
    // Entry 3, for example, has RVA A0000333 and Size 31 (hex).
    for (int i = 0; i < 16; ++i) SetDirectory(pe, i, 0xA0000000u + 0x111 * i, 0x10 * i + 1);
    AddSection(pe, {".text", 0x00011A2B, 0x00001000, 0x00012000, 0x00000400, 0x60000020});
    AddSection(pe, {"\xE9t\xE9", 0x300, 0x14000, 0x200, 0x12400, 0xC0000040});
    AddSection(pe, {"a\"b\\c", 0, 0x15000, 0, 0, 0xC0000080});
    // Eight characters fill the name field of a section header completely, so there is no
    // terminating zero in it. The numbers 1 to 5 differ, so that exchanged columns are noticed.
    AddSection(pe, {"ABCDEFGH", 1, 2, 3, 4, 5});
    return pe;
}

// Pairs a key of the dump's JSON with the control that shows the same field. Lookup is by key, so
// the order of a table's rows does not matter.
struct FieldControl {
    const char* key;
    int controlId;
};

// The main window test asserts that this table and the next are as long as the dump's objects, so
// a field added to the dump needs a row here as well.
const FieldControl kFileHeaderControls[] = {
    {"Machine", IDC_MACHINE},
    {"NumberOfSections", IDC_NUMBER_OF_SECTIONS},
    {"TimeDateStamp", IDC_TIME_DATE_STAMP},
    {"PointerToSymbolTable", IDC_POINTER_TO_SYMBOL_TABLE},
    {"NumberOfSymbols", IDC_NUMBER_OF_SYMBOLS},
    {"SizeOfOptionalHeader", IDC_SIZE_OF_OPTIONAL_HEADER},
    {"Characteristics", IDC_CHARACTERISTICS},
};

const FieldControl kOptionalHeaderControls[] = {
    {"AddressOfEntryPoint", IDC_ENTRY_POINT},
    {"ImageBase", IDC_IMAGE_BASE},
    {"BaseOfCode", IDC_BASE_OF_CODE},
    {"BaseOfData", IDC_BASE_OF_DATA},
    {"SizeOfImage", IDC_SIZE_OF_IMAGE},
    {"SizeOfHeaders", IDC_SIZE_OF_HEADERS},
    {"SectionAlignment", IDC_SECTION_ALIGNMENT},
    {"FileAlignment", IDC_FILE_ALIGNMENT},
    {"Subsystem", IDC_SUBSYSTEM},
    {"CheckSum", IDC_CHECKSUM},
    {"DllCharacteristics", IDC_DLL_CHARACTERISTICS},
};

// ---- Main window ------------------------------------------------------------

TEST(DumpMatchesWindows, MainWindowFieldsShowTheDumpsHeaderTexts) {
    OpenWindow main(VariedHeaders(), IDD_MAIN, MainDlgProc);
    ASSERT_NE(main.dialog, nullptr);
    // The window opens the same file again through its own button, since this is the path that
    // fills the header fields. The dump is taken afterwards, from the g_Image the window then
    // shows.
    PressOpenWithStandIn(main.dialog, main.path);
    Json dump = DumpOfGImage();
    ASSERT_EQ(dump["file_header"].size(), std::size(kFileHeaderControls));
    ASSERT_EQ(dump["optional_header"].size(), std::size(kOptionalHeaderControls));
    for (const FieldControl& field : kFileHeaderControls)
        EXPECT_EQ(ItemText(main.dialog, field.controlId), WideOf(dump["file_header"][field.key]))
            << field.key;
    for (const FieldControl& field : kOptionalHeaderControls)
        EXPECT_EQ(ItemText(main.dialog, field.controlId),
                  WideOf(dump["optional_header"][field.key]))
            << field.key;
    // Fixed texts beside the comparison, in case both sides change in the same way: CheckSum is
    // written without leading zeros, Subsystem is padded to eight digits.
    EXPECT_EQ(dump["optional_header"]["CheckSum"], "2D6EF");
    EXPECT_EQ(dump["optional_header"]["Subsystem"], "00000003");
}

// Where the dump has null, the window reports the missing header and leaves
// its fields empty.
TEST(DumpMatchesWindows, MainWindowLeavesEmptyWhatTheDumpHasAsNull) {
    PeBuilder pe = VariedHeaders();
    // One byte short of the optional header's fixed part: the file header is still whole, the
    // optional header is not.
    Resize(pe, OptionalHeaderOffset(pe) + pe::kOptionalHeaderFixedPart - 1);
    OpenWindow main(pe, IDD_MAIN, MainDlgProc);
    ASSERT_NE(main.dialog, nullptr);
    // The message box is modal, so pressing the button would not return until it is answered; the
    // press therefore runs inside the helper that answers it.
    SeenBox box = RunAnsweringMessageBox([&] { PressOpenWithStandIn(main.dialog, main.path); });
    EXPECT_TRUE(box.seen);
    EXPECT_EQ(box.text, Wide(kNoOptionalHeaderMessage));
    Json dump = DumpOfGImage();
    EXPECT_TRUE(dump["optional_header"].is_null());
    for (const FieldControl& field : kOptionalHeaderControls)
        EXPECT_EQ(ItemText(main.dialog, field.controlId), L"") << field.key;
    for (const FieldControl& field : kFileHeaderControls)
        EXPECT_EQ(ItemText(main.dialog, field.controlId), WideOf(dump["file_header"][field.key]))
            << field.key;
}

// ---- Section table ----------------------------------------------------------

TEST(DumpMatchesWindows, SectionListRowsAreTheDumpsSections) {
    OpenWindow sections(VariedHeaders(), IDD_SECTIONS, SectionDlgProc);
    HWND list = GetDlgItem(sections.dialog, IDC_SECTION_LIST);
    // GetDlgItem also gives null for a null dialog, so this one check covers a window that was not
    // created.
    ASSERT_NE(list, nullptr);
    Json dump = DumpOfGImage();
    ASSERT_EQ(dump["sections"].size(), 4u);
    ExpectListIsRows(list, dump["sections"], "sections");
    EXPECT_EQ(dump["sections"][2][0], "a\"b\\c");
    EXPECT_EQ(LineAfter(TextLinesOfGImage(), L"[" + Wide(kSectionWindowTitle) + L"]"),
              HeadingLine(list));
}

// ---- Data directory ---------------------------------------------------------

TEST(DumpMatchesWindows, DataDirectoryFieldsAreTheDumpsPairsEvenWhenCut) {
    PeBuilder whole = VariedHeaders();
    PeBuilder cut = MakePe();
    for (int i = 0; i < 16; ++i) SetDirectory(cut, i, 0xB0000000u + i, 0x100u * i);
    // A directory entry is 8 bytes, the RVA before the Size, so 4 bytes into entry 5 the file ends
    // between the two. Entries 0 to 4 stay whole and 6 to 15 are gone.
    Resize(cut, DirectoryEntryOffset(cut, 5) + 4);  // entry 5's RVA whole, its Size not
    for (const PeBuilder* pe : {&whole, &cut}) {
        // Made anew in each pass, so the first window, its image and its file are gone before the
        // second file is loaded into g_Image.
        OpenWindow directory(*pe, IDD_DATA_DIRECTORY, DataDirDlgProc);
        ASSERT_NE(directory.dialog, nullptr);
        Json dump = DumpOfGImage();
        ASSERT_EQ(dump["data_directory"].size(), 16u);
        for (int i = 0; i < 16; ++i) {
            // The controls are addressed by adding the entry's index to the first id, so the 16
            // RVA ids must be consecutive in the resources, and likewise the 16 Size ids.
            EXPECT_EQ(ItemText(directory.dialog, IDC_DATA_DIRECTORY_RVA_FIRST + i),
                      WideOf(dump["data_directory"][i][0]))
                << i;
            EXPECT_EQ(ItemText(directory.dialog, IDC_DATA_DIRECTORY_SIZE_FIRST + i),
                      WideOf(dump["data_directory"][i][1]))
                << i;
        }
    }
    // The loop's windows have closed g_Image, so the cut file is loaded once more, without a
    // window, to check the dump's texts literally. The dump is a copy, so image and file can go
    // before the checks.
    std::wstring path = LoadIntoGImage(cut, "dump_matches_cut.dll");
    Json dump = DumpOfGImage();
    CloseMappedImage(&g_Image);
    DeleteFileW(path.c_str());
    EXPECT_EQ(dump["data_directory"][5], Json::array({"B0000005", ""}));
    EXPECT_EQ(dump["data_directory"][6], Json::array({"", ""}));
}

// What the data directory window's buttons report for a missing table is the
// line the text form writes in place of that table.
TEST(DumpMatchesWindows, MissingTableMessagesAreTheTextForms) {
    PeBuilder pe = MakePe();
    OpenWindow directory(pe, IDD_DATA_DIRECTORY, DataDirDlgProc);
    ASSERT_NE(directory.dialog, nullptr);
    Json dump = DumpOfGImage();
    EXPECT_TRUE(dump["exports"].is_null());
    EXPECT_TRUE(dump["imports"].is_null());
    const struct {
        int button;
        const char16_t* message;
    } cases[] = {{IDC_SHOW_EXPORTS, kNoExportTableMessage},
                 {IDC_SHOW_IMPORTS, kNoImportTableMessage}};
    for (const auto& c : cases) {
        // SendMessageW returns only when the dialog has handled the click, so the box has been
        // shown and answered by the time the lambda ends.
        SeenBox box = RunAnsweringMessageBox([&] {
            SendMessageW(directory.dialog, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(directory.dialog, c.button)));
        });
        EXPECT_TRUE(box.seen) << c.button;
        EXPECT_EQ(box.text, Wide(c.message)) << c.button;
    }
}

// ---- Export window ----------------------------------------------------------

struct ExportFieldControl {
    const char* key;
    int controlId;
};

const ExportFieldControl kExportControls[] = {
    {"Characteristics", IDC_EXPORT_CHARACTERISTICS},
    {"TimeDateStamp", IDC_EXPORT_TIME_DATE_STAMP},
    {"Base", IDC_EXPORT_BASE},
    {"Name", IDC_EXPORT_NAME},
    {"NumberOfFunctions", IDC_EXPORT_NUMBER_OF_FUNCTIONS},
    {"NumberOfNames", IDC_EXPORT_NUMBER_OF_NAMES},
    {"AddressOfFunctions", IDC_EXPORT_ADDRESS_OF_FUNCTIONS},
    {"AddressOfNames", IDC_EXPORT_ADDRESS_OF_NAMES},
    {"AddressOfNameOrdinals", IDC_EXPORT_ADDRESS_OF_NAME_ORDINALS},
    {"ModuleName", IDC_EXPORT_MODULE_NAME},
};

// Named, unnamed and doubly named functions, an empty slot, a name too long
// for its field, a name in the ANSI code page, and a module name too long for
// its field.
ExportImage VariedExports() {
    ExportTableSpec spec;
    spec.characteristics = 0xC0FFEE;
    spec.timeDateStamp = 0x5F3A2B1C;
    spec.moduleName = "a_module_name_too_long.dll";
    spec.base = 0x10;
    // Slot 1 is zero and gives no row, which leaves five rows for six slots. Slot 5 has no name
    // pointing to it.
    spec.functions = {0x1000, 0, 0x2000, 0x2468, 0x3000, 0x3100};
    spec.names = {"Second", std::string(120, 'L'), "Spare", "caf\xE9", "q\"uote"};
    // Each value is the zero-based slot in `functions` for the name at the same position, without
    // `base` added. Slot 2 thus has both "Second" and "Spare" but still one row, and slot 0 gets
    // the last name, q"uote, which the test expects in the first row.
    spec.ordinals = {2, 3, 2, 4, 0};
    return MakeExportImage(spec);
}

TEST(DumpMatchesWindows, ExportFieldsAndRowsAreTheDumpsExports) {
    ExportImage image = VariedExports();
    OpenWindow exports(image.pe, IDD_EXPORTS, ExportDlgProc);
    ASSERT_NE(exports.dialog, nullptr);
    Json dump = DumpOfGImage();
    ASSERT_TRUE(dump["exports"].is_object());
    const Json& header = dump["exports"]["header"];
    ASSERT_EQ(header.size(), std::size(kExportControls));
    for (const ExportFieldControl& field : kExportControls)
        EXPECT_EQ(ItemText(exports.dialog, field.controlId), WideOf(header[field.key]))
            << field.key;
    HWND list = GetDlgItem(exports.dialog, IDC_EXPORT_LIST);
    ASSERT_EQ(dump["exports"]["functions"].size(), 5u);
    ExpectListIsRows(list, dump["exports"]["functions"], "exports");
    EXPECT_EQ(dump["exports"]["functions"][0][2], "q\"uote");
    // The header fields stand between the window's title and the list in the text form, so the
    // column headings are found after the last field's line. Label, tab and value must match that
    // line exactly.
    EXPECT_EQ(LineAfter(TextLinesOfGImage(),
                        L"序号表的相对虚址\t" + WideOf(header["AddressOfNameOrdinals"])),
              HeadingLine(list));
}

// ---- Import window ----------------------------------------------------------

// Modules by name and by ordinal, with and without a lookup table, names too
// long for their fields, a name in the ANSI code page, an entry that is no
// ordinal and translates nowhere, and a module without thunks.
PeBuilder VariedImports() {
    PeBuilder pe = MakeImportPe({
        {"KERNEL32.dll",
         {ByName(0x1A3, "ExitProcess"), ByOrdinal(0x10), ByOrdinal(0xFFFF), ByName(5, "x")}},
        {"a_module_name_too_long_for_it.dll",
         {ByName(1, std::string(40, 'F')), ByName(2, "caf\xE9")},
         false,
         0x5EED,
         0xFFFFFFFF},
        {"EMPTY.dll", {}},
    });
    // The first module's fourth lookup entry is neither an ordinal nor an RVA
    // of the file.
    ImportModuleRow first = BuildImportModuleRows(MakePeImage(ImageOf(pe)))[0];
    // Thunks are 4 bytes each, so offset 12 is the fourth, index 3. 0x80010005 has the top bit of
    // an ordinal entry but also bit 16, which lies outside the 16-bit ordinal; the test expects it
    // as "MemAddr:80010005".
    PutThunks(pe, first.descriptor.originalFirstThunk + 12, {0x80010005}, false);
    return pe;
}

TEST(DumpMatchesWindows, ImportModuleRowsAndEachModulesThunkRowsAreTheDumps) {
    OpenWindow imports(VariedImports(), IDD_IMPORTS, ImportDlgProc);
    ASSERT_NE(imports.dialog, nullptr);
    Json dump = DumpOfGImage();
    ASSERT_TRUE(dump["imports"].is_object());
    HWND modules = GetDlgItem(imports.dialog, IDC_MODULE_LIST);
    HWND thunks = GetDlgItem(imports.dialog, IDC_THUNK_LIST);
    ASSERT_EQ(dump["imports"]["modules"].size(), 3u);
    ExpectListIsRows(modules, dump["imports"]["modules"], "modules");
    ASSERT_EQ(dump["imports"]["thunks"].size(), 3u);
    for (int row = 0; row < 3; ++row) {
        // Setting the state from outside makes the list view notify its dialog just as a click
        // does, and the dialog refills the thunk list before SendMessageW returns. Module 2 has no
        // thunks, so its pass also checks that the rows of module 1 were cleared.
        LVITEMW item = {};
        item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(modules, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
        std::string what = "thunks of module " + std::to_string(row);
        ExpectListIsRows(thunks, dump["imports"]["thunks"][row], what.c_str());
    }
    EXPECT_EQ(dump["imports"]["thunks"][0].size(), 4u);
    EXPECT_EQ(dump["imports"]["thunks"][0][3][3], "MemAddr:80010005");
    EXPECT_EQ(dump["imports"]["thunks"][2].size(), 0u);

    std::vector<std::wstring> lines = TextLinesOfGImage();
    EXPECT_EQ(LineAfter(lines, L"[" + Wide(kImportWindowTitle) + L"]"), HeadingLine(modules));
    // Each module's thunk list has its own heading, made of the window title, the module's
    // zero-based row and its name; the first module stands for all, since they share one list
    // control.
    EXPECT_EQ(LineAfter(lines, L"[" + Wide(kImportWindowTitle) + L" #0] KERNEL32.dll"),
              HeadingLine(thunks));
}

}  // namespace
