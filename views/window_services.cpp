#include "views/window_services.h"

#include "views/globals.h"
#include "views/window_texts.h"

void ShowMessage(HWND owner, const char16_t* text) {
    MessageBoxW(owner, WideText(text), WideText(kMessageCaption), MB_OK);
}

void OpenModalWindow(HWND owner, int templateId, DLGPROC proc) {
    DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(templateId), owner, proc, 0);
}
