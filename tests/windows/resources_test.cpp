// The main window's and the about box's templates, the pictures and the
// manifest, read back from the resources linked into this executable (the
// same marrowby.rc as the program's), and the program's own imports.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "views/globals.h"
#include "dialog_helpers.h"
#include "image/image_bytes.h"
#include "image/pe_format.h"
#include "image/mapped_image.h"
#include "res/resource.h"
#include "support/dialog_template_win32.h"

namespace {

// Checks the dialog templates, pictures and manifest of the running executable, then the import
// table of the built program file. Dialog tests parse a template into a DialogTemplate, pick out
// controls by id, text or enclosing frame, and compare styles and positions in dialog units. The
// pointers these lookups return lead into that template's own items, so the template must outlive
// them. Picture and manifest tests take raw bytes from ResourceData and decode the headers by
// offset. The last test maps the program and walks its headers, sections and import descriptors by
// hand.
constexpr WORD kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

// Finds a static control by its exact text, trailing spaces included, and returns the first match
// in template order. Labels and headings are looked up this way, by what they say and not by id.
const TemplateItem* StaticWithText(const DialogTemplate& dialog, const std::wstring& text) {
    for (const TemplateItem& control : dialog.items)
        if (control.className == L"Static" && control.text == text) return &control;
    // Null means no static has this text; callers that assert on it stop the test before using the
    // pointer.
    return nullptr;
}

// Shared edges count as inside, so a control flush with its frame still belongs to it. With a
// frame at x 10 and width 100, a control at x 62 and width 48 ends at 110 and passes; one unit
// more and it fails.
bool Inside(const TemplateItem& inner, const TemplateItem& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
           inner.y + inner.cy <= outer.y + outer.cy;
}

// The etched frame that holds the control, if any.
const TemplateItem* PanelOf(const DialogTemplate& dialog, const TemplateItem& control) {
    // The static type is a number in the low bits and not a set of flags, so it is masked and
    // compared whole. SS_ETCHEDFRAME is 0x12 and SS_RIGHT is 0x02; a plain bit test would take a
    // right-aligned label for a frame. If frames were nested, the first in template order would
    // win.
    for (const TemplateItem& panel : dialog.items)
        if (panel.className == L"Static" && (panel.style & SS_TYPEMASK) == SS_ETCHEDFRAME &&
            Inside(control, panel))
            return &panel;
    return nullptr;
}

// ---- The main window's template ---------------------------------------------

struct FieldRow {
    // Also printed through SCOPED_TRACE, so a failure inside the loop names its row.
    int id;
    const wchar_t* label;
    // Text of the heading that must lie in the same etched frame as the field; it identifies the
    // panel, as frames are found by geometry alone.
    const wchar_t* panelHeading;
};

// One row for each header field of the main window, with the optional header's fields first and
// the file header's after them. A field added to the template is only checked once it has a row
// here.
const FieldRow kFieldRows[] = {
    {IDC_ENTRY_POINT, L"程序入口", L"\"选项头\"信息"},
    {IDC_IMAGE_BASE, L"进程首选基址", L"\"选项头\"信息"},
    {IDC_BASE_OF_CODE, L"代码段起始RVA", L"\"选项头\"信息"},
    {IDC_BASE_OF_DATA, L"数据段起始RVA", L"\"选项头\"信息"},
    {IDC_SIZE_OF_IMAGE, L"内存映像总大小", L"\"选项头\"信息"},
    {IDC_SIZE_OF_HEADERS, L"\"头部+段表\"大小", L"\"选项头\"信息"},
    {IDC_SECTION_ALIGNMENT, L"段内存对齐粒度", L"\"选项头\"信息"},
    {IDC_FILE_ALIGNMENT, L"段文件对齐粒度", L"\"选项头\"信息"},
    {IDC_SUBSYSTEM, L"子系统", L"\"选项头\"信息"},
    {IDC_CHECKSUM, L"校验码", L"\"选项头\"信息"},
    {IDC_DLL_CHARACTERISTICS, L"DLL标志", L"\"选项头\"信息"},
    {IDC_MACHINE, L"运行平台(CPU)", L"\"文件头\"信息"},
    {IDC_NUMBER_OF_SECTIONS, L"文件中段的个数", L"\"文件头\"信息"},
    {IDC_TIME_DATE_STAMP, L"文件创建日期", L"\"文件头\"信息"},
    {IDC_POINTER_TO_SYMBOL_TABLE, L"Coff符号表的文件偏移", L"\"文件头\"信息"},
    {IDC_NUMBER_OF_SYMBOLS, L"Coff符号表中的符号数", L"\"文件头\"信息"},
    {IDC_SIZE_OF_OPTIONAL_HEADER, L"\"选项头\"大小", L"\"文件头\"信息"},
    {IDC_CHARACTERISTICS, L"属性标志", L"\"文件头\"信息"},
};

// What a push button must show, and which panel must hold it.
struct ButtonRow {
    int id;
    const wchar_t* text;
    const wchar_t* panelHeading;  // null: the command panel, which has no heading
};

// Rows with a null heading are compared with the frame around IDC_OPEN, which stands for the
// command panel.
const ButtonRow kButtonRows[] = {
    {IDC_OPEN, L"打开文件", nullptr},
    {IDC_SHOW_SECTIONS, L"段表", L"数据\"表\"信息"},
    {IDC_SHOW_DATA_DIRECTORY, L"数据目录", L"数据\"表\"信息"},
    {IDC_ABOUT, L"关于...", nullptr},
    {IDC_EXIT, L"退出", nullptr},
};

TEST(MainTemplate, IsAnExtendedChineseTemplateWithTheFixedFrame) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_MAIN);
    ASSERT_TRUE(dialog.found);
    // Compared as a whole and not bit by bit, so an added style such as a minimize box or a sizing
    // border fails too.
    EXPECT_EQ(dialog.style,
              static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT));
    EXPECT_EQ(dialog.cx, 347);
    EXPECT_EQ(dialog.cy, 214);
    EXPECT_EQ(dialog.title, L"PE文件分析器");
    EXPECT_EQ(dialog.pointSize, 8);
    // Weight, italic and charset are stored only in the extended template format, so these values
    // also tell it from the older one.
    EXPECT_EQ(dialog.weight, FW_NORMAL);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.charset, DEFAULT_CHARSET);
    EXPECT_EQ(dialog.typeface, L"Microsoft Sans Serif");
}

