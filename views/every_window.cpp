#include "views/every_window.h"

#include "res/resource.h"
#include "views/about_window.h"
#include "views/data_directory_rows.h"
#include "views/data_directory_window.h"
#include "views/export_rows.h"
#include "views/export_window.h"
#include "views/import_rows.h"
#include "views/import_window.h"
#include "views/main_rows.h"
#include "views/main_window.h"
#include "views/section_rows.h"
#include "views/section_window.h"
#include "views/window_texts.h"

namespace {

// Not among the dump's descriptions (views/window_list.h): it shows no file.
// Its button reads "关于...", not its title.
const WindowDescription kAboutBoxDescription = {
    .templateId = IDD_ABOUT,
    .title = kAboutBoxTitle,
    .openerTemplateId = IDD_MAIN,
    .openerButton = IDC_ABOUT,
};

const WindowDialog kWindows[] = {
    {"main", &kMainWindowDescription, MainDlgProc},
    {"sections", &kSectionWindowDescription, SectionDlgProc},
    {"data-directory", &kDataDirectoryWindowDescription, DataDirDlgProc},
    {"exports", &kExportWindowDescription, ExportDlgProc},
    {"imports", &kImportWindowDescription, ImportDlgProc},
    {"about", &kAboutBoxDescription, AboutDlgProc},
};

}  // namespace

std::span<const WindowDialog> EveryWindow() {
    return kWindows;
}

const WindowDialog* WindowOpenedBy(int openerTemplateId, int button) {
    for (const WindowDialog& window : kWindows)
        if (window.description->openerTemplateId == openerTemplateId &&
            window.description->openerButton == button)
            return &window;
    return nullptr;
}

const WindowDialog* WindowOfTemplate(int templateId) {
    for (const WindowDialog& window : kWindows)
        if (window.description->templateId == templateId) return &window;
    return nullptr;
}
