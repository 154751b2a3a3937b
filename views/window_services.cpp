#include "views/window_services.h"

#include "views/globals.h"
#include "views/window_texts.h"

wchar_t* WideText(const char16_t* text) {
    return const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(text));
}

wchar_t* WideText(const std::u16string& text) {
    return WideText(text.c_str());
}

void ShowMessage(HWND owner, const char16_t* text) {
    MessageBoxW(owner, WideText(text), WideText(kMessageCaption), MB_OK);
}

void OpenModalWindow(HWND owner, int templateId, DLGPROC proc) {
    DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(templateId), owner, proc, 0);
}