TEST(MainTemplate, EachHeaderFieldIsAPlainEditWithItsLabelOnItsLeftInItsPanel) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_MAIN);
    for (const FieldRow& row : kFieldRows) {
        SCOPED_TRACE(row.id);
        const TemplateItem* field = FindTemplateItem(dialog, row.id);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->className, L"Edit");
        EXPECT_EQ(field->cx, 48);
        EXPECT_EQ(field->cy, 12);
        DWORD wanted = WS_VISIBLE | WS_BORDER | ES_RIGHT | ES_UPPERCASE | ES_AUTOHSCROLL;
        // Every wanted bit must be set, while bits outside the mask are left to the next check,
        // which forbids three of them.
        EXPECT_EQ(field->style & wanted, wanted);
        EXPECT_EQ(field->style & (WS_TABSTOP | ES_READONLY | ES_MULTILINE), 0u);

        const TemplateItem* label = StaticWithText(dialog, row.label);
        ASSERT_NE(label, nullptr) << "label";
        EXPECT_EQ(label->style & SS_TYPEMASK, static_cast<DWORD>(SS_RIGHT));
        // The label ends at or before the field's left edge, and the gap is under 8 units: a label
        // ending at 60 allows a field at x 60 to 67.
        EXPECT_LE(label->x + label->cx, field->x);
        EXPECT_LT(field->x - (label->x + label->cx), 8);
        // The two vertical spans must overlap, which puts label and field on one line without
        // asking for equal tops or heights. A field from 20 to 32 and a label from 22 to 30 pass;
        // a label starting at 32 does not.
        EXPECT_TRUE(label->y < field->y + field->cy && field->y < label->y + label->cy);

        const TemplateItem* heading = StaticWithText(dialog, row.panelHeading);
        ASSERT_NE(heading, nullptr) << "heading";
        // The panel is found from the field, then the heading and label must lie in that same
        // frame. A field placed in the wrong panel therefore fails on its heading.
        const TemplateItem* panel = PanelOf(dialog, *field);
        ASSERT_NE(panel, nullptr) << "panel";
        EXPECT_TRUE(Inside(*heading, *panel));
        EXPECT_TRUE(Inside(*label, *panel));
    }
}

