// Every text marrowby-dump writes for people (its messages on standard
// error and its usage text), in English and in Simplified Chinese: one table
// for both platforms, in one language per run (user_language.h). The dump
// itself (the windows' labels and headings, the JSON) is the same in every
// language, so that dumps made on different machines compare.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

enum class Language { kEnglish, kChinese };

enum class Message {
    kUsage,
    kTryHelp,
    // Usage problems; %1 is the option or value, quoted.
    kMissingOperand,
    kUnrecognizedOption,
    kInvalidOption,
    kRequiresArgument,
    kGivenTwice,
    kInvalidModuleRow,
    kUnknownCodePage,
    kJsonWithJsonLines,
    kCodePageUnreadable,
    // A file's failures, after "marrowby-dump: FILE: ".
    kLoadFailed,
    kWithReason,  // "%1 (%2)": a failure and its reason
    kNotPe,
    kNoImportTable,
    kNoModuleRow,
    kFileChanged,
    kNotHeldBack,
    // The run's own failure, after "marrowby-dump: ".
    kOutputNotWritten,
    kOutputNotWrittenBecause,
    // Reasons of the dump's own, where the system gives none.
    kReasonNotRegular,
    kReasonEmpty,
    kReasonTooLong,
    kReasonFolder,
    kCount
};

// The most that is read into memory from standard input, a pipe, a FIFO or
// a device: more than any PE file holds in practice, little enough that an
// endless input ends in a message soon. A regular file of any size is mapped.
constexpr size_t kStreamLimit = size_t{1} << 30;

// The text of `message` in `language`, its "%1", "%2", ... replaced by
// `arguments` in order.
std::string MessageText(Language language, Message message,
                        std::initializer_list<std::string_view> arguments = {});
