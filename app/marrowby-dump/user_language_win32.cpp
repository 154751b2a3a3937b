/*
 * Chooses the message language from the user's Windows display language.
 */
#include <windows.h>

#include "user_language.h"

Language UserLanguage() {
    return LanguageOfWindowsLanguage(GetUserDefaultUILanguage());
}
