/*
 * Turns a failure into words: a system error goes before the dump's own message, and with neither
 * the answer is empty.
 */
#include "failure_reason.h"

std::string ReasonText(const FailureReason& reason, Language language) {
    if (reason.systemError != 0) return SystemErrorText(reason.systemError, language);
    if (reason.own != Message::kCount)
        return MessageText(language, reason.own, {reason.ownArgument});
    return "";
}

std::string RecordedReason(const FailureReason& reason) {
    if (reason.systemError != 0) return RecordedSystemError(reason.systemError);
    return ReasonText(reason, Language::kEnglish);
}
