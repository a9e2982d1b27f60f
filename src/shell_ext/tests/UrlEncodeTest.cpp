/*
 * Compares encoded texts with a table of expected results and checks that null stays null.
 */
#include "UrlEncode.h"

#include "Unicode.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlEncodeTest, EncodesAsTheSearchServiceReadsIt)
{
    // The views carry their length, which the text with an embedded null needs; U+07FF and U+0800
    // mark the step from two bytes to three.
    const struct {
        std::u16string_view text;
        std::u16string_view encoded;
    } cases[] = {
        {u"C:\\a b\\c.jpg", u"C:%5Ca b%5Cc.jpg"},
        {u"/photos/x=1", u"%2Fphotos%2Fx%3D1"},
        {u"&?:#%+ ~", u"&?:#%+ ~"},
        {u"caf\u00E9.jpg", u"caf%C3%A9.jpg"},
        {u"\u4E2D", u"%E4%B8%AD"},
        {u"\u0080\u07FF\u0800\uFFFF", u"%C2%80%DF%BF%E0%A0%80%EF%BF%BF"},
        // Surrogate halves are encoded one by one.
        {u"\U0001F600", u"%ED%A0%BD%ED%B8%80"},
        {std::u16string_view(u"a\0b", 3), std::u16string_view(u"a\0b", 3)},
        {u"", u""},
    };
    for (const auto& test : cases) {
        const CComBSTR text(test.text);
        CComBSTR encoded;
        // Attach takes over the returned string, which is freed with encoded at the end of each
        // round.
        encoded.Attach(UrlEncodeBstr(text));
        ASSERT_NE(encoded.m_str, nullptr);
        EXPECT_EQ(encoded.View(), test.encoded) << WideToUtf8(test.text);
    }
    EXPECT_EQ(UrlEncodeBstr(nullptr), nullptr);
}

} // namespace
