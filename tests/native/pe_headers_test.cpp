/*
 * Checks the header accessors against images built in memory, one boundary at a time. A test takes
 * a well-formed image from MakePe, changes one field or shortens the file, and compares the result
 * with an offset worked out from the struct layouts. Most cuts pass a smaller length over the same
 * buffer, so the bytes past the cut are still valid and only a length check can reject them.
 */
#include <gtest/gtest.h>

#include "image/pe_format.h"
#include "image/pe_headers.h"
#include "support/pe_builder.h"

namespace {

// Needs a non-null pointer into the current pe.bytes; the subtraction has no meaning for a null
// accessor result.
size_t OffsetOf(const PeBuilder& pe, const uint8_t* at) {
    return static_cast<size_t>(at - pe.bytes.data());
}

// The places the reads of IsPeImage and the header accessors depend on.
constexpr size_t kMagicAt = offsetof(pe::IMAGE_DOS_HEADER, e_magic);
constexpr size_t kLfanewAt = offsetof(pe::IMAGE_DOS_HEADER, e_lfanew);
constexpr size_t kSignatureSize = sizeof(pe::kNtSignature);
// From e_lfanew: the file header after "PE\0\0", the optional header after it.
constexpr size_t kFileHeaderAt = offsetof(pe::IMAGE_NT_HEADERS32, FileHeader);
constexpr size_t kOptionalHeaderAt = offsetof(pe::IMAGE_NT_HEADERS32, OptionalHeader);
constexpr size_t kFileHeaderSize = sizeof(pe::IMAGE_FILE_HEADER);
constexpr size_t kSectionHeaderSize = sizeof(pe::IMAGE_SECTION_HEADER);

struct SignatureCase {
    const char* name;
    uint8_t first, second;                        // bytes at 0 and 1
    uint8_t signature[sizeof(pe::kNtSignature)];  // bytes at e_lfanew
    int expected;
};

TEST(IsPeImage, AcceptsMzAndPeSignatureOnly) {
    const SignatureCase cases[] = {
        {"MZ and PE00", 'M', 'Z', {'P', 'E', 0, 0}, 1},
        {"ZM", 'Z', 'M', {'P', 'E', 0, 0}, 0},
        {"PE01", 'M', 'Z', {'P', 'E', 0, 1}, 0},
        {"pe lower case", 'M', 'Z', {'p', 'e', 0, 0}, 0},
    };
    // All three values are written into a fresh image each time, so a rejected case differs from
    // the accepted first one in a single place.
    for (const SignatureCase& c : cases) {
        PeBuilder pe = MakePe();
        Put8(pe, kMagicAt, c.first);
        Put8(pe, kMagicAt + 1, c.second);
        PutBytes(pe, pe.ntOffset, c.signature, kSignatureSize);
        EXPECT_EQ(IsPeImage(ImageOf(pe)), c.expected) << c.name;
    }
}

TEST(IsPeImage, NullAndEmptyImagesAreRejected) {
    EXPECT_EQ(IsPeImage(ImageBytes{}), 0);
    EXPECT_EQ(GetNtHeaders(ImageBytes{}), nullptr);
    EXPECT_EQ(GetFileHeader(ImageBytes{}), nullptr);
    EXPECT_EQ(GetOptionalHeader(ImageBytes{}), nullptr);
    // Here the pointer is good and the first byte is right; the length of 1 must stop the two-byte
    // read of e_magic.
    uint8_t one = 'M';
    EXPECT_EQ(IsPeImage(ImageBytes{&one, 1}), 0);
}

TEST(IsPeImage, EachOfItsThreeReadsMustLieInTheFile) {
    PeBuilder pe = MakePe(0x40);
    const size_t signatureEnd = 0x40 + kSignatureSize;
    Resize(pe, signatureEnd);  // signature ends exactly at the end of the file
    EXPECT_EQ(IsPeImage(ImageOf(pe)), 1);
    const size_t cut[] = {
        signatureEnd - 1,                         // signature cut by one byte
        kLfanewAt + sizeof(uint32_t) - 1,         // e_lfanew cut by one byte
        kMagicAt + sizeof(pe::kDosSignature) - 1  // "MZ" cut by one byte
    };
    // With e_lfanew at 0x3C the lengths are 67, 63 and 1, and each cuts one read while leaving
    // those before it whole.
    for (size_t length : cut)
        EXPECT_EQ(IsPeImage(ImageBytes{pe.bytes.data(), length}), 0) << length;
}

TEST(IsPeImage, LfanewPastTheEndOrWithTopBitSetIsRejected) {
    // The last two values catch an end computed in 32 bits: 0xFFFFFFFD + 4 wraps to 1, which would
    // seem to lie inside the file. 0x80000000 turns negative if it is read as signed.
    for (uint32_t lfanew : {0x1000u, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFDu}) {
        PeBuilder pe = MakePe();
        Put32(pe, kLfanewAt, lfanew);
        EXPECT_EQ(IsPeImage(ImageOf(pe)), 0) << lfanew;
    }
}

TEST(PeHeaders, UnalignedLfanewIsFollowedUnchanged) {
    PeBuilder pe = MakePe(0x41);
    // Stops the test before a null result could reach OffsetOf. The expected places are 0x41, 0x45
    // and 0x59, none of them rounded to an even address.
    ASSERT_EQ(IsPeImage(ImageOf(pe)), 1);
    EXPECT_EQ(OffsetOf(pe, GetNtHeaders(ImageOf(pe))), 0x41u);
    EXPECT_EQ(OffsetOf(pe, GetFileHeader(ImageOf(pe))), 0x41u + kFileHeaderAt);
    EXPECT_EQ(OffsetOf(pe, GetOptionalHeader(ImageOf(pe))), 0x41u + kOptionalHeaderAt);
}

TEST(PeHeaders, FileHeaderNeedsItsTwentyBytes) {
    PeBuilder pe = MakePe(0x40);
    const size_t fileHeaderEnd = 0x40 + kFileHeaderAt + kFileHeaderSize;
    Resize(pe, fileHeaderEnd);  // file header ends exactly at the end of the file
    EXPECT_NE(GetFileHeader(ImageOf(pe)), nullptr);
    EXPECT_EQ(GetFileHeader(ImageBytes{pe.bytes.data(), fileHeaderEnd - 1}), nullptr);
    // The same cut leaves the signature whole, so GetNtHeaders must not ask for the file header as
    // well.
    EXPECT_NE(GetNtHeaders(ImageBytes{pe.bytes.data(), fileHeaderEnd - 1}), nullptr);
}

TEST(PeHeaders, OptionalHeaderNeedsNinetySixBytesBeforeItsDirectory) {
    PeBuilder pe = MakePe(0x40);
    // 0x40 + 24 + 96 gives 0xB8: the data directories may be missing altogether, but not one byte
    // of the fields before them.
    const size_t fixedPartEnd = 0x40 + kOptionalHeaderAt + pe::kOptionalHeaderFixedPart;
    Resize(pe, fixedPartEnd);
    EXPECT_NE(GetOptionalHeader(ImageOf(pe)), nullptr);
    EXPECT_EQ(GetOptionalHeader(ImageBytes{pe.bytes.data(), fixedPartEnd - 1}), nullptr);
}

TEST(PeHeaders, FirstSectionMovesWithSizeOfOptionalHeader) {
    // The PE32 size, the PE32+ size, none, and less than the fixed part.
    for (uint16_t size :
         {uint16_t{sizeof(pe::IMAGE_OPTIONAL_HEADER32)},
          uint16_t{sizeof(pe::IMAGE_OPTIONAL_HEADER64)}, uint16_t{0}, uint16_t{16}}) {
        PeBuilder pe = MakePe();
        SetSizeOfOptionalHeader(pe, size);
        // The default image has its NT headers at 0x80, so a size of 224 puts the table at 0x178
        // and a size of 0 puts it at 0x98. The resize then leaves room for exactly one section
        // header there.
        const size_t sectionAt = 0x80 + kOptionalHeaderAt + size;
        Resize(pe, sectionAt + kSectionHeaderSize);
        EXPECT_EQ(OffsetOf(pe, GetFirstSection(ImageOf(pe), GetFileHeader(ImageOf(pe)))), sectionAt)
            << size;
    }
}

TEST(PeHeaders, FirstSectionOutsideTheFileIsNull) {
    PeBuilder pe = MakePe();
    // The table would start at 0x98 + 0xFFFF = 0x10097, far behind the bytes that MakePe builds.
    SetSizeOfOptionalHeader(pe, 0xFFFF);
    EXPECT_EQ(GetFirstSection(ImageOf(pe), GetFileHeader(ImageOf(pe))), nullptr);
}

}  // namespace
