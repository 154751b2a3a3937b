/*
 * Squeezes the dump's JSON into one line as it streams through, so no whole dump is kept in
 * memory. The filter keeps one byte back between writes, and EndJsonLine, called once after the
 * dump's last write, replaces it with the status and a new brace. A file that failed gets its line
 * from JsonFailureLine instead.
 */
#include "json_lines.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

bool WriteThroughFilter(void* to, const char* bytes, size_t count) {
    JsonLineFilter& filter = *static_cast<JsonLineFilter*>(to);
    filter.line.clear();
    if (filter.held != 0) filter.line += filter.held;
    const char* end = bytes + count;
    while (bytes < end) {
        const void* newline = std::memchr(bytes, '\n', static_cast<size_t>(end - bytes));
        const char* stop = newline != nullptr ? static_cast<const char*>(newline) : end;
        filter.line.append(bytes, stop);
        bytes = stop == end ? end : stop + 1;
    }
    if (filter.line.empty()) return true;
    // Writing "{\n" and then "\"a\":1\n}" passes on nothing, then `{"a":1`, and leaves `}` held.
    filter.held = filter.line.back();
    WriteBytes(*filter.out, filter.line.data(), filter.line.size() - 1);
    if (!filter.out->failed) return true;
    errno = filter.out->error;
    return false;
}

}  // namespace

ByteTarget JsonLineTarget(JsonLineFilter& filter) {
    ByteTarget target;
    target.write = WriteThroughFilter;
    target.to = &filter;
    return target;
}

void EndJsonLine(JsonLineFilter& filter, int status) {
    // The dump's object is "{...}"; its brace closes after the status.
    WriteBytes(*filter.out, ",\"status\":" + std::to_string(status) + "}\n");
    // Forgets the old brace, or the next dump through this filter would begin with it.
    filter.held = 0;
}

std::string JsonFailureLine(const std::string& file, const std::string& error,
                            const std::string& reason, int status) {
    Json line = Json::object();
    line["file"] = file;
    line["error"] = error;
    if (!reason.empty()) line["reason"] = reason;
    line["status"] = status;
    return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}
