#include <gtest/gtest.h>

#include "image/section_table.h"
#include "support/one_call_lookups.h"
#include "support/pe_builder.h"

namespace {

TEST(SectionTable, IsEmptyWhenTheFirstHeaderLiesOutsideTheFile) {
    PeBuilder pe = MakePe();
    SetSizeOfOptionalHeader(pe, 0xFFFF);
    SetNumberOfSections(pe, 1);
    EXPECT_EQ(SectionTableOf(ImageOf(pe)).count, 0u);
}

// NumberOfSections and the end of the file both bound the table, whichever
// leaves fewer headers; a header cut by the end of the file is not used.
TEST(SectionTable, HoldsTheDeclaredHeadersThatLieWhollyInTheFile) {
    PeBuilder pe = MakePe();
    AddSection(pe, {"a", 0, 0x1000, 0x200, 0x400});
    AddSection(pe, {"b", 0, 0x2000, 0x200, 0x600});
    // the second header's end
    const uint64_t end = SectionTableOffset(pe) + 2 * sizeof(pe::IMAGE_SECTION_HEADER);
    const struct {
        uint16_t declared;
        uint64_t length;
        uint32_t count;
    } cases[] = {
        {5, end, 2},                   // the second header ends exactly at the end of the file
        {5, end - 1, 1},               // one byte of it is missing
        {2, end, 2},     {1, end, 1},  // the file holds more than is declared
        {0, end, 0},
    };
    for (const auto& c : cases) {
        SetNumberOfSections(pe, c.declared);
        SectionTable table = SectionTableOf(ImageBytes{pe.bytes.data(), c.length});
        EXPECT_EQ(table.count, c.count) << c.declared << " declared, length " << c.length;
        EXPECT_EQ(table.first, pe.bytes.data() + SectionTableOffset(pe));
    }
    SetNumberOfSections(pe, 2);
    SectionTable table = SectionTableOf(ImageOf(pe));
    EXPECT_EQ(ReadSectionRanges(ImageOf(pe), table).at(1).virtualAddress, 0x2000u);
    EXPECT_EQ(ReadSectionRanges(ImageOf(pe), table).at(1).pointerToRawData, 0x600u);
}

}  // namespace
