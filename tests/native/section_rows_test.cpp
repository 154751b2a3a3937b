/*
 * Checks the rows of the section table as text: which header field each column shows, how names
 * and numbers are written, and which headers get a row at all. Each test builds an image with
 * PeBuilder, turns it into a PeImage and compares the strings from BuildSectionRows. Column 0 is
 * the name and the other five are header fields in hex. The builder hands out file offsets, which
 * the tests use to overwrite header bytes or to cut the file at an exact place.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "views/ansi_text.h"
#include "views/hex_text.h"
#include "views/section_rows.h"
#include "support/pe_builder.h"
#include "support/row_lists.h"

namespace {

using Texts = std::array<std::u16string, kSectionColumnCount>;

// Puts each text in brackets, as in "[.text][2222220C]", so that an empty column still shows in a
// failure message.
std::string Describe(const Texts& texts) {
    std::string out;
    for (const std::u16string& text : texts) {
        out += '[';
        out += Utf8Of(text);
        out += ']';
    }
    return out;
}

// Every field of the header at its own value, the unshown ones included, so
// that a column read from the wrong offset shows.
TEST(SectionRows, ColumnsShowOffsets12_8_20_16_36InThatOrder) {
    PeBuilder pe = MakePe();
    uint64_t at = AddSection(pe, {".text", 0, 0, 0, 0, 0});
    // The low byte of each value is the offset it is written to: 0x14 is 20 and 0x24 is 36. A
    // wrong column therefore names the field it was read from. Offsets 24, 28 and 32 have no
    // column and must not turn up.
    const uint32_t values[] = {0x11111108, 0x2222220C, 0x33333310, 0x44444414,
                               0x55555518, 0x6666661C, 0x77770020, 0x88880024};
    using SH = pe::IMAGE_SECTION_HEADER;
    for (int i = 0; i < 8; ++i) Put32(pe, at + offsetof(SH, Misc) + 4 * i, values[i]);

    std::vector<SectionRow> rows = BuildSectionRows(MakePeImage(ImageOf(pe)));
    ASSERT_EQ(rows.size(), 1u);
    Texts expected = {u".text", u"2222220C", u"11111108", u"44444414", u"33333310", u"88880024"};
    EXPECT_EQ(rows[0].texts, expected) << Describe(rows[0].texts);
}

TEST(SectionRows, NumbersAlwaysShowEightUpperCaseDigits) {
    const uint32_t values[] = {0, 1, 0xABCDEF, 0xFFFFFFFF};
    for (uint32_t value : values) {
        PeBuilder pe = MakePe();
        AddSection(pe, {"x", value, value, value, value, value});
        std::vector<SectionRow> rows = BuildSectionRows(MakePeImage(ImageOf(pe)));
        ASSERT_EQ(rows.size(), 1u);
        // Starts at 1 because column 0 is the name. All five numeric fields hold the same value,
        // so one expected text serves every column.
        for (size_t column = 1; column < kSectionColumnCount; ++column)
            EXPECT_EQ(rows[0].texts[column], Hex8(value)) << column;
        // The loop compares only with Hex8; this pins the width itself, so that 1 has to appear as
        // 00000001.
        EXPECT_EQ(rows[0].texts[1].size(), 8u);
    }
}

// The name is an array of raw bytes because a C string could not carry the bytes behind a zero.
struct NameCase {
    const char* label;
    std::array<uint8_t, 8> name;
    const char16_t* expected;
};

// The Misc field right after the name holds "IJKL": a name without a zero byte
// must not run into it.
TEST(SectionRows, NameIsItsBytesUpToTheFirstZeroOrAllEight) {
    const NameCase cases[] = {
        {"short name", {'.', 't', 'e', 'x', 't', 0, 0, 0}, u".text"},
        {"eight bytes, no zero", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, u"ABCDEFGH"},
        {"bytes after the first zero", {'a', 'b', 0, 'c', 'd', 'e', 'f', 'g'}, u"ab"},
        {"first byte zero", {0, 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, u""},
        {"all zero", {0, 0, 0, 0, 0, 0, 0, 0}, u""},
        {"string-table reference", {'/', '4', '2', 0, 0, 0, 0, 0}, u"/42"},
    };
    for (const NameCase& c : cases) {
        PeBuilder pe = MakePe();
        // 0x4C4B4A49 is stored low byte first as 49 4A 4B 4C, the letters "IJKL". The check of
        // column 2 below confirms that they were still there when the name was read.
        uint64_t at = AddSection(pe, {"", 0x4C4B4A49, 0, 0, 0, 0});
        PutBytes(pe, at, c.name.data(), c.name.size());
        std::vector<SectionRow> rows = BuildSectionRows(MakePeImage(ImageOf(pe)));
        ASSERT_EQ(rows.size(), 1u) << c.label;
        EXPECT_EQ(rows[0].texts[0], c.expected) << c.label << ": " << Utf8Of(rows[0].texts[0]);
        EXPECT_EQ(rows[0].texts[2], u"4C4B4A49") << c.label;
    }
}

#ifndef _WIN32
// Under a double-byte code page a lead byte and its trail byte are one
// character: "中文" is D6 D0 CE C4 in GBK.
TEST(SectionRows, DoubleByteNameBytesBecomeOneCharacterEach) {
    ASSERT_TRUE(SetAnsiCharset("GBK"));
    PeBuilder pe = MakePe();
    uint64_t first = AddSection(pe, {});
    const uint8_t mixed[] = {0xD6, 0xD0, 0xCE, 0xC4, 'x', 0};
    PutBytes(pe, first, mixed, sizeof mixed);
    uint64_t second = AddSection(pe, {});
    // Four characters of two bytes fill the field with no zero byte, so the name has to end at the
    // eighth byte and not inside or after a pair.
    const uint8_t four[] = {0xD6, 0xD0, 0xCE, 0xC4, 0xD6, 0xD0, 0xCE, 0xC4};
    PutBytes(pe, second, four, sizeof four);
    std::vector<SectionRow> rows = BuildSectionRows(MakePeImage(ImageOf(pe)));
    // Reset before the checks, because a failing ASSERT_EQ leaves the test at once and would skip
    // a reset placed after it, leaving GBK set for later tests.
    SetAnsiCharset(nullptr);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].texts[0], u"中文x");
    EXPECT_EQ(rows[1].texts[0], u"中文中文");
}
#endif

// A decoy header where a PE32 optional header would end the table's start.
TEST(SectionRows, TableStartsAfterSizeOfOptionalHeaderBytes) {
    constexpr uint16_t kPe32Size = sizeof(pe::IMAGE_OPTIONAL_HEADER32);
    const uint16_t sizes[] = {0, pe::kOptionalHeaderFixedPart, kPe32Size,
                              sizeof(pe::IMAGE_OPTIONAL_HEADER64), 0x200};
    for (uint16_t size : sizes) {
        PeBuilder pe = MakePe();
        // The decoy sits 224 bytes into the optional header, where a reader that assumed the PE32
        // size would look. With a size of 224 the real header belongs there, so no decoy is
        // written. With 240 the table starts 16 bytes further on and leaves the decoy intact.
        if (size != kPe32Size) PutText(pe, OptionalHeaderOffset(pe) + kPe32Size, "decoy");
        // Has to come before AddSection, which must place the new header behind the size set here.
        SetSizeOfOptionalHeader(pe, size);
        AddSection(pe, {".rdata", 0, 0x3000, 0, 0, 0});
        std::vector<SectionRow> rows = BuildSectionRows(MakePeImage(ImageOf(pe)));
        ASSERT_EQ(rows.size(), 1u) << size;
        EXPECT_EQ(rows[0].texts[0], u".rdata") << size;
        EXPECT_EQ(rows[0].texts[1], u"00003000") << size;
    }
}

TEST(SectionRows, RowsFollowTableOrderUnsorted) {
    // Neither the names nor the addresses are in ascending order, so sorting by either would
    // change the rows.
    PeBuilder pe = MakePe();
    AddSection(pe, {"c", 0, 0x3000, 0, 0, 0});
    AddSection(pe, {"a", 0, 0x1000, 0, 0, 0});
    AddSection(pe, {"b", 0, 0x2000, 0, 0, 0});
    std::vector<SectionRow> rows = BuildSectionRows(MakePeImage(ImageOf(pe)));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].texts[0], u"c");
    EXPECT_EQ(rows[1].texts[0], u"a");
    EXPECT_EQ(rows[2].texts[0], u"b");
}

TEST(SectionRows, NoRowsWithoutSectionsOrWithoutAFileHeader) {
    PeBuilder pe = MakePe();
    EXPECT_TRUE(BuildSectionRows(MakePeImage(ImageOf(pe))).empty());

    AddSection(pe, {".text", 0, 0x1000, 0, 0, 0});
    // Shows that this image does give a row, so the empty results below come from the changes made
    // to it.
    ASSERT_EQ(BuildSectionRows(MakePeImage(ImageOf(pe))).size(), 1u);
    ImageBytes image = ImageOf(pe);
    image.length = FileHeaderOffset(pe) + sizeof(pe::IMAGE_FILE_HEADER) - 1;  // one byte short
    EXPECT_TRUE(BuildSectionRows(MakePeImage(image)).empty());
    EXPECT_TRUE(BuildSectionRows(MakePeImage(ImageBytes{})).empty());
    // "ZM": not a PE image
    Put16(pe, offsetof(pe::IMAGE_DOS_HEADER, e_magic),
          static_cast<uint16_t>(pe::kDosSignature << 8 | pe::kDosSignature >> 8));
    // The swap turns 0x5A4D into 0x4D5A once the cast drops the upper bits, and that is stored as
    // the bytes 5A 4D.
    EXPECT_TRUE(BuildSectionRows(MakePeImage(ImageOf(pe))).empty());
}

TEST(SectionRows, HeaderEndingAtTheEndOfTheFileIsListedOneByteShortIsNot) {
    PeBuilder pe = MakePe();
    AddSection(pe, {"one", 0, 0x1000, 0, 0, 0});
    AddSection(pe, {"two", 0, 0x2000, 0, 0, 0});
    uint64_t third = AddSection(pe, {"three", 0, 0x3000, 0, 0, 0x40000040});
    ImageBytes image = ImageOf(pe);
    // A section header is 40 bytes long. Its last four, at 36 to 39, are the characteristics,
    // which is why column 5 is checked for the row that only just fits.
    image.length = third + 40;
    std::vector<SectionRow> whole = BuildSectionRows(MakePeImage(image));
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[2].texts[0], u"three");
    EXPECT_EQ(whole[2].texts[5], u"40000040");

    // The declared count is still three; only the missing last byte removes the row, and the two
    // before it stay.
    image.length = third + 39;
    std::vector<SectionRow> cut = BuildSectionRows(MakePeImage(image));
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].texts[0], u"two");
}

TEST(SectionRows, CountFromTheFileStopsAtTheEndOfTheFile) {
    PeBuilder pe = MakePe();
    AddSection(pe, {"one", 0, 0x1000, 0, 0, 0});
    AddSection(pe, {"two", 0, 0x2000, 0, 0, 0});
    // Set after the sections are added, since adding them changes the count too. The file declares
    // 65535 headers but holds two, and the rows must end there without an error.
    SetNumberOfSections(pe, 0xFFFF);
    std::vector<SectionRow> rows = BuildSectionRows(MakePeImage(ImageOf(pe)));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].texts[1], u"00002000");
}

}  // namespace
