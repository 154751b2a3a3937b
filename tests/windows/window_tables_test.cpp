// The tables that describe each window in views/ (window_texts.h and the field
// tables of the *_rows.h headers) against the compiled dialog templates: every
// title, every field's control and the label beside it, every heading and the
// buttons that carry another window's title. The templates are written apart
// from the tables, so a text changed in one place only shows here.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog_helpers.h"
#include "res/resource.h"
#include "support/dialog_template_win32.h"
#include "views/data_directory_rows.h"
#include "views/export_rows.h"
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

TEST(WindowTables, EveryTitleIsItsTemplatesTitle) {
    const struct {
        int templateId;
        const char16_t* title;
    } cases[] = {
        {IDD_MAIN, kMainWindowTitle},        {IDD_ABOUT, kAboutBoxTitle},
        {IDD_SECTIONS, kSectionWindowTitle}, {IDD_DATA_DIRECTORY, kDataDirectoryWindowTitle},
        {IDD_EXPORTS, kExportWindowTitle},   {IDD_IMPORTS, kImportWindowTitle},
    };
    for (const auto& c : cases) {
        DialogTemplate dialog = ReadDialogTemplate(c.templateId);
        ASSERT_TRUE(dialog.found) << c.templateId;
        EXPECT_EQ(dialog.title, Wide(c.title)) << c.templateId;
    }
}

TEST(WindowTables, MainWindowFieldsHaveTheirLabelsAndPanelHeadings) {
    DialogTemplate main = ReadDialogTemplate(IDD_MAIN);
    ASSERT_TRUE(main.found);
    for (const HeaderField& row : kFileHeaderFields)
        ExpectLabelBeside(main, row.field.controlId, row.field.label);
    for (const HeaderField& row : kOptionalHeaderFields)
        ExpectLabelBeside(main, row.field.controlId, row.field.label);
    EXPECT_TRUE(HasStaticText(main, Wide(kFileHeaderHeading)));
    EXPECT_TRUE(HasStaticText(main, Wide(kOptionalHeaderHeading)));
}

// A button that opens a window, or the open-file dialog, carries its title.
TEST(WindowTables, ButtonsCarryTheTitlesOfWhatTheyOpen) {
    DialogTemplate main = ReadDialogTemplate(IDD_MAIN);
    DialogTemplate directory = ReadDialogTemplate(IDD_DATA_DIRECTORY);
    const struct {
        const DialogTemplate* dialog;
        int button;
        const char16_t* title;
    } cases[] = {
        {&main, IDC_OPEN, kOpenFileTitle},
        {&main, IDC_SHOW_SECTIONS, kSectionWindowTitle},
        {&main, IDC_SHOW_DATA_DIRECTORY, kDataDirectoryWindowTitle},
        {&directory, IDC_SHOW_EXPORTS, kExportWindowTitle},
        {&directory, IDC_SHOW_IMPORTS, kImportWindowTitle},
    };
    for (const auto& c : cases) {
        const TemplateItem* button = FindTemplateItem(*c.dialog, c.button);
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(button->text, Wide(c.title)) << c.button;
    }
}

TEST(WindowTables, DataDirectoryFieldsHaveTheirLabelsAndHeadings) {
    DialogTemplate directory = ReadDialogTemplate(IDD_DATA_DIRECTORY);
    ASSERT_TRUE(directory.found);
    for (size_t i = 0; i < pe::kDirectoryEntryCount; ++i) {
        SCOPED_TRACE(i);
        ExpectLabelBeside(directory, g_DataDirControls[i].rvaControl, kDataDirectoryLabels[i]);
        // The size field stands right of the RVA field, on the same row.
        const TemplateItem* rva = FindTemplateItem(directory, g_DataDirControls[i].rvaControl);
        const TemplateItem* size = FindTemplateItem(directory, g_DataDirControls[i].sizeControl);
        ASSERT_TRUE(rva && size);
        EXPECT_EQ(size->y, rva->y);
        EXPECT_GT(size->x, rva->x);
    }
    EXPECT_TRUE(HasStaticText(directory, Wide(kRvaText)));
    EXPECT_TRUE(HasStaticText(directory, Wide(kSizeHeading)));
}

TEST(WindowTables, ExportFieldsHaveTheirLabelsAndTheirReadingOrder) {
    DialogTemplate exports = ReadDialogTemplate(IDD_EXPORTS);
    ASSERT_TRUE(exports.found);
    std::vector<int> ids;
    for (const ExportField& row : kExportDirectoryFields) {
        ExpectLabelBeside(exports, row.field.controlId, row.field.label);
        ids.push_back(row.field.controlId);
    }
    ExpectLabelBeside(exports, kExportModuleName.controlId, kExportModuleName.label);
    ids.push_back(kExportModuleName.controlId);
    // The window's two columns as they read: the left one from the top, then
    // the right one.
    std::sort(ids.begin(), ids.end(), [&](int a, int b) {
        const TemplateItem* first = FindTemplateItem(exports, a);
        const TemplateItem* second = FindTemplateItem(exports, b);
        return first->x != second->x ? first->x < second->x : first->y < second->y;
    });
    EXPECT_EQ(ids,
              std::vector<int>(kExportFieldReadingOrder.begin(), kExportFieldReadingOrder.end()));
}

}  // namespace
