// marrowby-dump's command line: its options and files, or what is wrong
// with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "messages.h"
#include "quoted_name.h"

struct DumpArguments {
    bool help = false;     // the usage text on standard output, and nothing else
    bool version = false;  // the name and version on standard output (unless help)
    bool json = false;
    bool jsonLines = false;  // --jsonl: one line per file, failed files too
    bool quiet = false;      // -q: no notes on standard error; failures still reported
    bool oneModule = false;
    uint32_t moduleRow = 0;
    uint32_t codePage = 0;  // --codepage: names read in this Windows code page; 0: the ANSI one
    std::vector<PathString> paths;  // in the order given; the same file may come twice
};

// What is wrong with a command line: the message, and its %1 (the option or
// value, already quoted).
struct UsageProblem {
    Message message = Message::kMissingOperand;
    std::string argument;
};

// The arguments after the program's name. False for a usage error, with
// what is wrong in `problem`.
bool ParseDumpArguments(const std::vector<PathString>& args, DumpArguments* parsed,
                        UsageProblem* problem = nullptr);

// The problem's line in `language`, without "marrowby-dump: " and the line end.
std::string UsageProblemText(const UsageProblem& problem, Language language);
