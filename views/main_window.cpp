#include "views/main_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include "image/pe_headers.h"
#include "res/resource.h"
#include "views/about_window.h"
#include "views/data_directory_rows.h"
#include "views/data_directory_window.h"
#include "views/globals.h"
#include "views/main_rows.h"
#include "views/part_fill.h"
#include "views/section_rows.h"
#include "views/section_window.h"
#include "views/window_services.h"
#include "views/window_texts.h"

namespace {

// The windows that the buttons open, each paired with its dialog procedure.
const WindowDialog kOpenedWindows[] = {
    {"sections", &kSectionWindowDescription, SectionDlgProc},
    {"data-directory", &kDataDirectoryWindowDescription, DataDirDlgProc},
    {"about", &kAboutBoxDescription, AboutDlgProc},
};

// Only these three: no hook, no template, no multiple selection.
constexpr DWORD kOpenFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
static_assert(kOpenFlags == 0x1804);
// The request carries its own size; a 32-bit build passes 88 bytes, a 64-bit
// one the larger size of the same structure there.
static_assert(sizeof(void*) != 4 || sizeof(OPENFILENAMEW) == 88);

// The main window's two blocks: the file header, then the optional header.
const WindowBlock& FileHeaderBlock() {
    return kMainWindowDescription.blocks[0];
}

const WindowBlock& OptionalHeaderBlock() {
    return kMainWindowDescription.blocks[1];
}

void EmptyFields(HWND window, const WindowBlock& block) {
    const WindowPart& part = block.parts[0];
    for (size_t i = 0; i < part.fieldCount; ++i)
        SendDlgItemMessageW(window, part.fields[i].controlId, WM_SETTEXT, 0, 0);
}

// Empties the fields of each header that g_Image's file lacks (optional
// header first, then file header), so that none of them goes on showing what
// an earlier file put there.
void EmptyMissingHeaderFields(HWND window, const PeImage& image) {
    if (!OptionalHeaderBlock().shown(image)) EmptyFields(window, OptionalHeaderBlock());
    if (!FileHeaderBlock().shown(image)) EmptyFields(window, FileHeaderBlock());
}

// A header's fields, or its message when the file lacks it (no field is
// written then).
void ShowHeader(HWND window, const PeImage& image, const WindowBlock& block) {
    if (!block.shown(image)) {
        ShowMessage(window, block.missingMessage);
        return;
    }
    FillFields(window, image, block.parts[0]);
}

// The seven file-header fields, and the eleven optional-header fields.
void ShowFileHeader(HWND window, const PeImage& image) {
    ShowHeader(window, image, FileHeaderBlock());
}

void ShowOptionalHeader(HWND window, const PeImage& image) {
    ShowHeader(window, image, OptionalHeaderBlock());
}

// With 0: empties the eighteen fields and disables "段表" and "数据目录".
// Otherwise: enables both buttons and leaves the fields as they are.
void EnableImageControls(HWND window, int enable) {
    if (enable == 0) {
        EmptyFields(window, OptionalHeaderBlock());
        EmptyFields(window, FileHeaderBlock());
    }
    EnableWindow(GetDlgItem(window, IDC_SHOW_SECTIONS), enable != 0);
    EnableWindow(GetDlgItem(window, IDC_SHOW_DATA_DIRECTORY), enable != 0);
}

// Runs the open-file dialog into g_FilePath. 1 when a file was chosen; 0 when
// the dialog was cancelled or failed (nothing is reported then).
int ChooseFile(HWND window) {
    g_FilePath[0] = L'\0';
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof(request);
    request.hwndOwner = window;
    request.hInstance = GetModuleHandleW(nullptr);
    request.lpstrFilter = L"*.*\0*.*\0";  // the literal's own terminator ends the list
    request.lpstrFile = g_FilePath;
    request.nMaxFile = MAX_PATH;
    request.lpstrInitialDir = L".";
    request.lpstrTitle = WideText(kOpenFileTitle);
    request.Flags = kOpenFlags;
    return GetOpenFileNameW(&request) ? 1 : 0;
}

void OnInitDialog(HWND window) {
    g_hMainIcon = LoadIconW(g_hInstance, MAKEINTRESOURCEW(IDI_SMALL));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(g_hMainIcon));
    InitCommonControls();
    EnableImageControls(window, 0);
}

// The previous image is released before the new file is opened, so a failed
// load always ends with no image; the message shows over the old fields,
// which are emptied only once it has been dismissed. A PE image without one
// of its headers loads, and that header's message likewise shows over what
// was there; its fields are emptied once both headers have been shown.
int LoadChosenFile(HWND window) {
    if (!ChooseFile(window)) return 0;
    SendDlgItemMessageW(window, IDC_PATH, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(g_FilePath));
    CloseMappedImage(&g_Image);
    if (!OpenMappedImage(g_FilePath, &g_Image)) {
        ShowMessage(window, kLoadFailedMessage);
        EnableImageControls(window, 0);
        return 0;
    }
    if (!IsPeImage(ImageOf(g_Image))) {
        ShowMessage(window, kNotPeMessage);
        CloseMappedImage(&g_Image);
        EnableImageControls(window, 0);
        return 0;
    }
    EnableImageControls(window, 1);
    PeImage image = MakePeImage(ImageOf(g_Image));
    ShowFileHeader(window, image);
    ShowOptionalHeader(window, image);
    EmptyMissingHeaderFields(window, image);
    return 1;
}

// Commands 1 and 2 (Enter and Escape) and the fields' notifications fall
// through to "not handled": the Escape key never closes the main window. The
// buttons that open a window ("段表", "数据目录", "关于...") are those that
// the descriptions of the windows in kOpenedWindows name.
INT_PTR OnCommand(HWND window, WORD command) {
    switch (command) {
        case IDC_EXIT:
            SendMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        case IDC_OPEN:
            return LoadChosenFile(window);
    }
    const WindowDialog* opened = WindowOpenedBy(kOpenedWindows, IDD_MAIN, command);
    if (opened == nullptr) return FALSE;
    OpenModalWindow(window, opened->description->templateId, opened->proc);
    return TRUE;
}

}  // namespace

// The tests' list of every window gathers this table (declared for them in
// tests/support/product_seams.h).
std::span<const WindowDialog> WindowsMainOpens() {
    return kOpenedWindows;
}

INT_PTR CALLBACK MainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(window);
            return TRUE;
        case WM_CLOSE:
            CloseMappedImage(&g_Image);
            EndDialog(window, 0);
            return FALSE;
        case WM_COMMAND:
            return OnCommand(window, LOWORD(wParam));
    }
    return FALSE;
}
