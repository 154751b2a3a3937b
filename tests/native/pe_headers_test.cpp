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
    EXPECT_EQ(GetDirectoryData(ImageBytes{}, 0), nullptr);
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
    for (uint16_t size : {224, 240, 0, 16}) {
        PeBuilder pe = MakePe();
        SetSizeOfOptionalHeader(pe, size);
        Resize(pe, 0x80 + 24 + size + 40);
        EXPECT_EQ(OffsetOf(pe, GetFirstSection(ImageOf(pe))), 0x80u + 24 + size) << size;
    }
}

TEST(PeHeaders, FirstSectionOutsideTheFileIsNull) {
    PeBuilder pe = MakePe();
    SetSizeOfOptionalHeader(pe, 0xFFFF);
    EXPECT_EQ(GetFirstSection(ImageOf(pe)), nullptr);
    EXPECT_EQ(CountUsableSections(ImageOf(pe)), 0u);
}

TEST(SectionTable, StopsBeforeTheFirstHeaderNotWhollyInTheFile) {
    PeBuilder pe = MakePe();
    AddSection(pe, {"a", 0, 0x1000, 0x200, 0x400});
    AddSection(pe, {"b", 0, 0x2000, 0x200, 0x600});
    uint64_t second = SectionTableOffset(pe) + 40;
    SetNumberOfSections(pe, 5);
    Resize(pe, second + 40);  // the second header ends exactly at the end
    EXPECT_EQ(CountUsableSections(ImageOf(pe)), 2u);
    Resize(pe, second + 39);
    EXPECT_EQ(CountUsableSections(ImageOf(pe)), 1u);
}

TEST(RvaToPointer, FirstSectionInTableOrderHoldsTheRva) {
    PeBuilder pe = MakePe();
    AddSection(pe, {"a", 0, 0x1000, 0x100, 0x400});
    AddSection(pe, {"b", 0, 0x1080, 0x100, 0x600});  // overlaps the end of "a"
    Resize(pe, 0x800);
    ImageBytes image = ImageOf(pe);
    const uint8_t* nt = GetNtHeaders(image);
    EXPECT_EQ(OffsetOf(pe, RvaToPointer(nt, image, 0x1000)), 0x400u);
    EXPECT_EQ(OffsetOf(pe, RvaToPointer(nt, image, 0x10FF)), 0x4FFu);  // still "a"
    EXPECT_EQ(OffsetOf(pe, RvaToPointer(nt, image, 0x1100)), 0x680u);  // "b" past "a"
    EXPECT_EQ(RvaToPointer(nt, image, 0x0FFF), nullptr);               // only the headers
    EXPECT_EQ(RvaToPointer(nt, image, 0x1180), nullptr);               // past raw data
    EXPECT_EQ(RvaToPointer(nullptr, image, 0x1000), nullptr);
}

TEST(RvaToPointer, PlaceMustLieInsideTheFile) {
    PeBuilder pe = MakePe();
    AddSection(pe, {"a", 0, 0x1000, 0x200, 0x400});
    Resize(pe, 0x500);  // raw data claims 0x400..0x600, the file ends at 0x500
    ImageBytes image = ImageOf(pe);
    const uint8_t* nt = GetNtHeaders(image);
    EXPECT_EQ(OffsetOf(pe, RvaToPointer(nt, image, 0x10FF)), 0x4FFu);  // last byte of the file
    EXPECT_EQ(RvaToPointer(nt, image, 0x1100), nullptr);
}

TEST(RvaToPointer, SectionEndsComputedWithoutOverflow) {
    PeBuilder pe = MakePe();
    AddSection(pe, {"a", 0, 0xFFFFF000, 0x2000, 0x400});
    Resize(pe, 0x2400);
    ImageBytes image = ImageOf(pe);
    const uint8_t* nt = GetNtHeaders(image);
    EXPECT_EQ(OffsetOf(pe, RvaToPointer(nt, image, 0xFFFFFFFF)), 0x13FFu);
    EXPECT_EQ(RvaToPointer(nt, image, 0x10), nullptr);  // no wrap to low RVAs
}

TEST(RvaToPointer, FileOffsetBeyondFourGigabytesIsNotInside) {
    PeBuilder pe = MakePe();
    AddSection(pe, {"a", 0, 0x1000, 0xFFFFFFFF, 0xFFFFF000});
    ImageBytes image = ImageOf(pe);
    EXPECT_EQ(RvaToPointer(GetNtHeaders(image), image, 0x2000), nullptr);
}

TEST(GetDirectoryData, UsesVirtualAddressAloneAndFixedPlaces) {
    PeBuilder pe = MakePe();
    AddDataSection(pe, 0x1000, 0x400, 0x1000);
    Put32(pe, OptionalHeaderOffset(pe) + 92, 0);  // NumberOfRvaAndSizes 0
    SetDirectory(pe, 0, 0x1010, 0);               // Size 0 still leads to the table
    SetDirectory(pe, 1, 0, 0x100);                // VirtualAddress 0 is missing
    SetDirectory(pe, 2, 0x9000, 0x10);            // in no section
    ImageBytes image = ImageOf(pe);
    EXPECT_EQ(OffsetOf(pe, GetExportDirectory(image)), 0x410u);
    EXPECT_EQ(GetImportDescriptors(image), nullptr);
    EXPECT_EQ(GetDirectoryData(image, 2), nullptr);
}

TEST(GetDirectoryData, Pe32PlusIsReadAtPe32Offsets) {
    PeBuilder pe = MakePe();
    Put16(pe, OptionalHeaderOffset(pe), 0x20B);
    AddDataSection(pe, 0x1000, 0x400, 0x1000);
    Put32(pe, OptionalHeaderOffset(pe) + 96, 0x1020);   // entry 0 at PE32 place
    Put32(pe, OptionalHeaderOffset(pe) + 104, 0x1040);  // entry 1
    ImageBytes image = ImageOf(pe);
    EXPECT_EQ(OffsetOf(pe, GetExportDirectory(image)), 0x420u);
    EXPECT_EQ(OffsetOf(pe, GetImportDescriptors(image)), 0x440u);
}

TEST(GetDirectoryData, EntryFieldMustLieWhollyInTheFile) {
    // SizeOfOptionalHeader 0 puts the one section header over the optional
    // header: VirtualAddress 0, SizeOfRawData 0x10000, PointerToRawData 0, so
    // every RVA is its own file offset and the headers need nothing beyond.
    PeBuilder pe = MakePe(0x40);
    SetSizeOfOptionalHeader(pe, 0);
    SetNumberOfSections(pe, 1);
    Put32(pe, OptionalHeaderOffset(pe) + 12, 0);
    Put32(pe, OptionalHeaderOffset(pe) + 16, 0x10000);
    Put32(pe, OptionalHeaderOffset(pe) + 20, 0);
    uint64_t entry1 = DirectoryEntryOffset(pe, 1);
    Put32(pe, entry1, 0x10);
    Resize(pe, entry1 + 4);  // entry 1's VirtualAddress ends at the end of the file
    EXPECT_EQ(OffsetOf(pe, GetImportDescriptors(ImageOf(pe))), 0x10u);
    EXPECT_EQ(GetDirectoryData(ImageBytes{pe.bytes.data(), entry1 + 3}, 1), nullptr);
}

}  // namespace
