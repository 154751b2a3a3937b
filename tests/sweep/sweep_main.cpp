// marrowby_sweep [--prefixes N] [--max-prefix-file BYTES] PATH...
// Runs every row builder over every PE file found under the paths, each copied
// into a buffer of exactly its length (so that AddressSanitizer sees any read
// past the end), and over every prefix of the N smallest PE files.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "support/every_row_builder.h"
#include "image/mapped_image.h"
#include "image/pe_headers.h"

namespace fs = std::filesystem;

namespace {

// The length is kept so that the smallest files can be chosen after their mappings are closed.
struct Found {
    std::string path;
    size_t length;
};

// Makes a new heap copy for each run because a mapping is filled up to a whole page, where a short
// read past the end would go unnoticed. Length 0 still allocates one byte, which gives a real
// pointer.
size_t RunExactCopy(const uint8_t* bytes, size_t length) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[length ? length : 1]);
    if (length) std::memcpy(copy.get(), bytes, length);
    return RunEveryRowBuilder(ImageBytes{copy.get(), length}).textUnits;
}

// Only files that start with "MZ" are worth loading whole.
bool StartsWithMz(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    unsigned char magic[2] = {};
    bool mz = std::fread(magic, 1, 2, file) == 2 && magic[0] == 'M' && magic[1] == 'Z';
    std::fclose(file);
    return mz;
}

// A root that is a file is taken even through a symbolic link; inside a folder, links are skipped,
// so a linked file is not swept again under another name.
void Collect(const std::string& root, std::vector<std::string>* paths) {
    std::error_code error;
    if (fs::is_regular_file(root, error)) {
        if (StartsWithMz(root)) paths->push_back(root);
        return;
    }
    // A root that cannot be opened gives the end iterator, so it adds nothing and stops nothing.
    for (fs::recursive_directory_iterator
             it(root, fs::directory_options::skip_permission_denied, error),
         end;
         it != end; it.increment(error)) {
        if (error) break;
        if (it->is_regular_file(error) && !it->is_symlink(error) && StartsWithMz(it->path()))
            paths->push_back(it->path());
    }
}

}  // namespace

int main(int argc, char** argv) {
    size_t prefixFiles = 0;
    size_t maxPrefixFile = 32 * 1024;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, falls through and is taken as a path.
        if (!std::strcmp(argv[i], "--prefixes") && i + 1 < argc)
            prefixFiles = std::strtoul(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--max-prefix-file") && i + 1 < argc)
            maxPrefixFile = std::strtoul(argv[++i], nullptr, 10);
        else
            Collect(argv[i], &paths);
    }
    // Folder listings come in no fixed order; sorting makes runs repeatable and settles ties
    // between files of equal length below.
    std::sort(paths.begin(), paths.end());

    std::vector<Found> peFiles;
    size_t texts = 0;
    for (const std::string& path : paths) {
        MappedImage image;
        if (!OpenMappedImage(path.c_str(), &image)) continue;
        if (IsPeImage(ImageOf(image))) {
            peFiles.push_back({path, image.length});
            texts += RunExactCopy(image.pBase, image.length);
        }
        CloseMappedImage(&image);
    }

    std::vector<Found> small;
    for (const Found& file : peFiles)
        if (file.length <= maxPrefixFile) small.push_back(file);
    std::stable_sort(small.begin(), small.end(),
                     [](const Found& a, const Found& b) { return a.length < b.length; });
    // Without --prefixes the count is 0, which empties the list and skips the prefix runs.
    if (small.size() > prefixFiles) small.resize(prefixFiles);
    size_t prefixes = 0;
    for (const Found& file : small) {
        MappedImage image;
        if (!OpenMappedImage(file.path.c_str(), &image)) continue;
        // Both ends are included, so a file of 1,000 bytes gives 1,001 runs and copies 500,500
        // bytes. The cost grows with the square of the length, hence the cap on file size.
        for (size_t length = 0; length <= image.length; ++length, ++prefixes)
            texts += RunExactCopy(image.pBase, length);
        CloseMappedImage(&image);
        std::printf("prefixes of %s (%zu bytes)\n", file.path.c_str(), file.length);
    }
    std::printf("swept %zu PE files of %zu files starting with MZ, %zu prefixes, %zu texts\n",
                peFiles.size(), paths.size(), prefixes, texts);
    // Finding no PE file counts as failure, so a mistyped path does not pass for a finished sweep.
    return peFiles.empty() ? 1 : 0;
}
