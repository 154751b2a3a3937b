/*
 * Hands on getenv's results unchecked, since null counts as unset.
 */
#include <stdlib.h>

#include "user_language.h"

Language UserLanguage() {
    return LanguageOfLocaleVariables(getenv("LANGUAGE"), getenv("LC_ALL"), getenv("LC_MESSAGES"),
                                     getenv("LANG"));
}
