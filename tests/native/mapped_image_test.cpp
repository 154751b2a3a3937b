#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#endif

#include "image/mapped_image.h"
#include "support/pe_builder.h"

namespace {

std::basic_string<PathChar> NativePath(const std::string& path) {
    return std::filesystem::path(path).native();
}

void ExpectEmpty(const MappedImage& image) {
    EXPECT_EQ(image.hFile, nullptr);
    EXPECT_EQ(image.hMapping, nullptr);
    EXPECT_EQ(image.pBase, nullptr);
    EXPECT_EQ(image.length, 0u);
}

TEST(MappedImage, OpensWholeFileWithItsLength) {
    PeBuilder pe = MakePe();
    std::string path = WriteTempFile(pe, "marrowby_mapped_ok.bin");
    MappedImage image;
    ASSERT_EQ(OpenMappedImage(NativePath(path).c_str(), &image), 1);
    ASSERT_NE(image.pBase, nullptr);
    EXPECT_EQ(image.length, pe.bytes.size());
    EXPECT_EQ(image.pBase[0], 0x4D);
    EXPECT_EQ(image.pBase[1], 0x5A);
    EXPECT_EQ(std::memcmp(image.pBase, pe.bytes.data(), pe.bytes.size()), 0);
#ifdef _WIN32
    EXPECT_NE(image.hFile, nullptr);
    EXPECT_NE(image.hMapping, nullptr);
#endif
    CloseMappedImage(&image);
    ExpectEmpty(image);
    CloseMappedImage(&image);  // a second release does nothing
    ExpectEmpty(image);
    std::remove(path.c_str());
}

TEST(MappedImage, MissingEmptyAndFolderPathsFail) {
    std::string empty = WriteTempBytes({}, "marrowby_mapped_empty.bin");
    std::string missing = (std::filesystem::temp_directory_path() / "marrowby_no_such").string();
    std::string folder = std::filesystem::temp_directory_path().string();
    for (const std::string& path : {empty, missing, folder}) {
        MappedImage image;
        image.length = 99;  // the record is emptied even on failure
        EXPECT_EQ(OpenMappedImage(NativePath(path).c_str(), &image), 0) << path;
        ExpectEmpty(image);
    }
    std::remove(empty.c_str());
}

TEST(MappedImage, ReleasingAnEmptyRecordDoesNothing) {
    MappedImage image;
    CloseMappedImage(&image);
    ExpectEmpty(image);
}

#ifndef _WIN32
// Another process may cut the file short or rewrite it while it is mapped.
// Reading it never faults: the bytes before the cut are the file's, those
// after it read as zeros, and the image says it changed.
TEST(MappedImage, FileCutShortWhileMappedReadsAsZerosPastTheCutAndSaysSo) {
    PeBuilder pe = MakePe();
    Resize(pe, 3 * 4096 + 100);  // pages wholly past a cut, and one partly
    for (size_t i = 0; i < pe.bytes.size(); ++i) pe.bytes[i] |= 1;  // no zero byte anywhere
    const size_t cuts[] = {0, 1, 4096, 5000, 3 * 4096 + 99};
    for (size_t cut : cuts) {
        std::string path = WriteTempFile(pe, "marrowby_mapped_cut.bin");
        MappedImage image;
        ASSERT_EQ(OpenMappedImage(path.c_str(), &image), 1);
        EXPECT_EQ(MappedImageChanged(&image), 0) << cut;
        std::filesystem::resize_file(path, cut);
        ASSERT_EQ(image.length, pe.bytes.size());
        size_t same = 0, zeros = 0;
        for (size_t i = 0; i < image.length; ++i) {
            same += i < cut && image.pBase[i] == pe.bytes[i];
            zeros += i >= cut && image.pBase[i] == 0;
        }
        EXPECT_EQ(same, cut) << cut;
        EXPECT_EQ(zeros, image.length - cut) << cut;
        EXPECT_EQ(MappedImageChanged(&image), 1) << cut;
        CloseMappedImage(&image);
        ExpectEmpty(image);
        std::remove(path.c_str());
    }
}

// The file's times are set back first, so that a rewrite shows in them even
// where the clock ticks coarsely.
void SetTimesBack(const std::string& path) {
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct ChangeCase {
    const char* what;
    void (*change)(const std::string& path);
    int changed;
};

TEST(MappedImage, RewritesInPlaceAndGrowthShowAsChangesReadingAloneDoesNot) {
    const ChangeCase cases[] = {
        {"read only", [](const std::string&) {}, 0},
        {"opened for writing, nothing written",
         [](const std::string& path) { std::fclose(std::fopen(path.c_str(), "r+b")); }, 0},
        {"one byte rewritten in place",
         [](const std::string& path) {
             std::FILE* f = std::fopen(path.c_str(), "r+b");
             std::fseek(f, 2, SEEK_SET);
             std::fputc('X', f);
             std::fclose(f);
         },
         1},
        {"the same bytes written again",
         [](const std::string& path) {
             std::FILE* f = std::fopen(path.c_str(), "r+b");
             std::fputc('M', f);
             std::fclose(f);
         },
         1},
        {"bytes added at the end",
         [](const std::string& path) { std::ofstream(path, std::ios::app) << "tail"; }, 1},
    };
    PeBuilder pe = MakePe();
    for (const ChangeCase& c : cases) {
        std::string path = WriteTempFile(pe, "marrowby_mapped_rewritten.bin");
        SetTimesBack(path);
        MappedImage image;
        ASSERT_EQ(OpenMappedImage(path.c_str(), &image), 1);
        c.change(path);
        EXPECT_EQ(MappedImageChanged(&image), c.changed) << c.what;
        CloseMappedImage(&image);
        EXPECT_EQ(MappedImageChanged(&image), 0) << "an empty record never changed";
        std::remove(path.c_str());
    }
}

// Only regular files are mapped: a pipe without a writer is turned down at
// once instead of waiting for one.
TEST(MappedImage, PipesAndDevicesAreNotFiles) {
    std::string fifo = (std::filesystem::temp_directory_path() / "marrowby_mapped_fifo").string();
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/null"), std::string("/dev/zero")}) {
        MappedImage image;
        EXPECT_EQ(OpenMappedImage(path.c_str(), &image), 0) << path;
        ExpectEmpty(image);
    }
    std::remove(fifo.c_str());
}

// The program reads one file at a time, but nothing limits how many images
// are open: past the ones whose changes are watched, files are copied whole,
// and a copy does not change.
TEST(MappedImage, ManyImagesOpenAtOnceAllReadTheirFiles) {
    constexpr size_t kCount = 100;
    std::vector<std::string> paths;
    std::vector<MappedImage> images(kCount);
    for (size_t i = 0; i < kCount; ++i) {
        PeBuilder pe = MakePe();
        Resize(pe, 1000 + i);
        Put8(pe, 999, static_cast<uint8_t>(i));
        paths.push_back(WriteTempFile(pe, "marrowby_mapped_many_" + std::to_string(i) + ".bin"));
        ASSERT_EQ(OpenMappedImage(paths[i].c_str(), &images[i]), 1) << i;
    }
    size_t watched = 0;
    for (size_t i = 0; i < kCount; ++i) {
        std::filesystem::resize_file(paths[i], 500);
        ASSERT_EQ(images[i].length, 1000 + i);
        int changed = MappedImageChanged(&images[i]);
        watched += changed;
        EXPECT_EQ(images[i].pBase[999], changed ? 0 : i) << i;
    }
    EXPECT_GT(watched, 0u);
    EXPECT_LT(watched, kCount);
    for (size_t i = 0; i < kCount; ++i) {
        CloseMappedImage(&images[i]);
        std::remove(paths[i].c_str());
    }
}

// The handler answers only for the images' own pages, and only while an image
// is open: any other bus error ends the program as it would without it.
TEST(MappedImageDeathTest, OtherBusErrorsStillEndTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct sigaction before;
    sigaction(SIGBUS, nullptr, &before);
    PeBuilder pe = MakePe();
    Resize(pe, 3 * 4096);
    std::string ours = WriteTempFile(pe, "marrowby_mapped_ours.bin");
    std::string other = WriteTempFile(pe, "marrowby_mapped_other.bin");
    MappedImage image;
    ASSERT_EQ(OpenMappedImage(ours.c_str(), &image), 1);
    EXPECT_DEATH(
        {
            int fd = open(other.c_str(), O_RDONLY);
            void* mapped = mmap(nullptr, 3 * 4096, PROT_READ, MAP_PRIVATE, fd, 0);
            std::filesystem::resize_file(other, 0);
            std::printf("%d\n", static_cast<const volatile uint8_t*>(mapped)[2 * 4096]);
        },
        "");
    CloseMappedImage(&image);
    struct sigaction after;
    sigaction(SIGBUS, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "the handler leaves with the last image";
    std::remove(ours.c_str());
    std::remove(other.c_str());
}
#endif

}  // namespace
