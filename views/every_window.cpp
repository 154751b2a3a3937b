/*
 * Joins the main window and the tables of two windows' buttons into one list, main window first.
 */
#include "views/every_window.h"

#include <vector>

#include "views/data_directory_window.h"
#include "views/main_rows.h"
#include "views/main_window.h"

std::span<const WindowDialog> EveryWindow() {
    // Built on the first call and then kept, so the returned span stays valid.
    static const std::vector<WindowDialog> kWindows = [] {
        std::vector<WindowDialog> windows = {{"main", &kMainWindowDescription, MainDlgProc}};
        for (std::span<const WindowDialog> opened :
             {WindowsMainOpens(), WindowsDataDirectoryOpens()})
            windows.insert(windows.end(), opened.begin(), opened.end());
        return windows;
    }();
    return kWindows;
}
