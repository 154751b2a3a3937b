// Each window indexes the file's sections once, as it opens, and keeps that
// index for everything it does afterwards: a file of 65,535 sections is
// indexed once per window, not once per table the window reads.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include "dialog_helpers.h"
#include "image/mapped_image.h"
#include "res/resource.h"
#include "support/product_seams.h"
#include "support/every_window_win32.h"
#include "support/hostile_fixtures.h"
#include "support/row_lists.h"
#include "views/globals.h"
#include "views/import_rows.h"
#include "views/import_window.h"

namespace {

// A file with both tables, so that every window fills all it can.
PeBuilder BothTables() {
    PeBuilder pe;
    pe.bytes = ExportsAndImports();
    return pe;
}

// Every window that a button opens to show the file (all but the main window,
// which loads it, and the about box, which shows none of it).
TEST(WindowIndexBuilds, OpeningAWindowIndexesTheSectionsOnce) {
    LoadIntoGImage(BothTables(), "index_builds.dll");
    size_t opened = 0;
    for (const WindowDialog& window : EveryWindow()) {
        if (window.description->openerButton == 0 || window.description->blockCount == 0) continue;
        ++opened;
        uint64_t before = RvaIndexBuildCount();
        HWND dialog = CreateDialogFor(window.description->templateId, window.proc);
        ASSERT_NE(dialog, nullptr) << window.name;
        EXPECT_EQ(RvaIndexBuildCount() - before, 1u) << window.name;
        DestroyWindow(dialog);
    }
    EXPECT_GE(opened, 4u);  // sections, data directory, exports, imports at least
    CloseMappedImage(&g_Image);
}

// Every module row selected in turn fills the thunk list from the index the
// window made when it opened.
TEST(WindowIndexBuilds, TheImportWindowKeepsItsIndexForEveryThunkList) {
    LoadIntoGImage(BothTables(), "index_builds_imports.dll");
    PeImage image = MakePeImage(ImageOf(g_Image));
    size_t thunks[2] = {BuildThunkRows(image, 0).size(), BuildThunkRows(image, 1).size()};
    uint64_t before = RvaIndexBuildCount();
    HWND dialog = CreateDialogFor(IDD_IMPORTS, ImportDlgProc);
    ASSERT_NE(dialog, nullptr);
    HWND modules = GetDlgItem(dialog, IDC_MODULE_LIST);
    ASSERT_EQ(ListRowCount(modules), 2);
    for (int round = 0; round < 2; ++round) {
        for (int row = 0; row < 2; ++row) {
            LVITEMW item = {};
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(modules, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
            EXPECT_EQ(ListRowCount(GetDlgItem(dialog, IDC_THUNK_LIST)),
                      static_cast<int>(thunks[row]))
                << row;
        }
    }
    EXPECT_EQ(RvaIndexBuildCount() - before, 1u);
    DestroyWindow(dialog);
    CloseMappedImage(&g_Image);
}

}  // namespace
