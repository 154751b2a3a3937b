// marrowby_make_bench_files DIR
// Writes the large synthetic PE files that the tool comparison and the
// Windows timings use into DIR, and prints one line per file.
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_images.h"

namespace {

bool WriteImage(const std::filesystem::path& dir, const char* name, PeBuilder pe,
                uint64_t padTo = 0) {
    CompleteHeadersForOtherTools(pe);
    PadFileTo(pe, padTo);
    std::filesystem::path path = dir / name;
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    }
    bool written = std::fwrite(pe.bytes.data(), 1, pe.bytes.size(), file) == pe.bytes.size();
    written = std::fclose(file) == 0 && written;
    std::printf("%s\t%zu bytes\n", path.string().c_str(), pe.bytes.size());
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 64;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    bool ok = WriteImage(dir, "exports_65535.dll", ManyExportsImage(kLargestCount));
    ok = WriteImage(dir, "sections_65535.dll", ManySectionsImage(kLargestCount)) && ok;
    ok = WriteImage(dir, "imports_5000x100.dll", ManyImportsImage(5000, 100)) && ok;
    ok = WriteImage(dir, "thunks_65535.dll", ManyImportsImage(1, kLargestCount)) && ok;
    // One module of 1,048,576 named imports: as many thunk rows as a dump
    // writes in all, in the one list the import window shows.
    ok = WriteImage(dir, "thunks_1048576.dll", ManyImportsImage(1, 1u << 20)) && ok;
    // 52,431 descriptors sharing one array of 131,072 named imports: 6.9
    // billion thunk rows, of which a dump writes its limit of 1,048,576.
    ok = WriteImage(dir, "descriptors_52431.dll", SharedThunkArrayImage(52431, 131072)) && ok;
    // A 50 MB DLL with 30,000 exports: the table, then an overlay.
    ok = WriteImage(dir, "exports_30000_50mb.dll", ManyExportsImage(30000), 50ull << 20) && ok;
    return ok ? 0 : 1;
}