TEST(MainTemplate, HeadingsAreCentredWithAStaticEdge) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_MAIN);
    for (const wchar_t* text : {L"\"选项头\"信息", L"\"文件头\"信息", L"数据\"表\"信息"}) {
        const TemplateItem* heading = StaticWithText(dialog, text);
        ASSERT_NE(heading, nullptr);
        // SS_CENTER is a value within the type bits, so equality after masking also rules out the
        // other static types.
        EXPECT_EQ(heading->style & SS_TYPEMASK, static_cast<DWORD>(SS_CENTER));
        EXPECT_TRUE(heading->exStyle & WS_EX_STATICEDGE);
    }
}

TEST(MainTemplate, PanelsStandLeftToRightWithTheTablePanelUnderTheFileHeader) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_MAIN);
    // Each panel is reached through something it contains: the three headed ones by their heading,
    // the command panel by its open button.
    const TemplateItem* optionalPanel = PanelOf(dialog, *StaticWithText(dialog, L"\"选项头\"信息"));
    const TemplateItem* filePanel = PanelOf(dialog, *StaticWithText(dialog, L"\"文件头\"信息"));
    const TemplateItem* tablePanel = PanelOf(dialog, *StaticWithText(dialog, L"数据\"表\"信息"));
    const TemplateItem* commandPanel = PanelOf(dialog, *FindTemplateItem(dialog, IDC_OPEN));
    ASSERT_TRUE(optionalPanel && filePanel && tablePanel && commandPanel);
    EXPECT_LE(optionalPanel->x + optionalPanel->cx, filePanel->x);
    // The file header and table panels form one column: same left edge, the second starting at or
    // below the bottom of the first. The command panel must lie right of both.
    EXPECT_EQ(tablePanel->x, filePanel->x);
    EXPECT_LE(filePanel->y + filePanel->cy, tablePanel->y);
    EXPECT_LE(filePanel->x + filePanel->cx, commandPanel->x);
    EXPECT_LE(tablePanel->x + tablePanel->cx, commandPanel->x);
}

TEST(MainTemplate, PathBoxSpansTheTopAndIsTheOnlyTabStop) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_MAIN);
    const TemplateItem* path = FindTemplateItem(dialog, IDC_PATH);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->className, L"Edit");
    EXPECT_EQ(path->cx, 344);
    EXPECT_EQ(path->cy, 12);
    DWORD wanted = ES_CENTER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    EXPECT_EQ(path->style & wanted, wanted);
    EXPECT_EQ(path->style & ES_READONLY, 0u);
    EXPECT_TRUE(path->exStyle & WS_EX_ACCEPTFILES);
    int tabStops = 0;
    for (const TemplateItem& control : dialog.items) {
        if (control.style & WS_TABSTOP) ++tabStops;
        // Compared by address, as both pointers lead into the same item list. Each other control
        // must start at or below the path box's bottom edge.
        if (&control != path) {
            EXPECT_GE(control.y, path->y + path->cy) << control.id;
        }
    }
    // The path box was shown above to have WS_TABSTOP, so a count of one means no other control
    // has it.
    EXPECT_EQ(tabStops, 1);
}

