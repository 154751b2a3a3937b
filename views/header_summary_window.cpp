/*
 * Carries the header texts to the main window's controls. Nothing is cached: the summary is built
 * anew from g_Image on each call that needs it, so g_Image must already hold the file in question.
 * When a header is missing its show function leaves earlier texts standing, and
 * EmptyMissingHeaderFields clears them.
 */
#include "views/header_summary_window.h"

#include "image/mapped_image.h"
#include "res/resource.h"
#include "views/header_summary_rows.h"

namespace {

constexpr const wchar_t* kMessageCaption = L"消息";

template <size_t N>
void WriteTexts(HWND window, const std::array<HeaderText, N>& texts) {
    // The cast works because wchar_t has 16 bits on Windows, like char16_t.
    for (const HeaderText& text : texts)
        SetDlgItemTextW(window, text.controlId,
                        reinterpret_cast<const wchar_t*>(text.text.c_str()));
}

// Covers every id from first to last inclusive, so a header's controls must be numbered without
// foreign ids between them.
void EmptyFields(HWND window, int first, int last) {
    for (int id = first; id <= last; ++id) SendDlgItemMessageW(window, id, WM_SETTEXT, 0, 0);
}

}  // namespace

void ShowFileHeader(HWND window) {
    HeaderSummary summary = BuildHeaderSummary(ImageOf(g_Image));
    if (!summary.hasFileHeader) {
        MessageBoxW(window, L"无法获取PE文件头!", kMessageCaption, MB_OK);
        // Must leave here, since the texts of a missing header have no valid control ids.
        return;
    }
    WriteTexts(window, summary.fileHeader);
}

void ShowOptionalHeader(HWND window) {
    HeaderSummary summary = BuildHeaderSummary(ImageOf(g_Image));
    if (!summary.hasOptionalHeader) {
        MessageBoxW(window, L"无法获取PE选项头!", kMessageCaption, MB_OK);
        return;
    }
    WriteTexts(window, summary.optionalHeader);
}

void EmptyMissingHeaderFields(HWND window) {
    HeaderSummary summary = BuildHeaderSummary(ImageOf(g_Image));
    if (!summary.hasOptionalHeader) EmptyFields(window, IDC_ENTRY_POINT, IDC_DLL_CHARACTERISTICS);
    if (!summary.hasFileHeader) EmptyFields(window, IDC_MACHINE, IDC_CHARACTERISTICS);
}

void EnableImageControls(HWND window, int enable) {
    if (enable == 0) {
        EmptyFields(window, IDC_ENTRY_POINT, IDC_DLL_CHARACTERISTICS);
        EmptyFields(window, IDC_MACHINE, IDC_CHARACTERISTICS);
    }
    EnableWindow(GetDlgItem(window, IDC_SHOW_SECTIONS), enable != 0);
    EnableWindow(GetDlgItem(window, IDC_SHOW_DATADIR), enable != 0);
}
