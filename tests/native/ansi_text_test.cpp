#include <gtest/gtest.h>

#include "views/ansi_text.h"

namespace {

std::u16string Ascii(size_t count, char16_t c = u'a') {
    return std::u16string(count, c);
}

TEST(FitNameToField, WholeUpToFieldMinusOneUnitsElseCutWithEllipsis) {
    EXPECT_EQ(FitNameToField(Ascii(15), 16), Ascii(15));
    EXPECT_EQ(FitNameToField(Ascii(16), 16), Ascii(14) + u"\u2026");
    EXPECT_EQ(FitNameToField(Ascii(99), 100), Ascii(99));
    EXPECT_EQ(FitNameToField(Ascii(100), 100).size(), 99u);
    EXPECT_EQ(FitNameToField(u"", 9), u"");
}

TEST(FitNameToField, NeverSplitsASurrogatePair) {
    std::u16string text = Ascii(13) + u"\U0001F600" + Ascii(5);  // pair at units 13-14
    std::u16string shown = FitNameToField(text, 16);
    EXPECT_EQ(shown, Ascii(13) + u"\u2026");
}

TEST(NameText, ReadsToZeroOrEndOfFileAndDashOutside) {
    const uint8_t bytes[] = {'a', 'b', 0, 'c', 'd'};
    ImageBytes image{bytes, sizeof bytes};
    EXPECT_EQ(NameText(image, bytes, 30), u"ab");
    EXPECT_EQ(NameText(image, bytes + 3, 30), u"cd");  // runs to the end of the file
    EXPECT_EQ(NameText(image, bytes + 2, 30), u"");
    EXPECT_EQ(NameText(image, bytes + 5, 30), u"-");  // one past the end
    EXPECT_EQ(NameText(image, nullptr, 30), u"-");
}

TEST(NameText, LongNameIsCutLikeTheWholeName) {
    std::string name(5000, 'x');
    ImageBytes image{reinterpret_cast<const uint8_t*>(name.data()), name.size()};
    EXPECT_EQ(NameText(image, image.pBase, 100), Ascii(98, u'x') + u"\u2026");
}

#ifndef _WIN32
class AnsiCharset : public ::testing::Test {
  protected:
    void TearDown() override { SetAnsiCharset(nullptr); }
};

TEST_F(AnsiCharset, DoubleByteCodePageCharacterIsOneUnit) {
    ASSERT_TRUE(SetAnsiCharset("GBK"));
    const uint8_t name[] = {0xD6, 0xD0, 'A'};  // "中" in GBK, then "A"
    EXPECT_EQ(AnsiToUtf16(name, 3), u"\u4E2DA");
}

TEST_F(AnsiCharset, DoubleByteNameIsCutOnACharacterBoundary) {
    ASSERT_TRUE(SetAnsiCharset("GBK"));
    std::string name;
    for (int i = 0; i < 20; ++i) name += "\xD6\xD0";  // twenty "中", forty bytes
    ImageBytes image{reinterpret_cast<const uint8_t*>(name.data()), name.size()};
    EXPECT_EQ(NameText(image, image.pBase, 16), std::u16string(14, u'\u4E2D') + u"\u2026");
}

TEST_F(AnsiCharset, InvalidBytesBecomeReplacementCharacters) {
    ASSERT_TRUE(SetAnsiCharset("UTF-8"));
    const uint8_t name[] = {'a', 0xFF, 'b', 0xE4};
    EXPECT_EQ(AnsiToUtf16(name, 4), u"a\uFFFDb\uFFFD");
    EXPECT_FALSE(SetAnsiCharset("NO-SUCH-CHARSET"));
}
#endif

}  // namespace