TEST(MainTemplate, ButtonsArePlainPushButtonsWithAStaticEdgeInTheirPanels) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_MAIN);
    const TemplateItem* commandPanel = PanelOf(dialog, *FindTemplateItem(dialog, IDC_OPEN));
    ASSERT_NE(commandPanel, nullptr);
    for (const ButtonRow& row : kButtonRows) {
        SCOPED_TRACE(row.id);
        const TemplateItem* button = FindTemplateItem(dialog, row.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->className, L"Button");
        EXPECT_EQ(button->text, row.text);
        // BS_PUSHBUTTON is zero and can't be tested as a bit. The masked comparison also rejects a
        // default push button, whose type is 1.
        EXPECT_EQ(button->style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
        EXPECT_EQ(button->style & WS_TABSTOP, 0u);
        EXPECT_TRUE(button->exStyle & WS_EX_STATICEDGE);
        const TemplateItem* panel = PanelOf(dialog, *button);
        ASSERT_NE(panel, nullptr);
        if (row.panelHeading) {
            EXPECT_TRUE(Inside(*StaticWithText(dialog, row.panelHeading), *panel));
        } else {
            // Pointer equality is enough, since both frames were found in the same template.
            EXPECT_EQ(panel, commandPanel);
        }
    }
    // "数据目录" stands right of "段表".
    EXPECT_GT(FindTemplateItem(dialog, IDC_SHOW_DATA_DIRECTORY)->x,
              FindTemplateItem(dialog, IDC_SHOW_SECTIONS)->x);
}

TEST(MainTemplate, CommandPanelHoldsOpenPictureNoticeAboutExitFromTopToBottom) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_MAIN);
    const TemplateItem* open = FindTemplateItem(dialog, IDC_OPEN);
    const TemplateItem* picture = FindTemplateItem(dialog, IDC_FOLDER_PICTURE);
    const TemplateItem* about = FindTemplateItem(dialog, IDC_ABOUT);
    const TemplateItem* exit = FindTemplateItem(dialog, IDC_EXIT);
    ASSERT_TRUE(open && picture && about && exit);
    EXPECT_EQ(picture->className, L"Static");
    EXPECT_EQ(picture->style & SS_TYPEMASK, static_cast<DWORD>(SS_BITMAP));
    // A static's content is either text or the ordinal of a resource; here it must be the ordinal
    // of the folder bitmap.
    EXPECT_EQ(picture->textOrdinal, IDB_FOLDER);
    EXPECT_EQ(PanelOf(dialog, *picture), PanelOf(dialog, *open));
    EXPECT_LT(open->y, picture->y);
    EXPECT_LT(picture->y, about->y);
    EXPECT_LT(about->y, exit->y);
    // Counts the text lines between picture and about button. A negative textOrdinal together with
    // non-empty text leaves out controls that show a picture and frames without text, and the
    // panel test leaves out text in other columns at the same height.
    int noticeLines = 0;
    for (const TemplateItem& control : dialog.items)
        if (control.className == L"Static" && control.textOrdinal < 0 && !control.text.empty() &&
            control.y > picture->y && control.y + control.cy <= about->y &&
            PanelOf(dialog, control) == PanelOf(dialog, *open))
            ++noticeLines;
    EXPECT_EQ(noticeLines, 2);
}

TEST(MainTemplate, AnEmptyStripWithAStaticEdgeRunsAlongTheBottom) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_MAIN);
    // The strip is found by its shape, not by an id: its bottom edge must equal the dialog's
    // height, and it may be at most 4 units narrower than the dialog. For a width of 347 that
    // means at least 343.
    bool found = false;
    for (const TemplateItem& control : dialog.items)
        if (control.className == L"Static" && control.text.empty() && control.textOrdinal < 0 &&
            (control.exStyle & WS_EX_STATICEDGE) && control.y + control.cy == dialog.cy &&
            control.cx >= dialog.cx - 4)
            found = true;
    EXPECT_TRUE(found);
}

// ---- The about box's template -----------------------------------------------

