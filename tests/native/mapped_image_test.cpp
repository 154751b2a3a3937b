#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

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
// A file truncated or rewritten by another process after it was loaded
// changes nothing that the program reads.
TEST(MappedImage, LaterChangesToTheFileDoNotReachTheImage) {
    PeBuilder pe = MakePe();
    std::string path = WriteTempFile(pe, "marrowby_mapped_changed.bin");
    MappedImage image;
    ASSERT_EQ(OpenMappedImage(path.c_str(), &image), 1);
    std::filesystem::resize_file(path, 0);
    { std::ofstream(path, std::ios::binary) << "XXXX"; }
    EXPECT_EQ(image.length, pe.bytes.size());
    EXPECT_EQ(std::memcmp(image.pBase, pe.bytes.data(), pe.bytes.size()), 0);
    CloseMappedImage(&image);
    std::remove(path.c_str());
}
#endif

}  // namespace
