/*
 * Turns the argument list into a DumpArguments, or into a UsageProblem that names the first fault
 * met. One pass from left to right sorts each argument into a path, a flag, an option with a value
 * or a cluster of short letters; the rules that concern several arguments are checked after it.
 * Arguments stay in PathChar units throughout and become UTF-8 only when quoted for a message.
 */
#include "dump_arguments.h"

#include <cstring>

#include "views/ansi_text.h"

namespace {

// Options are ASCII: compare unit by unit, whatever the width of PathChar.
bool Is(const PathString& arg, const char* ascii) {
    size_t i = 0;
    for (; ascii[i] != 0; ++i)
        if (i >= arg.size() || arg[i] != static_cast<PathChar>(ascii[i])) return false;
    // Both must end together: "--jsonl" matches all six characters of "--json" but has a seventh,
    // so it is a different option.
    return i == arg.size();
}

// A number of at most 32 bits in decimal digits.
bool ParseNumber(const PathString& text, uint32_t* number) {
    // UINT32_MAX, 4294967295, has ten digits. The limit keeps the 64-bit sum from overflowing, so
    // 4294967296 is still seen as too large below. Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (PathChar c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    *number = static_cast<uint32_t>(value);
    return true;
}

UsageProblem Problem(Message message, const PathString& argument = {}) {
    return {message, ShellQuotedAlways(PathUtf8(argument))};
}

// The value of an option that takes one, given as "--name VALUE" or
// "--name=VALUE"; false, with the problem, when there is none.
bool OptionValue(const std::vector<PathString>& args, size_t* i, size_t nameLength,
                 PathString* value, UsageProblem* problem) {
    const PathString& arg = args[*i];
    // IsOption has already matched the name, so anything longer has "=" next: in "--module=5" the
    // name takes 8 units and the value starts at index 9. An empty value is passed on, for
    // ParseNumber to refuse.
    if (arg.size() > nameLength) {
        *value = arg.substr(nameLength + 1);
        return true;
    }
    // Otherwise the next argument is the value, whatever it looks like, and advancing the caller's
    // index keeps it from being parsed again. "--module --json" therefore fails on "--json" as a
    // row number.
    if (*i + 1 == args.size()) {
        *problem = Problem(Message::kRequiresArgument, arg.substr(0, nameLength));
        return false;
    }
    *value = args[++*i];
    return true;
}

// Whether `arg` is the long option `name`, alone or with "=VALUE".
bool IsOption(const PathString& arg, const char* name) {
    size_t length = std::strlen(name);
    // substr stops at the end of a shorter argument, which then fails to match. "--modules" fails
    // too, because its next unit is not "=".
    return Is(arg.substr(0, length), name) &&
           (arg.size() == length || arg[length] == static_cast<PathChar>('='));
}

// Fills `parsed` as it goes, so after a false return it may hold the arguments that came before
// the fault. `problem` must not be null here.
bool ParseArguments(const std::vector<PathString>& args, DumpArguments* parsed,
                    UsageProblem* problem) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const PathString& arg = args[i];
        PathString value;
        // A lone "-" is too short to be an option and so counts as a path, as does an empty
        // argument. After "--" even "-q" is a path.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed->paths.push_back(arg);
        } else if (Is(arg, "-h") || Is(arg, "--help")) {
            parsed->help = true;
        } else if (Is(arg, "--version")) {
            parsed->version = true;
        } else if (Is(arg, "--json")) {
            parsed->json = true;
        } else if (Is(arg, "--jsonl")) {
            parsed->jsonLines = true;
        } else if (Is(arg, "-q") || Is(arg, "--quiet")) {
            parsed->quiet = true;
        } else if (IsOption(arg, "--module")) {
            // 8 is the length of "--module", as 10 is that of "--codepage" below; each must change
            // with its name.
            if (!OptionValue(args, &i, 8, &value, problem)) return false;
            // Row 0 is a valid choice, so a separate flag, and not moduleRow, tells whether the
            // option was given.
            if (parsed->oneModule) {
                *problem = Problem(Message::kGivenTwice, arg.substr(0, 8));
                return false;
            }
            if (!ParseNumber(value, &parsed->moduleRow)) {
                *problem = Problem(Message::kInvalidModuleRow, value);
                return false;
            }
            parsed->oneModule = true;
        } else if (IsOption(arg, "--codepage")) {
            if (!OptionValue(args, &i, 10, &value, problem)) return false;
            if (parsed->codePage != 0) {
                *problem = Problem(Message::kGivenTwice, arg.substr(0, 10));
                return false;
            }
            if (!ParseNumber(value, &parsed->codePage) ||
                CodePageCharset(parsed->codePage) == nullptr) {
                *problem = Problem(Message::kUnknownCodePage, value);
                return false;
            }
        } else if (Is(arg, "--")) {
            optionsEnded = true;
        } else if (arg[1] == '-') {
            *problem = Problem(Message::kUnrecognizedOption, arg);
            return false;
        } else {
            // A cluster of short options (-qh): every letter must be one, and
            // the message names the first that is not, as getopt does.
            bool help = false, quiet = false;
            // The letters are gathered in locals and applied only once the whole cluster is valid:
            // "-qx" reports "x" and leaves quiet as it was.
            for (size_t at = 1; at < arg.size(); ++at) {
                if (arg[at] == 'h') {
                    help = true;
                } else if (arg[at] == 'q') {
                    quiet = true;
                } else {
                    *problem = Problem(Message::kInvalidOption, arg.substr(at, 1));
                    return false;
                }
            }
            parsed->help = parsed->help || help;
            parsed->quiet = parsed->quiet || quiet;
        }
    }
    // Checked after the loop, so the order of the two options makes no difference.
    if (parsed->json && parsed->jsonLines) {
        *problem = {Message::kJsonWithJsonLines, ""};
        return false;
    }
    // Help and version need no file; any other run does.
    if (parsed->paths.empty() && !parsed->help && !parsed->version) {
        *problem = {Message::kMissingOperand, ""};
        return false;
    }
    return true;
}

}  // namespace

bool ParseDumpArguments(const std::vector<PathString>& args, DumpArguments* parsed,
                        UsageProblem* problem) {
    // Stands in when the caller wants no details, so the parser can store a problem without
    // testing for null.
    UsageProblem ignored;
    return ParseArguments(args, parsed, problem != nullptr ? problem : &ignored);
}

std::string UsageProblemText(const UsageProblem& problem, Language language) {
    return MessageText(language, problem.message, {problem.argument});
}