TEST(AboutTemplate, IsAnExtendedChineseTemplateWithIconTextsAndOk) {
    DialogTemplate dialog = ReadDialogTemplate(IDD_ABOUT);
    ASSERT_TRUE(dialog.found);
    // Differs from the main window's style by DS_3DLOOK; here too an extra bit fails.
    EXPECT_EQ(dialog.style, static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER |
                                               DS_SETFONT | DS_3DLOOK));
    EXPECT_EQ(dialog.cx, 204);
    EXPECT_EQ(dialog.cy, 55);
    EXPECT_EQ(dialog.title, L"关于Marrowby");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.typeface, L"Microsoft Sans Serif");

    const TemplateItem* icon = FindTemplateItem(dialog, IDC_ABOUT_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->className, L"Static");
    EXPECT_EQ(icon->style & SS_TYPEMASK, static_cast<DWORD>(SS_ICON));
    EXPECT_EQ(icon->textOrdinal, IDI_MARROWBY);

    const TemplateItem* name = StaticWithText(dialog, L"Marrowby ");
    const TemplateItem* purpose = StaticWithText(dialog, L"显示PE文件信息");
    ASSERT_TRUE(name && purpose);
    EXPECT_TRUE(name->style & SS_NOPREFIX);
    // The contact line is found by position, so its wording can change freely. The loop keeps
    // overwriting the pointer, so with several texts below the purpose line the last in template
    // order is used.
    const TemplateItem* contact = nullptr;
    for (const TemplateItem& control : dialog.items)
        if (control.className == L"Static" && control.y > purpose->y && control.textOrdinal < 0 &&
            !control.text.empty())
            contact = &control;
    ASSERT_NE(contact, nullptr) << "the author contact line";
    // The three texts must start at or beyond the icon's right edge, so none of them can overlap
    // it.
    for (const TemplateItem* line : {name, purpose, contact})
        EXPECT_GE(line->x, icon->x + icon->cx);
    EXPECT_LT(name->y, purpose->y);

    const TemplateItem* ok = FindTemplateItem(dialog, IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->className, L"Button");
    EXPECT_EQ(ok->text, L"OK");
    EXPECT_TRUE(ok->exStyle & WS_EX_STATICEDGE);
    EXPECT_GE(ok->x, contact->x + contact->cx);
}

// ---- Pictures and manifest --------------------------------------------------

const BYTE* ResourceData(LPCWSTR type, int id, DWORD* size = nullptr) {
    HRSRC found = FindResourceExW(nullptr, type, MAKEINTRESOURCEW(id), kChinesePrc);
    if (found == nullptr) return nullptr;
    if (size) *size = SizeofResource(nullptr, found);
    return static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
}

// Expected pixel size and colour depth of one bitmap resource.
struct BitmapRow {
    int id;
    int width, height, bits;
};

TEST(Pictures, BitmapsHaveTheirSizesAnd24BitsPerPixel) {
    for (BitmapRow row :
         {BitmapRow{IDB_FOLDER, 68, 68, 24}, BitmapRow{IDB_CHOOSE_BUTTON, 32, 132, 24}}) {
        SCOPED_TRACE(row.id);
        const BYTE* data = ResourceData(RT_BITMAP, row.id);
        ASSERT_NE(data, nullptr);
        // Bitmap resources carry no file header and start straight with the info header. It is
        // copied out so that no alignment of the resource bytes is assumed.
        BITMAPINFOHEADER header;
        std::memcpy(&header, data, sizeof header);
        EXPECT_EQ(header.biWidth, row.width);
        // The sign of biHeight only gives the row order, so the size is compared without it.
        EXPECT_EQ(std::abs(header.biHeight), row.height);
        EXPECT_EQ(header.biBitCount, row.bits);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
        // Reading the header proves only its numbers; loading the picture shows that the system
        // accepts the whole of it.
        HANDLE loaded = LoadImageW(g_hInstance, MAKEINTRESOURCEW(row.id), IMAGE_BITMAP, 0, 0, 0);
        EXPECT_NE(loaded, nullptr);
        DeleteObject(loaded);
    }
}

