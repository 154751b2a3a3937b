#include <errno.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include "failure_reason.h"

namespace {

const char* FirstSet(std::initializer_list<const char*> values) {
    for (const char* value : values)
        if (value != nullptr && value[0] != 0) return value;
    return nullptr;
}

// The locale in which the C library's messages (strerror_l) are Chinese:
// the user's locale of messages, else zh_CN.UTF-8, else C.UTF-8 (where
// gettext still follows LANGUAGE); its character set is always UTF-8, the
// dump's, whatever the user's. Null when none can be made: the words are
// then English. The catalogue itself is glibc's (libc-l10n on Debian).
locale_t MakeChineseMessagesLocale() {
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    const char* user = FirstSet({getenv("LC_ALL"), getenv("LC_MESSAGES"), getenv("LANG")});
    for (const char* name : {user, "zh_CN.UTF-8", "C.UTF-8"}) {
        if (name == nullptr) continue;
        // Without C.UTF-8 the character set comes from a UTF-8 Chinese locale.
        if (utf8 == nullptr && std::string(name) != "zh_CN.UTF-8") continue;
        int mask = utf8 != nullptr ? LC_MESSAGES_MASK : LC_MESSAGES_MASK | LC_CTYPE_MASK;
        // On success the base locale becomes part of the new one.
        locale_t made = newlocale(mask, name, utf8);
        if (made != nullptr) return made;
    }
    if (utf8 != nullptr) freelocale(utf8);
    return nullptr;
}

locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

std::string SystemErrorText(uint32_t error, Language language) {
    if (language == Language::kChinese) {
        // Made afresh for each message: a run fails a few times at most.
        locale_t chinese = MakeChineseMessagesLocale();
        if (chinese != nullptr) {
            std::string words = strerror_l(static_cast<int>(error), chinese);
            freelocale(chinese);
            return words;
        }
    }
    return RecordedSystemError(error);
}

std::string RecordedSystemError(uint32_t error) {
    return strerror_l(static_cast<int>(error), CLocale());
}

std::string WriteErrorText(int error, Language language) {
    return error > 0 ? SystemErrorText(static_cast<uint32_t>(error), language) : "";
}

uint32_t LastSystemError() {
    return static_cast<uint32_t>(errno);
}

void ClearSystemError() {
    errno = 0;
}
