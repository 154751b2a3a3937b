#include "views/main_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <array>

#include "image/pe_headers.h"
#include "res/resource.h"
#include "views/about_window.h"
#include "views/data_directory_window.h"
#include "views/globals.h"
#include "views/main_rows.h"
#include "views/section_window.h"
#include "views/window_services.h"
#include "views/window_texts.h"

namespace {

// Only these three: no hook, no template, no multiple selection.
constexpr DWORD kOpenFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
static_assert(kOpenFlags == 0x1804);
// The request carries its own size; a 32-bit build passes 88 bytes, a 64-bit
// one the larger size of the same structure there.
static_assert(sizeof(void*) != 4 || sizeof(OPENFILENAMEW) == 88);

template <size_t N>
void WriteFields(HWND window, const std::array<FieldText, N>& texts) {
    for (const FieldText& text : texts)
        SetDlgItemTextW(window, text.field.controlId, WideText(text.text));
}

template <size_t N>
void EmptyFields(HWND window, const std::array<WindowField, N>& fields) {
    for (const WindowField& field : fields)
        SendDlgItemMessageW(window, field.controlId, WM_SETTEXT, 0, 0);
}

// Empties the fields of each header that g_Image's file lacks (optional
// header first, then file header), so that none of them goes on showing what
// an earlier file put there.
void EmptyMissingHeaderFields(HWND window, const HeaderSummary& summary) {
    if (!summary.hasOptionalHeader) EmptyFields(window, kOptionalHeaderFields);
    if (!summary.hasFileHeader) EmptyFields(window, kFileHeaderFields);
}

// The header texts of g_Image, read from one image value.
HeaderSummary SummaryOfGImage() {
    return BuildHeaderSummary(MakePeImage(ImageOf(g_Image)));
}

void ShowFileHeaderOf(HWND window, const HeaderSummary& summary) {
    if (!summary.hasFileHeader) {
        ShowMessage(window, kNoFileHeaderMessage);
        return;
    }
    WriteFields(window, summary.fileHeader);
}

void ShowOptionalHeaderOf(HWND window, const HeaderSummary& summary) {
    if (!summary.hasOptionalHeader) {
        ShowMessage(window, kNoOptionalHeaderMessage);
        return;
    }
    WriteFields(window, summary.optionalHeader);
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
    HeaderSummary summary = SummaryOfGImage();
    ShowFileHeaderOf(window, summary);
    ShowOptionalHeaderOf(window, summary);
    EmptyMissingHeaderFields(window, summary);
    return 1;
}

// Commands 1 and 2 (Enter and Escape) and the fields' notifications fall
// through to "not handled": the Escape key never closes the main window.
INT_PTR OnCommand(HWND window, WORD command) {
    switch (command) {
        case IDC_ABOUT:
            OpenModalWindow(window, IDD_ABOUT, AboutDlgProc);
            return TRUE;
        case IDC_EXIT:
            SendMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        case IDC_SHOW_SECTIONS:
            OpenModalWindow(window, IDD_SECTIONS, SectionDlgProc);
            return TRUE;
        case IDC_SHOW_DATA_DIRECTORY:
            OpenModalWindow(window, IDD_DATA_DIRECTORY, DataDirDlgProc);
            return TRUE;
        case IDC_OPEN:
            return LoadChosenFile(window);
    }
    return FALSE;
}

}  // namespace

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

void ShowFileHeader(HWND window) {
    ShowFileHeaderOf(window, SummaryOfGImage());
}

void ShowOptionalHeader(HWND window) {
    ShowOptionalHeaderOf(window, SummaryOfGImage());
}

void EnableImageControls(HWND window, int enable) {
    if (enable == 0) {
        EmptyFields(window, kOptionalHeaderFields);
        EmptyFields(window, kFileHeaderFields);
    }
    EnableWindow(GetDlgItem(window, IDC_SHOW_SECTIONS), enable != 0);
    EnableWindow(GetDlgItem(window, IDC_SHOW_DATA_DIRECTORY), enable != 0);
}
