/*
 * Maps locale variables or a Windows language identifier to a message language by plain text and
 * bit tests; the values come in as arguments, so the choice itself never reads the environment.
 */
#include "user_language.h"

#include <string_view>

namespace {

// The match must end the name or meet a separator: "zh_TW" and "zh.UTF-8" match "zh", "zho" does
// not.
bool Names(std::string_view name, std::string_view language) {
    return name.substr(0, language.size()) == language &&
           (name.size() == language.size() || name[language.size()] == '_' ||
            name[language.size()] == '.' || name[language.size()] == '@');
}

bool IsSet(const char* value) {
    return value != nullptr && value[0] != 0;
}

}  // namespace

Language LanguageOfLocaleVariables(const char* language, const char* lcAll, const char* lcMessages,
                                   const char* lang) {
    const char* locale = IsSet(lcAll) ? lcAll : IsSet(lcMessages) ? lcMessages : lang;
    // Only "C" itself: "C.UTF-8" is a locale of its own, where gettext reads LANGUAGE.
    if (!IsSet(locale) || std::string_view(locale) == "C" || std::string_view(locale) == "POSIX")
        return Language::kEnglish;
    if (IsSet(language)) {
        std::string_view list(language);
        while (!list.empty()) {
            size_t colon = list.find(':');
            std::string_view entry = list.substr(0, colon);
            if (Names(entry, "zh")) return Language::kChinese;
            if (Names(entry, "en") || entry == "C") return Language::kEnglish;
            // An empty entry, as in "fr::zh", matches nothing and is passed over; after the last
            // entry the list is empty and the loop ends.
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
        // No language of the list is one the program has: its own words.
        return Language::kEnglish;
    }
    return Names(locale, "zh") ? Language::kChinese : Language::kEnglish;
}

Language LanguageOfWindowsLanguage(uint16_t languageId) {
    const uint16_t kPrimaryChinese = 0x04;
    // The low ten bits hold the primary language: 0x0804 & 0x3FF gives 0x04.
    return (languageId & 0x3FF) == kPrimaryChinese ? Language::kChinese : Language::kEnglish;
}
