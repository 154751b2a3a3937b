#include <gtest/gtest.h>

#include "image/section_table.h"
#include "support/pe_builder.h"

namespace {

TEST(SectionTable, IsEmptyWhenTheFirstHeaderLiesOutsideTheFile) {
    PeBuilder pe = MakePe();
    SetSizeOfOptionalHeader(pe, 0xFFFF);
    SetNumberOfSections(pe, 1);
    EXPECT_EQ(GetSectionTable(ImageOf(pe)).count, 0u);
}

TEST(SectionTable, StopsBeforeTheFirstHeaderNotWhollyInTheFile) {
    PeBuilder pe = MakePe();
    AddSection(pe, {"a", 0, 0x1000, 0x200, 0x400});
    AddSection(pe, {"b", 0, 0x2000, 0x200, 0x600});
    uint64_t second = SectionTableOffset(pe) + 40;
    SetNumberOfSections(pe, 5);
    Resize(pe, second + 40);  // the second header ends exactly at the end
    EXPECT_EQ(GetSectionTable(ImageOf(pe)).count, 2u);
    Resize(pe, second + 39);
    EXPECT_EQ(GetSectionTable(ImageOf(pe)).count, 1u);
}

TEST(SectionTable, NumberOfSectionsBoundsTheTableWhenTheFileHoldsMore) {
    PeBuilder pe = MakePe();
    AddSection(pe, {"a", 0, 0x1000, 0x200, 0x400});
    AddSection(pe, {"b", 0, 0x2000, 0x200, 0x600});
    SetNumberOfSections(pe, 1);
    SectionTable table = GetSectionTable(ImageOf(pe));
    EXPECT_EQ(table.count, 1u);
    EXPECT_EQ(table.first, pe.bytes.data() + SectionTableOffset(pe));
    EXPECT_EQ(ReadSectionRange(ImageOf(pe), table, 0).virtualAddress, 0x1000u);
}

}  // namespace
