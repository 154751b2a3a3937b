#include <windows.h>

#include <cerrno>
#include <string>

#include "failure_reason.h"
#include "views/hex_text.h"

namespace {

// The words of the C library of Linux for the errors the dump meets, so that
// both builds record (and say in English) the same reason.
const char* LinuxWordsOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return "No such file or directory";
        case ERROR_ACCESS_DENIED:
            return "Permission denied";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return "in use by another process";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "No space left on device";
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return "Broken pipe";
        default:
            return "";
    }
}

// The system's message for `error` in `language` (0: the default one) as
// UTF-8, without its closing full stop and line end; "" when it has none.
std::string FormattedMessage(DWORD error, LANGID language) {
    wchar_t text[512] = {};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, language, text, 512, nullptr);
    std::u16string units(text, text + length);
    while (!units.empty() &&
           (units.back() == u'\r' || units.back() == u'\n' || units.back() == u' ' ||
            units.back() == u'.' || units.back() == u'\u3002'))
        units.pop_back();
    return Utf8Of(units);
}

}  // namespace

std::string SystemErrorText(uint32_t error, Language language) {
    if (language == Language::kEnglish) {
        std::string words = LinuxWordsOf(error);
        if (!words.empty()) return words;
        words = FormattedMessage(error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        return words.empty() ? FormattedMessage(error, 0) : words;
    }
    std::string words =
        FormattedMessage(error, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
    if (words.empty()) words = FormattedMessage(error, 0);
    return words.empty() ? LinuxWordsOf(error) : words;
}

std::string RecordedSystemError(uint32_t error) {
    return LinuxWordsOf(error);
}

// The write errors are kept as errno values (standard_stream_win32.cpp):
// back to the Windows error, whose words the system has in every language.
std::string WriteErrorText(int error, Language language) {
    switch (error) {
        case ENOSPC:
            return SystemErrorText(ERROR_DISK_FULL, language);
        case EPIPE:
            return SystemErrorText(ERROR_BROKEN_PIPE, language);
        default:
            return "";  // EIO: the stream gave no reason
    }
}

uint32_t LastSystemError() {
    return GetLastError();
}

void ClearSystemError() {
    SetLastError(0);
}
