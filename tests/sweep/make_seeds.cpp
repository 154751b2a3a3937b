// marrowby_make_seeds FOLDER
// Writes the fixture files (well-formed, damaged and hostile, each built byte
// by byte) into FOLDER, one file each: the seed corpus of the fuzzer and the
// files the leak and memory-error checks run the tools over.
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/hostile_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: marrowby_make_seeds FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s\n", folder.string().c_str());
        return 1;
    }
    size_t written = 0;
    for (const NamedFixture& fixture : SeedFixtures()) {
        FileBytes bytes = fixture.build();
        std::string path = (folder / (std::string(fixture.name) + ".pe")).string();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        bool ok = file != nullptr && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(),
                                                                   file) == bytes.size());
        if (file != nullptr && std::fclose(file) != 0) ok = false;
        if (!ok) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("wrote %zu fixtures to %s\n", written, folder.string().c_str());
    return 0;
}
