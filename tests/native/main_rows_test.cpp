/*
 * Checks how hex text is padded and how a PE image's header fields turn into the rows' texts. The
 * header tests build an image in memory, edit its headers in place, wrap the bytes through ImageOf
 * and MakePeImage, and compare the lists from FileHeaderTexts and OptionalHeaderTexts with literal
 * strings. Texts are matched to the field tables by index, so the order of both is under test
 * along with the values. The last test shortens the image length to find where each header stops
 * being shown.
 */
#include <gtest/gtest.h>

#include "views/main_rows.h"
#include "views/hex_text.h"
#include "support/pe_builder.h"
#include "support/row_lists.h"

namespace {

// The place in an array of these is the row index: entry i is held against entry i of the field
// table and text i of the list.
struct Expected {
    int controlId;
    const char16_t* text;
};

TEST(HexText, PadsToTheMinimumAndNeverCuts) {
    EXPECT_EQ(Hex8(0), u"00000000");
    EXPECT_EQ(Hex4(0), u"0000");
    EXPECT_EQ(Hex4(0x14C), u"014C");
    // Five digits are needed, one more than the minimum of four, so nothing is padded and the
    // leading A must stay.
    EXPECT_EQ(Hex4(0xABCDE), u"ABCDE");
    EXPECT_EQ(Hex4(0xFFFFFFFF), u"FFFFFFFF");
    EXPECT_EQ(Hex8(0xDEADBEEF), u"DEADBEEF");
    EXPECT_EQ(HexText(0x2, 8), u"00000002");
}

// Filling a text that already holds another (a row filled anew) gives the
// same text as making it afresh, whatever the lengths before and after.
TEST(HexText, AssignedIntoAnyEarlierTextGivesTheSameText) {
    // The values sit on both sides of a change in length: 0xF and 0x10 go from one digit to two,
    // 0xFFFF and 0x10000 from four to five.
    const uint32_t values[] = {0,       1,       0xF,        0x10,       0x14C,     0xFFFF,
                               0x10000, 0xABCDE, 0x7FFFFFFF, 0xDEADBEEF, 0xFFFFFFFF};
    // Empty, shorter, equally long and longer texts, so a leftover tail or a missed growth would
    // show.
    const char16_t* earlier[] = {u"", u"x", u"0000", u"ZZZZZZZZ", u"a much longer text than any"};
    for (uint32_t value : values) {
        for (int digits : {1, 4, 8}) {
            for (const char16_t* before : earlier) {
                std::u16string text = before;
                AssignHexText(text, value, digits);
                EXPECT_EQ(text, HexText(value, digits)) << value << " " << digits;
                // The call above left hex digits in the text, so the earlier content is put back
                // before the prefixed form is tried.
                text = before;
                AssignPrefixedHex8(text, u"Ord:", value);
                EXPECT_EQ(text, PrefixedHex8(u"Ord:", value)) << value;
            }
        }
    }
    // The loop only compares two ways of making a text with each other; these literals pin down
    // the digits themselves.
    EXPECT_EQ(HexText(0xABCDE, 1), u"ABCDE");
    EXPECT_EQ(HexText(0x14C, 1), u"14C");
}

// Every field at a distinct value, so that a field read at the wrong offset,
// with the wrong width or the wrong padding shows.
TEST(HeaderSummary, EighteenTextsInWritingOrderWithTheirFormats) {
    PeBuilder pe = MakePe();
    EditFileHeader(pe, [](pe::IMAGE_FILE_HEADER& h) {
        h.Machine = kMachineI386;
        h.NumberOfSections = 0x0003;
        h.TimeDateStamp = 0x5F3A2B1C;
        h.PointerToSymbolTable = 0x00001234;
        h.NumberOfSymbols = 0x00000056;
        h.SizeOfOptionalHeader = 0x00E0;
        h.Characteristics = 0x2102;
    });
    EditOptionalHeader(pe, [](pe::IMAGE_OPTIONAL_HEADER32& h) {
        h.AddressOfEntryPoint = 0x00011AA0;
        h.BaseOfCode = 0x00001000;
        h.BaseOfData = 0x00020000;
        h.ImageBase = 0x10000000;
        // One more than BaseOfCode's 0x1000, so that mixing up the two fields shows.
        h.SectionAlignment = 0x00001001;
        h.FileAlignment = 0x00000201;
        h.SizeOfImage = 0x00030000;
        h.SizeOfHeaders = 0x00000400;
        h.CheckSum = 0x0001F00D;
        h.Subsystem = 0x0002;
        h.DllCharacteristics = 0x0140;
    });

    std::vector<std::u16string> fileTexts = FileHeaderTexts(MakePeImage(ImageOf(pe)));
    std::vector<std::u16string> optionalTexts = OptionalHeaderTexts(MakePeImage(ImageOf(pe)));
    // The sizes must hold before the loops below index into the lists.
    ASSERT_EQ(fileTexts.size(), 7u);
    ASSERT_EQ(optionalTexts.size(), 11u);
    const Expected file[] = {{134, u"014C"},     {135, u"0003"},     {136, u"5F3A2B1C"},
                             {137, u"00001234"}, {138, u"00000056"}, {139, u"00E0"},
                             {140, u"2102"}};
    // Row order is not structure order: ImageBase comes second and the two alignments follow
    // SizeOfHeaders. Subsystem is a 16-bit field padded to eight digits, while the 32-bit CheckSum
    // 0x0001F00D is padded only to four and gives 1F00D.
    const Expected optional[] = {{1062, u"00011AA0"}, {1063, u"10000000"}, {1064, u"00001000"},
                                 {1065, u"00020000"}, {1066, u"00030000"}, {1067, u"00000400"},
                                 {1068, u"00001001"}, {1069, u"00000201"}, {1070, u"00000002"},
                                 {1071, u"1F00D"},    {1072, u"0140"}};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(kFileHeaderFields[i].controlId, file[i].controlId);
        EXPECT_EQ(fileTexts[i], file[i].text) << kFileHeaderFields[i].jsonName;
    }
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(kOptionalHeaderFields[i].controlId, optional[i].controlId);
        EXPECT_EQ(optionalTexts[i], optional[i].text) << kOptionalHeaderFields[i].jsonName;
    }
}

