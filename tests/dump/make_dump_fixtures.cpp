// Writes the files that the checks of the built marrowby-dump read, into the
// folder given: DLLs whose names are in GBK and in Big5, a DLL that imports
// by ordinal (for the documents' examples), and a folder of DLLs for the
// wildcards of the Windows build.
//   make_dump_fixtures FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/export_fixture.h"
#include "support/import_fixture.h"

namespace {

// A DLL that exports one function, with the module's name and the
// function's in the bytes given (a code page's encoding).
std::vector<uint8_t> NamedDll(const std::string& moduleName, const std::string& function) {
    ExportTableSpec spec = ThreeNamedFunctions();
    spec.moduleName = moduleName;
    spec.names[0] = function;
    return MakeExportImage(spec).pe.bytes;
}

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_dump_fixtures FOLDER\n");
        return 64;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::path wild = folder / "wild";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(wild / "sub.dll");  // a folder the pattern matches
    // "中文.dll" exporting "中文函数": GBK (code page 936); "中文函數": Big5 (950).
    bool written = Write(folder / "gbk.dll",
                         NamedDll("\xD6\xD0\xCE\xC4.dll", "\xD6\xD0\xCE\xC4\xBA\xAF\xCA\xFD")) &&
                   Write(folder / "big5.dll",
                         NamedDll("\xA4\xA4\xA4\xE5.dll", "\xA4\xA4\xA4\xE5\xA8\xE7\xBC\xC6"));
    // WS2_32.dll's function 17 by ordinal, as socket libraries are imported.
    written = written && Write(folder / "ordinal.dll",
                               MakeImportPe({{"WS2_32.dll", {ByOrdinal(0x11)}},
                                             {"KERNEL32.dll", {ByName(0x1A3, "ExitProcess")}}})
                                   .bytes);
    // Written out of name order: the folder's own order is not the one shown.
    for (const char* name : {"b.dll", "C.dll", ".hidden.dll", "a.dll"})
        written = written && Write(wild / name, NamedDll(std::string(name) + "x", "f"));
    written = written && Write(wild / "notes.txt", {'h', 'i'});
    if (!written) {
        std::fprintf(stderr, "make_dump_fixtures: cannot write in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
