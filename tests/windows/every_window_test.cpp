// The one list of windows (views/every_window.h) against the resources and the
// descriptions: a dialog template, a described window or an opener button
// that the list leaves out is a failure here, so that no window is opened,
// tested, timed or pictured from a side list of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dialog_helpers.h"
#include "res/resource.h"
#include "support/dialog_template_win32.h"
#include "views/every_window.h"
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
        EXPECT_EQ(WindowOpenedBy(d.openerTemplateId, d.openerButton), &window) << window.name;
        DialogTemplate opener = ReadDialogTemplate(d.openerTemplateId);
        ASSERT_TRUE(opener.found) << window.name;
        const TemplateItem* button = FindTemplateItem(opener, static_cast<DWORD>(d.openerButton));
        ASSERT_NE(button, nullptr) << window.name << ": no button on its opener's template";
        EXPECT_EQ(_wcsicmp(button->className.c_str(), L"Button"), 0) << window.name;
    }
    EXPECT_EQ(WindowOpenedBy(IDD_MAIN, IDC_EXIT), nullptr);
    EXPECT_EQ(WindowOpenedBy(IDD_DATA_DIRECTORY, IDC_CLOSE), nullptr);
}

}  // namespace
