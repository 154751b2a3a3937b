#include <gtest/gtest.h>

#include "image/pe_format.h"
#include "image/pe_headers.h"
#include "support/pe_builder.h"

namespace {

size_t OffsetOf(const PeBuilder& pe, const uint8_t* at) {
    return static_cast<size_t>(at - pe.bytes.data());
}

struct SignatureCase {
    const char* name;
    uint8_t first, second;  // bytes at 0 and 1
    uint8_t signature[4];   // bytes at e_lfanew
    int expected;
};

TEST(IsPeImage, AcceptsMzAndPeSignatureOnly) {
    const SignatureCase cases[] = {
        {"MZ and PE00", 'M', 'Z', {'P', 'E', 0, 0}, 1},
        {"ZM", 'Z', 'M', {'P', 'E', 0, 0}, 0},
        {"PE01", 'M', 'Z', {'P', 'E', 0, 1}, 0},
        {"pe lower case", 'M', 'Z', {'p', 'e', 0, 0}, 0},
    };
    for (const SignatureCase& c : cases) {
        PeBuilder pe = MakePe();
        Put8(pe, 0, c.first);
        Put8(pe, 1, c.second);
        PutBytes(pe, pe.ntOffset, c.signature, 4);
        EXPECT_EQ(IsPeImage(ImageOf(pe)), c.expected) << c.name;
    }
}

TEST(IsPeImage, NullAndEmptyImagesAreRejected) {
    EXPECT_EQ(IsPeImage(ImageBytes{}), 0);
    EXPECT_EQ(GetNtHeaders(ImageBytes{}), nullptr);
    EXPECT_EQ(GetFileHeader(ImageBytes{}), nullptr);
    EXPECT_EQ(GetOptionalHeader(ImageBytes{}), nullptr);
    uint8_t one = 'M';
    EXPECT_EQ(IsPeImage(ImageBytes{&one, 1}), 0);
}

TEST(IsPeImage, EachOfItsThreeReadsMustLieInTheFile) {
    PeBuilder pe = MakePe(0x40);
    Resize(pe, 0x44);  // signature ends exactly at the end of the file
    EXPECT_EQ(IsPeImage(ImageOf(pe)), 1);
    EXPECT_EQ(IsPeImage(ImageBytes{pe.bytes.data(), 0x43}), 0);  // signature cut by one byte
    EXPECT_EQ(IsPeImage(ImageBytes{pe.bytes.data(), 63}), 0);    // e_lfanew cut by one byte
    EXPECT_EQ(IsPeImage(ImageBytes{pe.bytes.data(), 1}), 0);     // "MZ" cut by one byte
}

TEST(IsPeImage, LfanewPastTheEndOrWithTopBitSetIsRejected) {
    for (uint32_t lfanew : {0x1000u, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFDu}) {
        PeBuilder pe = MakePe();
        Put32(pe, 60, lfanew);
        EXPECT_EQ(IsPeImage(ImageOf(pe)), 0) << lfanew;
    }
}

TEST(PeHeaders, UnalignedLfanewIsFollowedUnchanged) {
    PeBuilder pe = MakePe(0x41);
    ASSERT_EQ(IsPeImage(ImageOf(pe)), 1);
    EXPECT_EQ(OffsetOf(pe, GetNtHeaders(ImageOf(pe))), 0x41u);
    EXPECT_EQ(OffsetOf(pe, GetFileHeader(ImageOf(pe))), 0x45u);
    EXPECT_EQ(OffsetOf(pe, GetOptionalHeader(ImageOf(pe))), 0x59u);
}

TEST(PeHeaders, FileHeaderNeedsItsTwentyBytes) {
    PeBuilder pe = MakePe(0x40);
    Resize(pe, 0x40 + 24);  // file header ends exactly at the end of the file
    EXPECT_NE(GetFileHeader(ImageOf(pe)), nullptr);
    EXPECT_EQ(GetFileHeader(ImageBytes{pe.bytes.data(), 0x40 + 23}), nullptr);
    EXPECT_NE(GetNtHeaders(ImageBytes{pe.bytes.data(), 0x40 + 23}), nullptr);
}

TEST(PeHeaders, OptionalHeaderNeedsNinetySixBytesBeforeItsDirectory) {
    PeBuilder pe = MakePe(0x40);
    Resize(pe, 0x40 + 24 + 96);
    EXPECT_NE(GetOptionalHeader(ImageOf(pe)), nullptr);
    EXPECT_EQ(GetOptionalHeader(ImageBytes{pe.bytes.data(), 0x40 + 24 + 95}), nullptr);
}

TEST(PeHeaders, FirstSectionMovesWithSizeOfOptionalHeader) {
    for (uint16_t size :
         {uint16_t{sizeof(pe::IMAGE_OPTIONAL_HEADER32)},
          uint16_t{sizeof(pe::IMAGE_OPTIONAL_HEADER64)}, uint16_t{0}, uint16_t{16}}) {
        PeBuilder pe = MakePe();
        SetSizeOfOptionalHeader(pe, size);
        Resize(pe, 0x80 + 24 + size + 40);
        EXPECT_EQ(OffsetOf(pe, GetFirstSection(ImageOf(pe), GetFileHeader(ImageOf(pe)))),
                  0x80u + 24 + size)
            << size;
    }
}

TEST(PeHeaders, FirstSectionOutsideTheFileIsNull) {
    PeBuilder pe = MakePe();
    SetSizeOfOptionalHeader(pe, 0xFFFF);
    EXPECT_EQ(GetFirstSection(ImageOf(pe), GetFileHeader(ImageOf(pe))), nullptr);
}

}  // namespace
