// The list of every window (support/every_window_win32.h) against the resources and
// marrowby-dump's list of descriptions (views/window_list.h), both ways: a
// dialog template, a described window or an opener button that the list
// leaves out, and a window of the file that the dump's list leaves out, is a
// failure here, so that no window is opened, tested, timed, pictured or dumped
// from a side list of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dialog_helpers.h"
#include "image/image_bytes.h"
#include "image/mapped_image.h"
#include "image/pe_format.h"
#include "res/resource.h"
#include "support/dialog_template_win32.h"
#include "support/every_window_win32.h"
#include "support/hostile_fixtures.h"
#include "support/row_lists.h"
#include "views/globals.h"
#include "views/window_list.h"

namespace {

BOOL CALLBACK CollectTemplate(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR ids) {
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<int>*>(ids)->push_back(static_cast<int>(LOWORD(name)));
    return TRUE;
}

std::vector<int> DialogTemplatesInTheResources() {
    std::vector<int> ids;
    EnumResourceNamesW(g_hInstance, RT_DIALOG, CollectTemplate, reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

// The listed window on template `templateId`, or null.
const WindowDialog* WindowOfTemplate(int templateId) {
    for (const WindowDialog& window : EveryWindow())
        if (window.description->templateId == templateId) return &window;
    return nullptr;
}

TEST(EveryWindow, EveryDialogTemplateInTheResourcesIsAListedWindow) {
    std::vector<int> ids = DialogTemplatesInTheResources();
    EXPECT_GE(ids.size(), 6u);  // main, sections, data directory, exports, imports, about
    for (int id : ids) EXPECT_NE(WindowOfTemplate(id), nullptr) << "template " << id;
}

TEST(EveryWindow, EveryListedWindowHasItsTemplateInTheResources) {
    for (const WindowDialog& window : EveryWindow()) {
        EXPECT_TRUE(ReadDialogTemplate(window.description->templateId).found) << window.name;
        EXPECT_NE(window.proc, nullptr) << window.name;
    }
}

TEST(EveryWindow, EveryDescribedWindowIsListed) {
    for (const WindowDescription* described : WindowDescriptions()) {
        const WindowDialog* listed = WindowOfTemplate(described->templateId);
        ASSERT_NE(listed, nullptr) << "template " << described->templateId;
        EXPECT_EQ(listed->description, described) << listed->name;
    }
}

// Every listed window that shows something of the file is among the
// descriptions marrowby-dump writes; only the about box is not.
TEST(EveryWindow, EveryListedWindowOfTheFileIsDumped) {
    std::span<const WindowDescription* const> dumped = WindowDescriptions();
    for (const WindowDialog& window : EveryWindow()) {
        bool listed = std::find(dumped.begin(), dumped.end(), window.description) != dumped.end();
        EXPECT_EQ(listed, window.description->blockCount != 0) << window.name;
    }
}

// Each window but the main one is opened by one button of the window that
// leads to it; no button opens two windows, and no two windows share a
// template or a name.
TEST(EveryWindow, EachWindowHasItsOwnOpenerButtonTemplateAndName) {
    std::set<std::pair<int, int>> buttons;
    std::set<int> templates;
    std::set<std::string> names;
    for (const WindowDialog& window : EveryWindow()) {
        const WindowDescription& d = *window.description;
        EXPECT_TRUE(templates.insert(d.templateId).second) << window.name;
        EXPECT_TRUE(names.insert(window.name).second) << window.name;
        if (d.templateId == IDD_MAIN) {
            EXPECT_EQ(d.openerButton, 0);
            continue;
        }
        EXPECT_TRUE(buttons.insert({d.openerTemplateId, d.openerButton}).second) << window.name;
        EXPECT_EQ(WindowOpenedBy(EveryWindow(), d.openerTemplateId, d.openerButton), &window)
            << window.name;
        DialogTemplate opener = ReadDialogTemplate(d.openerTemplateId);
        ASSERT_TRUE(opener.found) << window.name;
        const TemplateItem* button = FindTemplateItem(opener, static_cast<DWORD>(d.openerButton));
        ASSERT_NE(button, nullptr) << window.name << ": no button on its opener's template";
        EXPECT_EQ(_wcsicmp(button->className.c_str(), L"Button"), 0) << window.name;
    }
    EXPECT_EQ(WindowOpenedBy(EveryWindow(), IDD_MAIN, IDC_EXIT), nullptr);
    EXPECT_EQ(WindowOpenedBy(EveryWindow(), IDD_DATA_DIRECTORY, IDC_CLOSE), nullptr);
}

// Exports and imports, and every other data-directory entry leading to the
// export directory's place, so that a window of any entry has something to
// show.
PeBuilder EveryEntryInASection() {
    PeBuilder pe;
    pe.bytes = ExportsAndImports();
    ImageBytes bytes = ImageOf(pe);
    ReadU32At(bytes, bytes.pBase, offsetof(pe::IMAGE_DOS_HEADER, e_lfanew), &pe.ntOffset);
    const uint8_t* optionalHeader = MakePeImage(bytes).optionalHeader;
    uint32_t exportRva = 0;
    ReadU32At(bytes, optionalHeader, pe::DataDirectoryEntryOffset(pe::kDirectoryExport),
              &exportRva);
    for (int entry = 2; entry < static_cast<int>(pe::kDirectoryEntryCount); ++entry)
        SetDirectory(pe, entry, exportRva, 40);
    return pe;
}

// Each window a button opens, made on its template with its procedure from
// the list, shows the texts its description gives for the file: every field,
// and every list's rows (a list of each row of another list shows none until
// a row is chosen). A procedure paired with the wrong window fails here.
TEST(EveryWindow, EachOpenedWindowShowsWhatItsDescriptionGives) {
    LoadIntoGImage(EveryEntryInASection(), "every_window.dll");
    PeImage image = MakePeImage(ImageOf(g_Image));
    size_t checkedParts = 0;
    for (const WindowDialog& window : EveryWindow()) {
        const WindowDescription& d = *window.description;
        if (d.openerButton == 0 || d.blockCount == 0) continue;
        HWND dialog = CreateDialogFor(d.templateId, window.proc);
        ASSERT_NE(dialog, nullptr) << window.name;
        for (size_t b = 0; b < d.blockCount; ++b) {
            ASSERT_TRUE(d.blocks[b].shown == nullptr || d.blocks[b].shown(image)) << window.name;
            for (size_t p = 0; p < d.blocks[b].partCount; ++p) {
                const WindowPart& part = d.blocks[b].parts[p];
                SCOPED_TRACE(std::string(window.name) + " part " + std::to_string(p));
                if (part.shape == PartShape::kFields) {
                    std::vector<std::u16string> texts = FieldTexts(image, part);
                    ASSERT_EQ(texts.size(), part.fieldCount);
                    for (size_t f = 0; f < part.fieldCount; ++f)
                        EXPECT_EQ(ItemText(dialog, part.fields[f].controlId), Wide(texts[f]));
                } else if (part.shape == PartShape::kList && part.cellControls != nullptr) {
                    std::vector<std::vector<std::u16string>> rows = ListTexts(image, part);
                    for (size_t r = 0; r < rows.size(); ++r)
                        for (size_t c = 0; c < rows[r].size(); ++c)
                            EXPECT_EQ(ItemText(dialog, part.cellControls[r * part.columnCount + c]),
                                      Wide(rows[r][c]));
                } else if (part.shape == PartShape::kList) {
                    std::vector<std::vector<std::u16string>> rows = ListTexts(image, part);
                    HWND list = GetDlgItem(dialog, part.controlId);
                    ASSERT_EQ(ListRowCount(list), static_cast<int>(rows.size()));
                    for (size_t r = 0; r < rows.size(); ++r)
                        for (size_t c = 0; c < rows[r].size(); ++c)
                            EXPECT_EQ(ListCell(list, static_cast<int>(r), static_cast<int>(c)),
                                      Wide(rows[r][c]));
                } else {
                    EXPECT_EQ(ListRowCount(GetDlgItem(dialog, part.controlId)), 0);
                }
                ++checkedParts;
            }
        }
        DestroyWindow(dialog);
    }
    EXPECT_GE(checkedParts, 6u);
    CloseMappedImage(&g_Image);
}

}  // namespace
