// The program's entry: the whole run is the life of the main window.
#include <windows.h>

#include "res/resource.h"
#include "views/globals.h"
#include "views/main_window.h"

// The command line and the show flag are not used: the program takes no
// arguments, and the main window is a dialog that shows itself.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    g_hInstance = instance;
    DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDlgProc, 0);
    return 0;
}
