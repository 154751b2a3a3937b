// The language of marrowby-dump's messages, chosen as the platform's own
// programs choose theirs: natively from the locale variables in GNU
// gettext's order, on Windows from the user's display (UI) language.
// Chinese where that names Chinese, English otherwise.
#pragma once

#include <cstdint>

#include "messages.h"

// The user's language, asked once at start.
Language UserLanguage();

// The language that GNU programs would speak given these variables (null
// for one that is unset): the locale of messages is the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty; when it is C or POSIX (or
// none is set) the messages are English and LANGUAGE is not looked at.
// Otherwise LANGUAGE, a list such as "zh_CN:en", is taken in order up to the
// first language this program has (zh..., or en... and C), and without one
// the locale's own name decides: "zh_CN.UTF-8", "zh_TW" and "zh" are Chinese.
Language LanguageOfLocaleVariables(const char* language, const char* lcAll, const char* lcMessages,
                                   const char* lang);

// The language of a Windows language identifier (LANGID): Chinese for every
// Chinese one (primary language 0x04), English for any other.
Language LanguageOfWindowsLanguage(uint16_t languageId);
