#include "image/rva_translator.h"

#include <gtest/gtest.h>

#include <random>

#include "image/pe_headers.h"
#include "image/section_table.h"
#include "support/one_call_lookups.h"
#include "support/pe_builder.h"

namespace {

size_t OffsetOf(const PeBuilder& pe, const uint8_t* at) {
    return static_cast<size_t>(at - pe.bytes.data());
}

// The rule written out as a plain scan of the section table: the first header
// in table order whose [VirtualAddress, VirtualAddress + SizeOfRawData) holds
// the RVA, and its place only when it lies inside the file.
const uint8_t* FirstMatchScan(const ImageBytes& image, uint32_t rva) {
    SectionTable table = SectionTableOf(image);
    for (const SectionRange& range : ReadSectionRanges(image, table)) {
        if (rva >= range.virtualAddress && rva < range.virtualAddress + range.sizeOfRawData)
            return PlaceAtFileOffset(image, range.pointerToRawData + (rva - range.virtualAddress),
                                     0);
    }
    return nullptr;
}

// The index, and RvaToPointer built on it, must answer exactly as the
// first-match scan does, including for overlapping sections, empty ones, ends
// beyond 2^32 and places past the end of the file.
TEST(RvaTranslator, IndexAndRvaToPointerAgreeWithTheFirstMatchScanOnRandomTables) {
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        PeBuilder pe = MakePe();
        int sections = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < sections; ++i) {
            uint32_t va = (random() % 4) == 0 ? 0xFFFFF000u + (random() % 0x1000)
                                              : 0x1000u * (random() % 8) + (random() % 0x300);
            uint32_t raw = (random() % 5) == 0 ? 0 : random() % 0x2400;
            AddSection(pe, {"s", 0, va, raw, static_cast<uint32_t>(0x400 + random() % 0x3000)});
        }
        Resize(pe, 0x400 + random() % 0x3000);
        ImageBytes image = ImageOf(pe);
        const uint8_t* nt = GetNtHeaders(image);
        RvaTranslator translator = RvaIndexOf(image);
        for (uint32_t rva = 0; rva < 0xA000; rva += 7) {
            ASSERT_EQ(TranslateRva(translator, rva), FirstMatchScan(image, rva)) << rva;
            ASSERT_EQ(RvaToPointer(nt, image, rva), FirstMatchScan(image, rva)) << rva;
        }
        for (uint64_t high = 0xFFFFE000; high <= 0xFFFFFFFF; high += 5) {
            uint32_t rva = static_cast<uint32_t>(high);
            ASSERT_EQ(TranslateRva(translator, rva), FirstMatchScan(image, rva)) << rva;
            ASSERT_EQ(RvaToPointer(nt, image, rva), FirstMatchScan(image, rva)) << rva;
        }
    }
}

TEST(RvaTranslator, LaterSectionNeverShadowsAnEarlierOne) {
    PeBuilder pe = MakePe();
    AddSection(pe, {"small", 0, 0x1100, 0x100, 0x400});
    AddSection(pe, {"big", 0, 0x1000, 0x1000, 0x800});
    Resize(pe, 0x2000);
    RvaTranslator translator = RvaIndexOf(ImageOf(pe));
    EXPECT_EQ(TranslateRva(translator, 0x1100) - pe.bytes.data(), 0x400);
    EXPECT_EQ(TranslateRva(translator, 0x10FF) - pe.bytes.data(), 0x8FF);
    EXPECT_EQ(TranslateRva(translator, 0x1200) - pe.bytes.data(), 0xA00);
}

// Sections in linker order (ascending, gaps, one touching the next, an empty
// one) and the same table with one overlap added must both agree with the scan.
TEST(RvaTranslator, OrderedTablesAndAnOverlapAgreeWithTheScan) {
    for (bool overlap : {false, true}) {
        PeBuilder pe = MakePe();
        AddSection(pe, {"a", 0, 0x1000, 0x200, 0x400});
        AddSection(pe, {"b", 0, 0x1200, 0x100, 0x800});  // touches "a"
        AddSection(pe, {"c", 0, 0x3000, 0, 0x900});      // empty
        AddSection(pe, {"d", 0, 0x4000, 0x300, 0xA00});
        if (overlap) AddSection(pe, {"e", 0, 0x1100, 0x3000, 0xE00});
        Resize(pe, 0x4000);
        ImageBytes image = ImageOf(pe);
        RvaTranslator translator = RvaIndexOf(image);
        for (uint32_t rva = 0; rva < 0x5000; ++rva)
            ASSERT_EQ(TranslateRva(translator, rva), FirstMatchScan(image, rva))
                << overlap << " " << rva;
    }
}

TEST(RvaTranslator, EmptyImageTranslatesNothing) {
    RvaTranslator translator = RvaIndexOf(ImageBytes{});
    EXPECT_EQ(TranslateRva(translator, 0), nullptr);
    EXPECT_EQ(TranslateRva(translator, 0x1000), nullptr);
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

}  // namespace
