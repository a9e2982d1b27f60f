#include "Unicode.h"
#include "TestSupport.h"

#include <cstdint>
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

TEST(Unicode, BytesOutsideValidSequencesAreCarriedAndGivenBack)
{
    struct Case {
        std::string bytes;
        std::u16string carried;
        std::string valid;
    };
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    const Case cases[] = {
        {"a\xFF"
         "b",
            u"a\xDCFF"
            u"b",
            "a" + r + "b"},
        {"\xFF\xFE.jpg", u"\xDCFF\xDCFE.jpg", r + r + ".jpg"}, // Latin-1 bytes in a name
        {"\xC3", u"\xDCC3", r}, // truncated two-byte sequence
        {"\xE5\x9B", u"\xDCE5\xDC9B", r + r}, // truncated three-byte sequence
        {"\xC0\xAF", u"\xDCC0\xDCAF", r + r}, // overlong slash
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80", r + r + r}, // encoded surrogate
        // The encoding of a carrying surrogate itself is carried byte by byte, so it cannot pass for one.
        {"\xED\xB3\xBF", u"\xDCED\xDCB3\xDCBF", r + r + r},
        {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80", r + r + r + r}, // > U+10FFFF
        {"\xF0\x9F\x98\x80\xA9", u"\xD83D\xDE00\xDCA9", "\xF0\x9F\x98\x80" + r}, // a pair, then a byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(CString(c.carried), Utf8ToCString(c.bytes));
        EXPECT_EQ(c.bytes, WideToUtf8(std::u16string_view(c.carried)));
        EXPECT_EQ(c.valid, WideToValidUtf8(std::u16string_view(c.carried)));
    }
    EXPECT_NE(Utf8ToCString("\xFF.jpg"), Utf8ToCString("\xFE.jpg")) << "names apart on disk stay apart";

    // Lone surrogates that carry no byte have no bytes to give back.
    const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC7F, 0};
    EXPECT_EQ("x\xEF\xBF\xBDy\xEF\xBF\xBD", WideToUtf8(lone));
}

TEST(Unicode, EveryByteStringComesBackWhole)
{
    const auto roundTrips = [](const std::string& bytes) { return WideToUtf8(Utf8ToCString(bytes)) == bytes; };
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const std::string bytes{static_cast<char>(first), static_cast<char>(second)};
            ASSERT_TRUE(roundTrips(bytes)) << first << " " << second;
        }
    }
    // Longer strings, drawn mostly from the bytes that begin and continue sequences.
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525U + 1013904223U;
        return state >> 24;
    };
    for (int n = 0; n < 100000; ++n) {
        std::string bytes(1 + next() % 8, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(next() % 4 == 0 ? next() : 0x80 | next());
        ASSERT_TRUE(roundTrips(bytes)) << ::testing::PrintToString(bytes);
    }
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
