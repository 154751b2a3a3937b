/*
 * Joins the main window and the tables of the windows that others open into one list, built on the
 * first call and kept, so the returned span stays valid.
 */
#include "support/every_window_win32.h"

#include <vector>

#include "support/product_seams.h"
#include "views/main_rows.h"
#include "views/main_window.h"

std::span<const WindowDialog> EveryWindow() {
    static const std::vector<WindowDialog> kWindows = [] {
        std::vector<WindowDialog> windows = {{"main", &kMainWindowDescription, MainDlgProc}};
        // A window that opens others adds its table here.
        for (std::span<const WindowDialog> opened :
             {WindowsMainOpens(), WindowsDataDirectoryOpens()})
            windows.insert(windows.end(), opened.begin(), opened.end());
        return windows;
    }();
    return kWindows;
}
