#include "Unicode.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Unicode, RoundTripsEveryPlane)
{
    const CString text(u"a é 图片 😀 \u0001");
    const std::string utf8 = WideToUtf8(text);
    EXPECT_EQ("a \xC3\xA9 \xE5\x9B\xBE\xE7\x89\x87 \xF0\x9F\x98\x80 \x01", utf8);
    EXPECT_EQ(text, Utf8ToCString(utf8));
}

TEST(Unicode, NullAndEmptyGiveEmpty)
{
    EXPECT_EQ("", WideToUtf8(static_cast<const char16_t*>(nullptr)));
    EXPECT_TRUE(Utf8ToCString(static_cast<const char*>(nullptr)).IsEmpty());
}

TEST(Unicode, MalformedInputBecomesReplacementCharacters)
{
    struct Case {
        std::string input;
        CString expected;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
            u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"}, // truncated two-byte sequence
        {"\xE5\x9B", u"\uFFFD\uFFFD"}, // truncated three-byte sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"}, // overlong slash
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Utf8ToCString(c.input)) << c.input;

    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    EXPECT_EQ("x\xEF\xBF\xBDy", WideToUtf8(lone));
}

TEST(Unicode, Utf8ToWideReportsTheNeededSizeAndCuts)
{
    EXPECT_EQ(3, Utf8ToWide(nullptr, 0, "\xE5\x9B\xBEx"));
    char16_t buffer[8] = {};
    EXPECT_EQ(3, Utf8ToWide(buffer, 8, "\xE5\x9B\xBEx"));
    EXPECT_EQ(CString(u"图x"), CString(buffer));
    char16_t small[2] = {u'?', u'?'};
    EXPECT_EQ(2, AnsiToWide(small, 2, "abc"));
    EXPECT_EQ(u'a', small[0]);
    EXPECT_EQ(u'b', small[1]);
}

TEST(Unicode, LegacyCharacterSets)
{
    EXPECT_EQ("\xB0\xA1", WideToCharset(u"啊", "GB2312"));
    EXPECT_EQ("a\xB0\xA1", WideToCharset(u"a😀啊", "GB2312")); // what GB2312 cannot hold is dropped
    EXPECT_EQ("", WideToCharset(u"abc", "NO-SUCH-CHARSET"));
}

} // namespace
