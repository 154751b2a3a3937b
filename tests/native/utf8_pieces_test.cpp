// The UTF-8 that marrowby-dump.exe hands to a console arrives in buffer-sized
// pieces that may end inside a character: the UTF-16 written must be the same
// wherever the pieces are cut.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "utf8_pieces.h"

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u16string units;
};

const Utf8Case kCases[] = {
    {"Chinese", "\xE8\xBD\xBD\xE5\x85\xA5\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB1\xE8\xB4\xA5!",
     u"载入文件失败!"},
    {"HeadingAndHex", "[\xE6\xAE\xB5\xE8\xA1\xA8]\n.text\t00001000\n",
     u"[段表]\n.text\t00001000\n"},
    {"TwoBytes", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
    {"BeyondTheBasicPlane", "a\xF0\xA0\x80\x80z", u"a\U00020000z"},
    {"EachLengthFromBothSides",
     "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F"
     "\xBF\xBF",
     u"\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF"},
    {"OverlongThreeBytes", "\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
    {"StrayContinuationByte",
     "\x80"
     "A",
     u"\uFFFDA"},
    {"CharacterBrokenByAsciiByte",
     "\xE8\xBD"
     "A",
     u"\uFFFDA"},
    {"CharacterCutByTheEnd", "A\xE8\xBD", u"A\uFFFD"},
    {"OverlongSlash", "\xC0\xAF", u"\uFFFD\uFFFD"},
    {"Surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"PastU10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
};

void PrintTo(const Utf8Case& c, std::ostream* out) {
    *out << c.name;
}

std::u16string DecodeInPieces(const std::string& bytes, const std::vector<size_t>& cuts) {
    Utf8Pieces pieces;
    std::u16string units;
    size_t from = 0;
    for (size_t cut : cuts) {
        DecodeUtf8Piece(pieces, bytes.data() + from, cut - from, &units);
        from = cut;
    }
    DecodeUtf8Piece(pieces, bytes.data() + from, bytes.size() - from, &units);
    FinishUtf8Pieces(pieces, &units);
    return units;
}

class Utf8PiecesTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8PiecesTest, WholeGivesTheCharacters) {
    EXPECT_EQ(DecodeInPieces(GetParam().bytes, {}), GetParam().units);
}

TEST_P(Utf8PiecesTest, OneCutAnywhereGivesTheSame) {
    for (size_t cut = 0; cut <= GetParam().bytes.size(); ++cut)
        EXPECT_EQ(DecodeInPieces(GetParam().bytes, {cut}), GetParam().units) << "cut at " << cut;
}

// A middle piece that both finishes the character the piece before cut and
// starts one the next piece finishes: every pair of cuts.
TEST_P(Utf8PiecesTest, TwoCutsAnywhereGiveTheSame) {
    for (size_t first = 0; first <= GetParam().bytes.size(); ++first)
        for (size_t second = first; second <= GetParam().bytes.size(); ++second)
            EXPECT_EQ(DecodeInPieces(GetParam().bytes, {first, second}), GetParam().units)
                << "cuts at " << first << " and " << second;
}

TEST_P(Utf8PiecesTest, ByteByByteGivesTheSame) {
    std::vector<size_t> cuts;
    for (size_t cut = 1; cut < GetParam().bytes.size(); ++cut) cuts.push_back(cut);
    EXPECT_EQ(DecodeInPieces(GetParam().bytes, cuts), GetParam().units);
}

// "载入" as E8 | BD BD E5 | 85 A5: the second piece ends the first
// character and holds the start of the second.
TEST(Utf8Pieces, APieceThatEndsOneCharacterAndStartsTheNext) {
    EXPECT_EQ(DecodeInPieces("\xE8\xBD\xBD\xE5\x85\xA5", {1, 4}), u"\u8F7D\u5165");
    EXPECT_EQ(DecodeInPieces("\xE8\xBD\xBD\xF0\xA0\x80\x80", {2, 5}), u"\u8F7D\U00020000");
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf8PiecesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Utf8Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
