/*
 * Runs the data directory dialog: the fields are filled once, at WM_INITDIALOG, and after that
 * only commands and closing are handled. The values come from g_Image through
 * BuildDataDirectoryTexts and reach their fields by way of g_DataDirControls. The export and
 * import buttons look at g_Image again when pressed, then open a table window or show a message.
 */
#include "views/datadir_window.h"

#include "app/app_globals.h"
#include "image/data_directory.h"
#include "image/mapped_image.h"
#include "res/resource.h"
#include "views/export_window.h"
#include "views/import_window.h"

// Indexed by entry like the rva and size arrays of DataDirectoryTexts, so the order here decides
// which field shows which entry.
const DataDirControlRow g_DataDirControls[kDataDirectoryEntryCount] = {
    {IDC_DIR_RVA_FIRST + 0, IDC_DIR_SIZE_FIRST + 0},
    {IDC_DIR_RVA_FIRST + 1, IDC_DIR_SIZE_FIRST + 1},
    {IDC_DIR_RVA_FIRST + 2, IDC_DIR_SIZE_FIRST + 2},
    {IDC_DIR_RVA_FIRST + 3, IDC_DIR_SIZE_FIRST + 3},
    {IDC_DIR_RVA_FIRST + 4, IDC_DIR_SIZE_FIRST + 4},
    {IDC_DIR_RVA_FIRST + 5, IDC_DIR_SIZE_FIRST + 5},
    {IDC_DIR_RVA_FIRST + 6, IDC_DIR_SIZE_FIRST + 6},
    {IDC_DIR_RVA_FIRST + 7, IDC_DIR_SIZE_FIRST + 7},
    {IDC_DIR_RVA_FIRST + 8, IDC_DIR_SIZE_FIRST + 8},
    {IDC_DIR_RVA_FIRST + 9, IDC_DIR_SIZE_FIRST + 9},
    {IDC_DIR_RVA_FIRST + 10, IDC_DIR_SIZE_FIRST + 10},
    {IDC_DIR_RVA_FIRST + 11, IDC_DIR_SIZE_FIRST + 11},
    {IDC_DIR_RVA_FIRST + 12, IDC_DIR_SIZE_FIRST + 12},
    {IDC_DIR_RVA_FIRST + 13, IDC_DIR_SIZE_FIRST + 13},
    {IDC_DIR_RVA_FIRST + 14, IDC_DIR_SIZE_FIRST + 14},
    {IDC_DIR_RVA_FIRST + 15, IDC_DIR_SIZE_FIRST + 15},
};

namespace {

// The cast relies on wchar_t being 16 bits wide on Windows, like char16_t. The pointer is good
// only while `text` lives unchanged.
const wchar_t* WideText(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The table windows find their table again themselves; this window only makes
// sure that the entry leads into a section.
void OpenTableWindow(HWND window, bool hasTable, int templateId, DLGPROC proc,
                     const wchar_t* missingText) {
    // DialogBoxParamW returns only once the table window has closed; until then its owner, this
    // window, is disabled.
    if (hasTable)
        DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(templateId), window, proc, 0);
    else
        MessageBoxW(window, missingText, L"消息", MB_OK);
}

// Only the low 16 bits of wParam tell the commands apart. IDCANCEL (Escape)
// is not handled, so Escape leaves the window open.
INT_PTR OnCommand(HWND window, WORD id) {
    switch (id) {
        case IDC_CLOSE:
            // Sent as WM_CLOSE so that the button and the system's own close command both end the
            // dialog in DataDirDlgProc.
            SendMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        case IDC_SHOW_EXPORTS:
            OpenTableWindow(window, HasExportTable(ImageOf(g_Image)), IDD_EXPORTS, ExportDlgProc,
                            L"没有导出符号表!");
            return TRUE;
        case IDC_SHOW_IMPORTS:
            OpenTableWindow(window, HasImportTable(ImageOf(g_Image)), IDD_IMPORTS, ImportDlgProc,
                            L"没有导入符号表!");
            return TRUE;
    }
    return FALSE;
}

}  // namespace

void ShowDataDirectory(HWND window) {
    DataDirectoryTexts texts = BuildDataDirectoryTexts(ImageOf(g_Image));
    if (!texts.hasOptionalHeader) return;
    for (size_t i = 0; i < kDataDirectoryEntryCount; ++i) {
        // The control keeps its own copy of the text, so `texts` may go when this function
        // returns.
        SetDlgItemTextW(window, g_DataDirControls[i].rvaControl, WideText(texts.rva[i]));
        SetDlgItemTextW(window, g_DataDirControls[i].sizeControl, WideText(texts.size[i]));
    }
}

INT_PTR CALLBACK DataDirDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            ShowDataDirectory(window);
            // TRUE lets the dialog manager give the keyboard focus to the default control.
            return TRUE;
        case WM_CLOSE:
            // EndDialog only marks the dialog as finished; it is destroyed after this procedure
            // returns.
            EndDialog(window, 0);
            return TRUE;
        case WM_COMMAND:
            return OnCommand(window, LOWORD(wParam));
    }
    return FALSE;
}
