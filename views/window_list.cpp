/*
 * Hands out the window descriptions as a view over a function-local static array, whose lifetime
 * keeps the returned span valid after the call.
 */
#include "views/window_list.h"

#include "views/data_directory_rows.h"
#include "views/export_rows.h"
#include "views/import_rows.h"
#include "views/main_rows.h"
#include "views/section_rows.h"

std::span<const WindowDescription* const> WindowDescriptions() {
    static const WindowDescription* const kDescriptions[] = {
        &kMainWindowDescription,   &kSectionWindowDescription, &kDataDirectoryWindowDescription,
        &kExportWindowDescription, &kImportWindowDescription,
    };
    return kDescriptions;
}
