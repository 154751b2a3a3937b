#include <windows.h>

#include <algorithm>
#include <string>

#include "wildcards.h"

namespace {

bool HasWildcard(const std::wstring& path) {
    return path.find_first_of(L"*?") != std::wstring::npos;
}

// Name order as Explorer's "by name" without its numbers: letters compared
// without case; names that differ only in case keep a fixed order.
bool ComesBefore(const std::wstring& a, const std::wstring& b) {
    int order = CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                     static_cast<int>(b.size()), TRUE);
    return order != CSTR_EQUAL ? order == CSTR_LESS_THAN : a < b;
}

bool Listed(const WIN32_FIND_DATAW& found) {
    constexpr DWORD kLeftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (found.dwFileAttributes & kLeftOut) == 0;
}

std::vector<std::wstring> Matches(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (Listed(found)) names.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end(), ComesBefore);
    return names;
}

}  // namespace

std::vector<std::wstring> ExpandWildcards(const std::vector<std::wstring>& paths) {
    std::vector<std::wstring> expanded;
    for (const std::wstring& path : paths) {
        if (!HasWildcard(path)) {
            expanded.push_back(path);
            continue;
        }
        std::vector<std::wstring> names = Matches(path);
        if (names.empty()) {
            expanded.push_back(path);
            continue;
        }
        // The folder part as given ("C:", "dlls\", "..\x/"), so that each
        // file is named the way the pattern named its folder.
        size_t cut = path.find_last_of(L"\\/:");
        std::wstring folder = cut == std::wstring::npos ? L"" : path.substr(0, cut + 1);
        for (const std::wstring& name : names) expanded.push_back(folder + name);
    }
    return expanded;
}
