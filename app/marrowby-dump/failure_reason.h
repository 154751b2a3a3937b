// Why a file could not be loaded or the output not written: an error the
// system reported (errno natively, a Windows error code on Windows), a
// reason of the dump's own, or nothing known. Standard error gives it in the
// user's language, with the system's own words in that language where the
// system has them; the JSON records it in English words that do not change.
#pragma once

#include <cstdint>
#include <string>

#include "messages.h"

struct FailureReason {
    uint32_t systemError = 0;       // 0: not the system's
    Message own = Message::kCount;  // kCount: none of the dump's own
    std::string ownArgument;        // the %1 of `own`, if it has one
};

inline FailureReason SystemFailure(uint32_t error) {
    FailureReason reason;
    reason.systemError = error;
    return reason;
}

inline FailureReason OwnFailure(Message message, std::string argument = {}) {
    FailureReason reason;
    reason.own = message;
    reason.ownArgument = std::move(argument);
    return reason;
}

// The reason in `language`; "" when none is known.
std::string ReasonText(const FailureReason& reason, Language language);

// The reason as the JSON records it ("reason"): the same English words on
// both platforms and in every language; "" when none is known.
std::string RecordedReason(const FailureReason& reason);

// The system's words for `error` in `language`: natively strerror_l in a
// locale for the messages, on Windows FormatMessageW in that language.
// Where the system has no words in that language, its default ones.
std::string SystemErrorText(uint32_t error, Language language);

// The system's words for `error` as the JSON records them: natively the C
// library's English words; on Windows the same words for the errors a load
// meets (ERROR_FILE_NOT_FOUND: "No such file or directory"), else "".
std::string RecordedSystemError(uint32_t error);

// Why a write failed, as ByteTarget::error keeps it (an errno value on both
// platforms: ENOSPC, EPIPE, EIO where the target gave no reason), in the
// system's words in `language`; "" when there is nothing more to say.
std::string WriteErrorText(int error, Language language);

// The error of the last system call that failed (errno, GetLastError()),
// and forgetting it before a call whose failure is then asked about.
uint32_t LastSystemError();
void ClearSystemError();