// IDB_CHOOSE_BUTTON holds seven characters, one under the other, in blue on the
// dialog grey: seven separate bands of rows carry blue ink.
TEST(Pictures, ChooseButtonHintIsSevenBlueCharactersTopToBottomOnDialogGrey) {
    const BYTE* data = ResourceData(RT_BITMAP, IDB_CHOOSE_BUTTON);
    ASSERT_NE(data, nullptr);
    BITMAPINFOHEADER header;
    std::memcpy(&header, data, sizeof header);
    ASSERT_EQ(header.biBitCount, 24);
    // The pixels follow the header directly, as a 24-bit uncompressed bitmap needs no palette;
    // hence the assertion on the bit count before this.
    const BYTE* pixels = data + header.biSize;
    // Rows are padded to a multiple of 4 bytes. The expected width of 32 gives 96 bytes, (96 + 3)
    // / 4 * 4 = 96, with no padding; a width of 33 would give 99 and be rounded up to 100.
    int stride = (header.biWidth * 3 + 3) / 4 * 4;
    auto pixel = [&](int x, int yFromTop) {
        // Rows are stored from the bottom up and each pixel as blue, green, red. In a picture 132
        // rows high, yFromTop 0 reads stored row 131 and yFromTop 131 reads row 0.
        const BYTE* p = pixels + (header.biHeight - 1 - yFromTop) * stride + x * 3;
        return RGB(p[2], p[1], p[0]);
    };
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 131}, {31, 131}})
        EXPECT_EQ(pixel(x, y), RGB(212, 208, 200));
    // A band is counted when a row with ink follows one without. Rows of ink, ink, none, ink give
    // 2, so characters must be parted by at least one clear row to count separately.
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < header.biHeight; ++y) {
        bool ink = false;
        for (int x = 0; x < header.biWidth; ++x) {
            COLORREF c = pixel(x, y);
            // The background has a blue value of 200, above the limit, but its red of 212 and
            // green of 208 keep it from counting as ink.
            if (GetBValue(c) > 180 && GetRValue(c) < 80 && GetGValue(c) < 80) ink = true;
        }
        if (ink && !inBand) ++bands;
        inBand = ink;
    }
    EXPECT_EQ(bands, 7);
}

// Expected size and depth of an icon. The colours value is the group entry's own byte, which is 0
// for a picture without a small palette, as with 24 bits.
struct IconRow {
    int id;
    int size, colours, bits;
};

TEST(Pictures, IconsHaveTheirSizesAndColourDepths) {
    for (IconRow row : {IconRow{IDI_MARROWBY, 32, 0, 24}, IconRow{IDI_SMALL, 16, 16, 4}}) {
        SCOPED_TRACE(row.id);
        const BYTE* group = ResourceData(RT_GROUP_ICON, row.id);
        ASSERT_NE(group, nullptr);
        WORD count;
        // A group resource starts with three 16-bit words, the third being the number of images.
        // The entries of 14 bytes follow at offset 6, and as just the first is read below, there
        // must be exactly one.
        std::memcpy(&count, group + 4, 2);
        ASSERT_EQ(count, 1);
        const BYTE* entry = group + 6;
        EXPECT_EQ(entry[0], row.size);
        EXPECT_EQ(entry[1], row.size);
        EXPECT_EQ(entry[2], row.colours);
        WORD bits, iconId;
        std::memcpy(&bits, entry + 6, 2);
        // The entry holds the id of the RT_ICON resource with the actual image; it is numbered
        // separately from the group, so it has to be read and can't be assumed.
        std::memcpy(&iconId, entry + 12, 2);
        EXPECT_EQ(bits, row.bits);
        const BYTE* image = ResourceData(RT_ICON, iconId);
        ASSERT_NE(image, nullptr);
        BITMAPINFOHEADER header;
        std::memcpy(&header, image, sizeof header);
        EXPECT_EQ(header.biWidth, row.size);
        EXPECT_EQ(header.biHeight, row.size * 2);  // colour rows and mask rows
        EXPECT_EQ(header.biBitCount, row.bits);
        EXPECT_NE(LoadIconW(g_hInstance, MAKEINTRESOURCEW(row.id)), nullptr);
    }
}

