// Runs the dump command in-process for the dump tests, on files they write.
#pragma once

#include <filesystem>
#include <istream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "dump_command.h"
#include "support/pe_builder.h"

// A file in the temporary folder for one test, removed when the test ends.
struct TempFile {
    std::string path;
    TempFile(const std::vector<uint8_t>& bytes, const std::string& name)
        : path(WriteTempBytes(bytes, name)) {}
    ~TempFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// The whole command on ASCII arguments; `in` is what "-" reads.
inline RunResult RunCommand(const std::vector<std::string>& args, size_t limit = kThunkRowLimit,
                            std::istream* in = nullptr) {
    std::vector<PathString> wide;
    for (const std::string& arg : args) wide.emplace_back(arg.begin(), arg.end());
    std::ostringstream out, err;
    RunResult result;
    result.status = RunDump(wide, out, err, limit, in);
    result.out = out.str();
    result.err = err.str();
    return result;
}
