#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

TEST(NameText, AssignedIntoAnyEarlierTextGivesTheSameText) {
    std::string bytes = std::string(5000, 'x') + '\0' + "ab" + '\0' + "\xC3\xA9t\xC3\xA9";
    ImageBytes image{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    const uint8_t* places[] = {image.pBase,        image.pBase + 4990, image.pBase + 5001,
                               image.pBase + 5004, image.pBase + 5000, nullptr};
    for (const uint8_t* at : places) {
        for (size_t field : {9, 30, 100}) {
            for (const char16_t* before : {u"", u"-", u"some earlier name of some length"}) {
                std::u16string text = before;
                AssignNameText(text, image, at, field);
                EXPECT_EQ(text, NameText(image, at, field)) << field;
            }
        }
    }
    EXPECT_EQ(NameText(image, image.pBase + 5001, 30), u"ab");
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

// The dump asks for the environment's character set without loading the
// locale at start: it is loaded when the first name that is not ASCII needs
// it, and then converts as the environment says.
TEST_F(AnsiCharset, EnvironmentCharsetIsLoadedWhenTheFirstNameNeedsIt) {
    ASSERT_STREQ(setlocale(LC_CTYPE, nullptr), "C");
    const char* before = std::getenv("LC_ALL");
    std::string saved = before ? before : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    SetAnsiCharset(nullptr);  // the locale's own, which is still the C locale
    const uint8_t ascii[] = {'a', 'b'};
    const uint8_t utf8[] = {0xE6, 0xAE, 0xB5};  // "段" in UTF-8
    EXPECT_NE(AnsiToUtf16(utf8, 3), u"\u6BB5") << "not loaded before it is asked for";
    SetAnsiCharset(nullptr);
    UseEnvironmentCharsetWhenNeeded();
    EXPECT_EQ(AnsiToUtf16(ascii, 2), u"ab");
    EXPECT_STREQ(setlocale(LC_CTYPE, nullptr), "C") << "ASCII needs no locale";
    EXPECT_EQ(AnsiToUtf16(utf8, 3), u"\u6BB5");
    EXPECT_STRNE(setlocale(LC_CTYPE, nullptr), "C");
    setlocale(LC_CTYPE, "C");
    if (before)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// 0x80 is the first byte outside ASCII: in CP1252 it is the letter "€",
// which no shortcut for ASCII names may take as a unit of its own.
TEST_F(AnsiCharset, ByteEightyIsConvertedWhereTheCodePageMakesItALetter) {
    ASSERT_TRUE(SetAnsiCharset("CP1252"));
    const uint8_t name[] = {0x80, 'a', 0x80, 0};
    ImageBytes image{name, sizeof name};
    EXPECT_EQ(AnsiToUtf16(name, 1), u"\u20AC");
    EXPECT_EQ(AnsiToUtf16(name, 3), u"\u20ACa\u20AC");
    EXPECT_EQ(NameText(image, name, 30), u"\u20ACa\u20AC");
    EXPECT_EQ(NameText(image, name + 1, 30), u"a\u20AC");
}

TEST_F(AnsiCharset, InvalidBytesBecomeReplacementCharacters) {
    ASSERT_TRUE(SetAnsiCharset("UTF-8"));
    const uint8_t name[] = {'a', 0xFF, 'b', 0xE4};
    EXPECT_EQ(AnsiToUtf16(name, 4), u"a\uFFFDb\uFFFD");
    EXPECT_FALSE(SetAnsiCharset("NO-SUCH-CHARSET"));
}
#endif

// ---- A code page chosen as --codepage chooses it ----------------------------

class ChosenCodePage : public ::testing::Test {
  protected:
    void TearDown() override { SetAnsiCodePage(0); }
};

// What Windows gives (here natively, and under Wine the platform itself):
// vendor additions, the user-defined areas, a lead byte before a byte that
// cannot trail it or at the end, and UTF-8 that is not whole.
TEST_F(ChosenCodePage, ConvertsAsMultiByteToWideCharDoes) {
    struct Case {
        uint32_t codePage;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {1252, "\x80", u"\u20AC"},
        {1252, "\x81", u"\u0081"},
        {1252,
         "a\x80"
         "b",
         u"a\u20ACb"},
        {936,
         "\xD6\xD0"
         "A",
         u"\u4E2DA"},
        {936, "\x80", u"\u20AC"},
        {936, "\xAA\xA1", u"\uE000"},
        {936, "\xFE\xA0", u"\uE864"},
        {936, "\x81 ", u"?"},
        {936, "\x81", u"?"},
        {936, "\x81\x30", u"?"},
        {932, "\x82\xA0", u"\u3042"},
        {932, "\x82", u"\u30FB"},
        {932, "\x82 ", u"\u30FB"},
        {932, "\xF0\x40", u"\uE000"},
        {950, "\xA3\xE1", u"\u20AC"},
        {950, "\x81\x40", u"\uEEB8"},
        {949, "\xC9\xA1", u"\uE000"},
        {1361, "\x88\x61", u"\uAC00"},
        // A lead byte before a zero: the zero trails no lead byte, so the
        // lead converts alone and the zero after it; a byte one above is
        // taken with the lead.
        {936, std::string("\x81\0", 2), std::u16string(u"?\0", 2)},
        {936, "\x81\x01", u"?"},
        {932, std::string("\x82\0", 2), std::u16string(u"\u30FB\0", 2)},
        {932, "\x82\x01", u"\u30FB"},
        {65001, "\xC3\xA9", u"\u00E9"},
        {65001, "\xFF", u"\uFFFD"},
        {65001, "\xE4\xB8", u"\uFFFD"},
        {65001, "\xED\xA0\x80", u"\uFFFD\uFFFD"},
        // The first lead byte of a two-byte sequence is 0xC2: 0xC0 and 0xC1
        // would start overlong forms ("/" as C0 AF) and start nothing.
        {65001, "x\xC0\xAFy", u"x\uFFFD\uFFFDy"},
        {65001, "x\xC1\xBFy", u"x\uFFFD\uFFFDy"},
        {65001, "x\xC2\x80y", u"x\u0080y"},
        // Continuation bytes are 0x80 to 0xBF, both ends included.
        {65001, "x\xC3\x7Fy", u"x\uFFFD\u007Fy"},
        {65001, "x\xC3\x80y", u"x\u00C0y"},
        {65001, "x\xC3\xBFy", u"x\u00FFy"},
        {65001, "x\xC3\xC0y", u"x\uFFFD\uFFFDy"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetAnsiCodePage(c.codePage)) << c.codePage;
        EXPECT_EQ(AnsiToUtf16(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
                  c.text)
            << c.codePage << " " << c.bytes.size() << " bytes";
    }
}

// Every number --codepage accepts leads to a conversion of its own: the bytes
// above ASCII, alone and before 0xA1, read differently in any two of them.
TEST_F(ChosenCodePage, EveryListedNumberReadsItsOwnWay) {
    std::vector<std::pair<uint32_t, std::u16string>> seen;
    for (uint32_t codePage = 1; codePage < 65536; ++codePage) {
        if (CodePageCharset(codePage) == nullptr) continue;
        if (!SetAnsiCodePage(codePage)) {
#ifdef _WIN32
            continue;  // Wine cannot convert 858 and 54936
#else
            ADD_FAILURE() << codePage;
            continue;
#endif
        }
        std::u16string reading;
        for (int byte = 0x80; byte < 0x100; ++byte) {
            const uint8_t alone[] = {uint8_t(byte)}, beforeA1[] = {uint8_t(byte), 0xA1};
            reading += AnsiToUtf16(alone, 1) + u"|" + AnsiToUtf16(beforeA1, 2) + u"|";
        }
        for (const auto& [other, otherReading] : seen)
            EXPECT_TRUE(reading != otherReading) << codePage << " reads as " << other;
        seen.emplace_back(codePage, reading);
    }
    EXPECT_GE(seen.size(), 44u);
}

}  // namespace
