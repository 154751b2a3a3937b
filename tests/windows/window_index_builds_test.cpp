// Each window indexes the file's sections once, as it opens, and keeps that
// index for everything it does afterwards: a file of 65,535 sections is
// indexed once per window, not once per table the window reads.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include "dialog_helpers.h"
#include "image/mapped_image.h"
#include "image/rva_translator.h"
#include "res/resource.h"
#include "support/hostile_fixtures.h"
#include "views/data_directory_window.h"
#include "views/export_window.h"
#include "views/globals.h"
#include "views/import_rows.h"
#include "views/import_window.h"
#include "views/section_window.h"

namespace {

struct WindowCase {
    const char* name;
    int templateId;
    DLGPROC proc;
};

const WindowCase kWindows[] = {
    {"sections", IDD_SECTIONS, SectionDlgProc},
    {"data directory", IDD_DATA_DIRECTORY, DataDirDlgProc},
    {"exports", IDD_EXPORTS, ExportDlgProc},
    {"imports", IDD_IMPORTS, ImportDlgProc},
};

// A file with both tables, so that every window fills all it can.
PeBuilder BothTables() {
    PeBuilder pe;
    pe.bytes = ExportsAndImports();
    return pe;
}

TEST(WindowIndexBuilds, OpeningAWindowIndexesTheSectionsOnce) {
    LoadIntoGImage(BothTables(), "index_builds.dll");
    for (const WindowCase& c : kWindows) {
        uint64_t before = RvaIndexBuildCount();
        HWND dialog = CreateDialogFor(c.templateId, c.proc);
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_EQ(RvaIndexBuildCount() - before, 1u) << c.name;
        DestroyWindow(dialog);
    }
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
