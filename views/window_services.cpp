/*
 * Wraps the Win32 message box and modal dialog calls, finds a dialog by its opener, and ties a
 * heap-allocated image to a window through its DWLP_USER slot until release.
 */
#include "views/window_services.h"

#include "views/globals.h"
#include "views/window_texts.h"

void ShowMessage(HWND owner, const char16_t* text) {
    MessageBoxW(owner, WideText(text), WideText(kMessageCaption), MB_OK);
}

void OpenModalWindow(HWND owner, int templateId, DLGPROC proc) {
    DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(templateId), owner, proc, 0);
}

const WindowDialog* WindowOpenedBy(std::span<const WindowDialog> windows, int openerTemplateId,
                                   int button) {
    for (const WindowDialog& window : windows)
        if (window.description->openerTemplateId == openerTemplateId &&
            window.description->openerButton == button)
            return &window;
    return nullptr;
}

// The value lives in the dialog's own user word, so that every window holds
// its own and nothing outlives the window.
const PeImage& KeepImageOfWindow(HWND window) {
    // A repeated call frees the earlier image first, so references returned before it dangle.
    ReleaseImageOfWindow(window);
    PeImage* image = new PeImage(MakePeImage(ImageOf(g_Image)));
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(image));
    return *image;
}

const PeImage& ImageOfWindow(HWND window) {
    // Static, so the reference returned for an empty slot outlives the call.
    static const PeImage kNoImage;
    const PeImage* image = reinterpret_cast<const PeImage*>(GetWindowLongPtrW(window, DWLP_USER));
    return image != nullptr ? *image : kNoImage;
}

void ReleaseImageOfWindow(HWND window) {
    delete reinterpret_cast<PeImage*>(GetWindowLongPtrW(window, DWLP_USER));
    // With the slot zeroed, a second release deletes null and ImageOfWindow falls back to its
    // empty image.
    SetWindowLongPtrW(window, DWLP_USER, 0);
}
