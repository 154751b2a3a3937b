// The tables that describe each window in views/ (window_texts.h and the field
// tables of the *_rows.h headers) against the compiled dialog templates: every
// title, every field's control and the label beside it, every heading and the
// buttons that carry another window's title. The templates are written apart
// from the tables, so a text changed in one place only shows here.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dialog_helpers.h"
#include "res/resource.h"
#include "support/dialog_template_win32.h"
#include "views/data_directory_rows.h"
#include "views/export_rows.h"
#include "views/window_list.h"
#include "views/main_rows.h"
#include "views/window_tables.h"
#include "views/window_texts.h"

namespace {

// The static text on the field's row whose right edge is nearest to the
// field's left edge: the label beside the field.
const TemplateItem* LabelBeside(const DialogTemplate& dialog, const TemplateItem& field) {
    const TemplateItem* best = nullptr;
    for (const TemplateItem& item : dialog.items) {
        if (_wcsicmp(item.className.c_str(), L"Static") != 0 || item.text.empty()) continue;
        bool sameRow = item.y < field.y + field.cy && field.y < item.y + item.cy;
        if (!sameRow || item.x + item.cx > field.x) continue;
        if (best == nullptr || item.x + item.cx > best->x + best->cx) best = &item;
    }
    return best;
}

bool HasStaticText(const DialogTemplate& dialog, const std::wstring& text) {
    for (const TemplateItem& item : dialog.items)
        if (_wcsicmp(item.className.c_str(), L"Static") == 0 && item.text == text) return true;
    return false;
}

void ExpectLabelBeside(const DialogTemplate& dialog, int controlId, const char16_t* label) {
    const TemplateItem* control = FindTemplateItem(dialog, controlId);
    ASSERT_NE(control, nullptr) << controlId;
    EXPECT_EQ(_wcsicmp(control->className.c_str(), L"Edit"), 0) << controlId;
    const TemplateItem* beside = LabelBeside(dialog, *control);
    ASSERT_NE(beside, nullptr) << controlId;
    EXPECT_EQ(beside->text, Wide(label)) << controlId;
}

// Every described window's title is its template's caption; the about box,
// which shows no rows, is not described.
TEST(WindowTables, EveryTitleIsItsTemplatesTitle) {
    std::vector<std::pair<int, const char16_t*>> cases = {{IDD_ABOUT, kAboutBoxTitle}};
    for (const WindowDescription* window : WindowDescriptions())
        cases.emplace_back(window->templateId, window->title);
    ASSERT_EQ(cases.size(), WindowDescriptions().size() + 1);
    for (const auto& [templateId, title] : cases) {
        ASSERT_NE(title, nullptr) << templateId;
        DialogTemplate dialog = ReadDialogTemplate(templateId);
        ASSERT_TRUE(dialog.found) << templateId;
        EXPECT_EQ(dialog.title, Wide(title)) << templateId;
    }
}

// Every field that a window's description names has its label beside it in
// the window's template; a window of several blocks heads each with its
// title.
TEST(WindowTables, EveryDescribedFieldHasItsLabelInItsTemplate) {
    for (const WindowDescription* window : WindowDescriptions()) {
        DialogTemplate dialog = ReadDialogTemplate(window->templateId);
        ASSERT_TRUE(dialog.found) << window->templateId;
        for (size_t b = 0; b < window->blockCount; ++b) {
            const WindowBlock& block = window->blocks[b];
            if (window->blockCount > 1) {
                EXPECT_TRUE(HasStaticText(dialog, Wide(block.title)));
            }
            for (size_t p = 0; p < block.partCount; ++p)
                for (size_t f = 0; f < block.parts[p].fieldCount; ++f)
                    ExpectLabelBeside(dialog, block.parts[p].fields[f].controlId,
                                      block.parts[p].fields[f].label);
        }
    }
}

// A button that opens a window, or the open-file dialog, carries its title:
// every described window but the main one is opened by a button of its
// opener's template.
TEST(WindowTables, ButtonsCarryTheTitlesOfWhatTheyOpen) {
    std::vector<std::tuple<int, int, const char16_t*>> cases = {
        {IDD_MAIN, IDC_OPEN, kOpenFileTitle}};
    for (const WindowDescription* window : WindowDescriptions()) {
        if (window->templateId == IDD_MAIN) {
            EXPECT_EQ(window->openerTemplateId, 0);
            continue;
        }
        cases.emplace_back(window->openerTemplateId, window->openerButton, window->title);
    }
    ASSERT_EQ(cases.size(), WindowDescriptions().size());
    for (const auto& [opener, button, title] : cases) {
        DialogTemplate dialog = ReadDialogTemplate(opener);
        ASSERT_TRUE(dialog.found) << opener;
        const TemplateItem* item = FindTemplateItem(dialog, button);
        ASSERT_NE(item, nullptr) << button;
        EXPECT_EQ(_wcsicmp(item->className.c_str(), L"Button"), 0) << button;
        EXPECT_EQ(item->style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON)) << button;
        EXPECT_EQ(item->text, Wide(title)) << button;
    }
}

TEST(WindowTables, DataDirectoryFieldsHaveTheirLabelsAndHeadings) {
    DialogTemplate directory = ReadDialogTemplate(IDD_DATA_DIRECTORY);
    ASSERT_TRUE(directory.found);
    for (size_t i = 0; i < pe::kDirectoryEntryCount; ++i) {
        SCOPED_TRACE(i);
        ExpectLabelBeside(directory, kDataDirectoryCellControls[2 * i], kDataDirectoryLabels[i]);
        // The size field stands right of the RVA field, on the same row.
        const TemplateItem* rva = FindTemplateItem(directory, kDataDirectoryCellControls[2 * i]);
        const TemplateItem* size =
            FindTemplateItem(directory, kDataDirectoryCellControls[2 * i + 1]);
        ASSERT_TRUE(rva && size);
        EXPECT_EQ(size->y, rva->y);
        EXPECT_GT(size->x, rva->x);
    }
    for (const ListColumn& column : kDataDirectoryColumns)
        EXPECT_TRUE(HasStaticText(directory, Wide(column.heading)));
}

// kExportFields is in the order the template lays the fields out: the left
// column from the top, then the right one.
TEST(WindowTables, ExportFieldsAreInTheTemplatesReadingOrder) {
    DialogTemplate exports = ReadDialogTemplate(IDD_EXPORTS);
    ASSERT_TRUE(exports.found);
    std::vector<int> described;
    for (const WindowField& field : kExportFields) described.push_back(field.controlId);
    std::vector<int> laidOut = described;
    std::sort(laidOut.begin(), laidOut.end(), [&](int a, int b) {
        const TemplateItem* first = FindTemplateItem(exports, a);
        const TemplateItem* second = FindTemplateItem(exports, b);
        return first->x != second->x ? first->x < second->x : first->y < second->y;
    });
    EXPECT_EQ(described, laidOut);
}

}  // namespace