TEST(HeaderSummary, CheckSumPadsToFourAndSubsystemToEight) {
    PeBuilder pe = MakePe();
    // No field is edited first, so this relies on MakePe leaving CheckSum, Subsystem and
    // TimeDateStamp at zero.
    std::vector<std::u16string> zero = OptionalHeaderTexts(MakePeImage(ImageOf(pe)));
    ASSERT_EQ(zero.size(), 11u);
    EXPECT_EQ(zero[9], u"0000");                                              // CheckSum 0
    EXPECT_EQ(zero[8], u"00000000");                                          // Subsystem 0
    EXPECT_EQ(FileHeaderTexts(MakePeImage(ImageOf(pe))).at(2), u"00000000");  // TimeDateStamp 0
    EditOptionalHeader(pe, [](pe::IMAGE_OPTIONAL_HEADER32& h) { h.CheckSum = 0xFEDCBA98; });
    EXPECT_EQ(OptionalHeaderTexts(MakePeImage(ImageOf(pe))).at(9), u"FEDCBA98");
}

TEST(HeaderSummary, Pe32PlusShowsWhatLiesAtPe32Offsets) {
    PeBuilder pe = MakePe();
    SetMagic(pe, pe::kPe32PlusMagic);
    // The 64-bit ImageBase lies where PE32 keeps BaseOfData and ImageBase.
    EditOptionalHeader64(pe,
                         [](pe::IMAGE_OPTIONAL_HEADER64& h) { h.ImageBase = 0x00000001'40000000; });
    // Stored little-endian, 0x0000000140000000 has its low half 40000000 at BaseOfData's offset
    // and its high half 00000001 at ImageBase's, hence the values in rows 3 and 1.
    std::vector<std::u16string> optional = OptionalHeaderTexts(MakePeImage(ImageOf(pe)));
    ASSERT_EQ(optional.size(), 11u);
    EXPECT_EQ(optional[1], u"00000001");  // "进程首选基址"
    EXPECT_EQ(optional[3], u"40000000");  // "数据段起始RVA"
}

TEST(HeaderSummary, HeadersCutByTheEndOfTheFileGiveNoTexts) {
    PeBuilder pe = MakePe(0x40);
    // Only the length in this record is changed below; the builder's bytes stay whole.
    ImageBytes image = ImageOf(pe);
    // The optional header's fixed part ends at the end.
    image.length = OptionalHeaderOffset(pe) + pe::kOptionalHeaderFixedPart;
    const WindowBlock& fileHeader = kMainWindowDescription.blocks[0];
    const WindowBlock& optionalHeader = kMainWindowDescription.blocks[1];
    EXPECT_TRUE(fileHeader.shown(MakePeImage(image)));
    EXPECT_TRUE(optionalHeader.shown(MakePeImage(image)));
    EXPECT_EQ(OptionalHeaderTexts(MakePeImage(image)).size(), 11u);
    // One byte short drops all eleven optional texts, not just the last, while the file header
    // before them keeps its seven.
    image.length -= 1;
    EXPECT_TRUE(fileHeader.shown(MakePeImage(image)));
    EXPECT_FALSE(optionalHeader.shown(MakePeImage(image)));
    EXPECT_EQ(FileHeaderTexts(MakePeImage(image)).size(), 7u);
    EXPECT_TRUE(OptionalHeaderTexts(MakePeImage(image)).empty());
    image.length = FileHeaderOffset(pe) + sizeof(pe::IMAGE_FILE_HEADER) - 1;
    EXPECT_FALSE(fileHeader.shown(MakePeImage(image)));
    EXPECT_TRUE(FileHeaderTexts(MakePeImage(image)).empty());
    EXPECT_FALSE(fileHeader.shown(MakePeImage(ImageBytes{})));
}

}  // namespace