// IDI_SMALL: letters in dark red on a light grey square.
TEST(Pictures, SmallIconIsDarkRedLettersOnLightGrey) {
    const BYTE* group = ResourceData(RT_GROUP_ICON, IDI_SMALL);
    ASSERT_NE(group, nullptr);
    WORD iconId;
    std::memcpy(&iconId, group + 6 + 12, 2);
    const BYTE* image = ResourceData(RT_ICON, iconId);
    ASSERT_NE(image, nullptr);
    BITMAPINFOHEADER header;
    std::memcpy(&header, image, sizeof header);
    ASSERT_EQ(header.biBitCount, 4);
    const RGBQUAD* palette = reinterpret_cast<const RGBQUAD*>(image + header.biSize);
    // The 4-bit image has a palette of 16 entries of 4 bytes, so the pixels begin 64 bytes after
    // the header.
    const BYTE* pixels = image + header.biSize + 16 * sizeof(RGBQUAD);
    int grey = 0, darkRed = 0;
    for (int i = 0; i < 16 * 16; ++i) {
        // Two pixels share a byte, the left one in the high half: pixel 5 is the low half of byte
        // 2. A row of 16 pixels takes 8 bytes and needs no padding, so one running index covers
        // all rows. Their bottom-up order doesn't matter for counting.
        BYTE pair = pixels[i / 2];
        const RGBQUAD& c = palette[i % 2 == 0 ? pair >> 4 : pair & 15];
        if (c.rgbRed == 192 && c.rgbGreen == 192 && c.rgbBlue == 192) ++grey;
        if (c.rgbRed == 128 && c.rgbGreen == 0 && c.rgbBlue == 0) ++darkRed;
    }
    // Of the 256 pixels more than half must be the grey; the lower limit for red only makes sure
    // that letters are there.
    EXPECT_GT(grey, 128);
    EXPECT_GT(darkRed, 20);
}

TEST(Manifest, AsksForTheInvokersLevelAndNoCommonControlsVersion) {
    DWORD size = 0;
    // Type 24 is RT_MANIFEST, and id 1 is where Windows looks for the manifest of an executable.
    const BYTE* data = ResourceData(MAKEINTRESOURCEW(24), 1, &size);
    ASSERT_NE(data, nullptr);
    // Built with the resource's size, because the text in a resource need not end in a null.
    std::string text(reinterpret_cast<const char*>(data), size);
    EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(text.find("uiAccess=\"false\""), std::string::npos);
    // Both texts must be absent: a dependency on the common controls assembly would switch the
    // dialogs to version 6 and its themed look.
    EXPECT_EQ(text.find("Common-Controls"), std::string::npos);
    EXPECT_EQ(text.find("dependency"), std::string::npos);
}

TEST(Resources, AllOfThisShellsResourcesAreInTheChinesePrcLanguage) {
    struct {
        LPCWSTR type;
        int id;
    } rows[] = {{RT_DIALOG, IDD_MAIN},         {RT_DIALOG, IDD_ABOUT},
                {RT_BITMAP, IDB_FOLDER},       {RT_BITMAP, IDB_CHOOSE_BUTTON},
                {RT_GROUP_ICON, IDI_MARROWBY}, {RT_GROUP_ICON, IDI_SMALL},
                {MAKEINTRESOURCEW(24), 1}};
    // 2052 is the value of kChinesePrc: sublanguage 2 shifted left by 10, plus primary language 4.
    for (auto row : rows)
        EXPECT_NE(FindResourceExW(nullptr, row.type, MAKEINTRESOURCEW(row.id), 2052), nullptr)
            << row.id;
}

// ---- The program's imports --------------------------------------------------

std::wstring ProgramPath() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return (std::filesystem::path(self).parent_path().parent_path() / L"app" / L"marrowby" /
            L"marrowby.exe")
        .wstring();
}

