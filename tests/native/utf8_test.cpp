#include <gtest/gtest.h>

#include <string>

#include "views/hex_text.h"

namespace {

// Each boundary of the UTF-8 lengths from both sides, and the surrogates:
// a pair is one character of four bytes; a surrogate without its partner has
// no UTF-8 form and is written as U+FFFD.
TEST(Utf8Of, EachLengthFromBothSidesAndLoneSurrogatesAsReplacement) {
    struct Case {
        std::u16string text;
        std::string utf8;
    };
    const Case cases[] = {
        {u"\u007F", "\x7F"},
        {u"\u0080", "\xC2\x80"},
        {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\uD7FF", "\xED\x9F\xBF"},
        {u"\uE000", "\xEE\x80\x80"},
        {u"\uFFFF", "\xEF\xBF\xBF"},
        {u"\U00010000", "\xF0\x90\x80\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
        {std::u16string(1, char16_t(0xDFFF)), "\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xD800), u'a'},
         "\xEF\xBF\xBD"
         "a"},
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {u"\uFFFD", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first unit U+" << std::hex << int(c.text[0]));
        EXPECT_EQ(Utf8Of(c.text), c.utf8);
        EXPECT_EQ(Utf8Of(u"x" + c.text + u"y"), "x" + c.utf8 + "y");
    }
}

}  // namespace