// The program is a PE32+ image: its data directory follows the 112 bytes of
// the 64-bit optional header, and its thunks are 64 bits wide.
TEST(Program, ImportsInitCommonControlsFromComctl32ByOrdinal17) {
    MappedImage program;
    std::wstring path = ProgramPath();
    ASSERT_EQ(OpenMappedImage(path.c_str(), &program), 1) << "marrowby.exe beside the tests folder";
    ImageBytes image = ImageOf(program);
    uint32_t ntOffset = 0, rva = 0;
    uint16_t sectionCount = 0, optionalSize = 0;
    // Offset 60 of the DOS header holds the file offset of the NT headers. The 24 bytes asked for
    // next are the signature and the file header, with the section count at 6 and the optional
    // header's size at 20.
    ASSERT_TRUE(ReadU32At(image, image.pBase, 60, &ntOffset));
    const uint8_t* nt = PlaceAt(image, image.pBase, ntOffset, 24);
    ASSERT_NE(nt, nullptr);
    ASSERT_TRUE(ReadU16At(image, nt, 6, &sectionCount));
    ASSERT_TRUE(ReadU16At(image, nt, 20, &optionalSize));
    // The optional header starts 24 bytes into the NT headers in both the 32-bit and 64-bit forms,
    // so the 32-bit struct serves for that part. The sum is 24 + 112 + 8 = 144 for the import
    // entry.
    ASSERT_TRUE(ReadU32At(image, nt,
                          offsetof(pe::IMAGE_NT_HEADERS32, OptionalHeader) +
                              offsetof(pe::IMAGE_OPTIONAL_HEADER64, DataDirectory) +
                              sizeof(pe::IMAGE_DATA_DIRECTORY) * pe::kDirectoryImport,
                          &rva));
    // Turns an RVA into a place in the file through the section table. For a section at RVA 0x2000
    // with its data at file offset 0x800, RVA 0x2010 becomes 0x810. Null when no section's file
    // data covers the address.
    auto place = [&](uint32_t at) -> const uint8_t* {
        for (uint16_t i = 0; i < sectionCount; ++i) {
            uint32_t va = 0, rawSize = 0, raw = 0;
            // Section headers of 40 bytes follow the optional header, whose size is taken from the
            // file. With a size of 240 the first one is at 264 from the NT headers.
            uint64_t header = 24ull + optionalSize + 40ull * i;
            ReadU32At(image, nt, header + 12, &va);
            ReadU32At(image, nt, header + 16, &rawSize);
            ReadU32At(image, nt, header + 20, &raw);
            // The lower bound is tested first, as at - va is unsigned and would wrap to a huge
            // number for an address before the section.
            if (at >= va && at - va < rawSize) return PlaceAtFileOffset(image, raw + (at - va), 1);
        }
        return nullptr;
    };
    bool found = false;
    // Each import descriptor is 20 bytes, with the lookup table's RVA at 0 and the module name's
    // at 12. A zero name ends the list, as does a failed read, so a damaged table can't keep the
    // loop running.
    for (uint64_t descriptor = 0;; descriptor += 20) {
        const uint8_t* at = place(rva);
        uint32_t nameRva = 0, thunkRva = 0;
        if (!at || !ReadU32At(image, at, descriptor + 12, &nameRva) || nameRva == 0) break;
        ReadU32At(image, at, descriptor, &thunkRva);
        ByteString name;
        // A name that can't be read skips just this descriptor; the search goes on with the next.
        if (!ReadByteString(image, place(nameRva), 64, &name)) continue;
        std::string module(reinterpret_cast<const char*>(name.bytes), name.count);
        // Import names may be written in either case, so the comparison ignores it.
        if (_stricmp(module.c_str(), "comctl32.dll") != 0) continue;
        for (uint64_t thunk = 0;; thunk += 8) {
            // The 64-bit thunk is read as two halves, lower half first. Both must be zero to end
            // the list, since an import by ordinal can't be told from the low half alone.
            uint32_t low = 0, high = 0;
            const uint8_t* thunks = place(thunkRva);
            if (!thunks || !ReadU32At(image, thunks, thunk, &low) ||
                !ReadU32At(image, thunks, thunk + 4, &high) || (low == 0 && high == 0))
                break;
            // Bit 63, the top bit of the high half, marks an import by ordinal, and the low 16
            // bits then hold the number: 0x8000000000000011 is ordinal 17. Without the bit the
            // value is the RVA of a name and must not be compared.
            if ((high & 0x80000000u) && (low & 0xFFFF) == 17) found = true;
        }
    }
    CloseMappedImage(&program);
    EXPECT_TRUE(found);
}

}  // namespace
