/*
 * Checks the XML-RPC text helpers and the Base64 codec against tables of inputs and exact results.
 * The tag functions share one cursor: the caller passes an offset that moves forward on a match
 * and stays put on a miss, so several tests chain calls on the same offset and check it after each
 * step. The Base64 tests first fix the encoded layout, then the round trip, then which texts the
 * decoder refuses.
 */
#include "XmlRpcText.h"
#include "Base64.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace XmlRpc;

namespace {

TEST(XmlRpcText, EscapeAndUnescape)
{
    // Bytes outside the five markup characters pass through unchanged, control bytes and bytes
    // above 127 included.
    const std::pair<std::string, std::string> escaped[] = {
        {"plain \x01\xff", "plain \x01\xff"},
        {"<>&'\"\xe4", "&lt;&gt;&amp;&apos;&quot;\xe4"},
        {"a<b", "a&lt;b"},
        {"", ""},
    };
    for (const auto& [plain, text] : escaped) {
        // Starts with text already present, because the function appends to its target and must
        // not replace it.
        std::string appended = "kept";
        XmlRpcAppendEscaped(appended, plain);
        EXPECT_EQ("kept" + text, appended) << plain;
    }
    // Unescaping is a single pass: "&amp;lt;" gives "&lt;" and is not decoded again to "<".
    // Numeric references, a lone "&" and an entity without its semicolon stay as they are.
    const std::pair<std::string, std::string> unescaped[] = {
        {"plain", "plain"},
        {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
        {"&amp;lt;", "&lt;"},
        {"a&b&", "a&b&"},
        {"&#60;&lt", "&#60;&lt"},
        {"&&amp;", "&&"},
    };
    for (const auto& [text, plain] : unescaped)
        EXPECT_EQ(plain, XmlRpcUnescape(text)) << text;
}

TEST(XmlRpcText, TagContent)
{
    std::size_t offset = 0;
    const std::string text = "x<name>id</name><name>two</name>";
    EXPECT_EQ("id", XmlRpcTagContent("<name>", text, offset));
    // One character before the tag, 6 for "<name>", 2 for the content and 7 for "</name>" make 16,
    // where the second element starts.
    EXPECT_EQ(16u, offset);
    EXPECT_EQ("two", XmlRpcTagContent("<name>", text, offset));
    EXPECT_EQ("", XmlRpcTagContent("<name>", text, offset));
    EXPECT_EQ(text.size(), offset);
    offset = 0;
    // Without a closing tag there is no content, and the offset stays before the opening tag.
    EXPECT_EQ("", XmlRpcTagContent("<name>", "<name>open", offset));
    EXPECT_EQ(0u, offset);
}

TEST(XmlRpcText, SkipPastTagAtAndNextTag)
{
    std::size_t offset = 0;
    EXPECT_TRUE(XmlRpcSkipPast("</value>", "abc</value>d", offset));
    EXPECT_EQ(11u, offset);
    EXPECT_FALSE(XmlRpcSkipPast("</value>", "abc</value>d", offset));
    EXPECT_EQ(11u, offset);

    offset = 0;
    EXPECT_TRUE(XmlRpcTagAt("<data>", " \r\n\t<data>", offset));
    EXPECT_EQ(10u, offset);
    // Unlike the skip above, which searches ahead over "abc", this match allows nothing but white
    // space before the tag.
    offset = 0;
    EXPECT_FALSE(XmlRpcTagAt("<data>", " x<data>", offset));
    EXPECT_EQ(0u, offset);
    // An offset equal to the text's length is a valid start and simply finds nothing.
    offset = 3;
    EXPECT_FALSE(XmlRpcTagAt("<a>", "<a>", offset));

    offset = 0;
    EXPECT_EQ("<i4>", XmlRpcNextTag("  <i4>5", offset));
    EXPECT_EQ(6u, offset);
    EXPECT_EQ("", XmlRpcNextTag("  <i4>5", offset));
    EXPECT_EQ(6u, offset);
    offset = 0;
    // A tag that is never closed is returned up to the end of the text, so the offset becomes 9,
    // the full length.
    EXPECT_EQ("<unclosed", XmlRpcNextTag("<unclosed", offset));
    EXPECT_EQ(9u, offset);
}

TEST(Base64, EncodesWithLineFeedsOrOnOneLine)
{
    const auto bytes = [](const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); };
    EXPECT_EQ("", Base64Encode(nullptr, 0));
    EXPECT_EQ("YQ==", Base64Encode(bytes("a"), 1));
    EXPECT_EQ("YWJj", Base64Encode(bytes("abc"), 3));
    std::string long54, line;
    // The three bytes hold the bits 111110 four times, the value 62, which encodes as "+".
    // Eighteen rounds give 54 bytes and 72 characters, exactly one full line.
    for (int i = 0; i < 18; ++i) {
        long54 += "\xfb\xef\xbe";
        line += "++++";
    }
    EXPECT_EQ(line + "\n", Base64Encode(bytes(long54), 54));
    EXPECT_EQ(line + "\n" + line + "\n", Base64Encode(bytes(long54 + long54), 108));
    // A full line ends with a line feed even when it is the last, but the short line after it gets
    // none. The single byte 0xfb splits into 62 and 48, hence "+w" and two padding characters.
    EXPECT_EQ(line + "\n+w==", Base64Encode(bytes(long54 + "\xfb"), 55));
    EXPECT_EQ(line, Base64Encode(bytes(long54), 54, Base64Layout::SingleLine));
}

TEST(Base64, DecodesWhatItEncodes)
{
    std::vector<std::uint8_t> bytes(1000);
    // The product is taken before the shift, so a byte holds bits 13 to 20 of it; index 1 gives
    // 187. The sequence is fixed, so a failure repeats.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    // Around one line's 54 bytes, and a value of many lines.
    const std::size_t lengths[] = {0, 1, 2, 53, 54, 55, 1000};
    for (const std::size_t length : lengths)
        for (const Base64Layout layout : {Base64Layout::LineFeedEvery72, Base64Layout::SingleLine}) {
            const std::optional<std::vector<std::uint8_t>> decoded
                = Base64Decode(Base64Encode(bytes.data(), length, layout));
            ASSERT_TRUE(decoded.has_value()) << length;
            EXPECT_EQ(
                std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)), *decoded)
                << length;
        }
}

TEST(Base64, DecodesOnlyWholePaddedGroups)
{
    // An empty text is a valid value of no bytes, which differs from nullopt, the result for a
    // refused text.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"YWJj", "abc"},
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"", ""},
        // Line feeds, carriage returns, blanks and tabs may stand anywhere.
        {"YW\r\nJj ZA=\t=\n", "abcd"},
        // Whole groups after a group that a line break cut.
        {"YWJjYW\nJjYWJjYWJj", "abcabcabcabc"},
        // A damaged value is no value: a character outside the alphabet, a last group cut short, an "=" before
        // the end, text after the padding, too much padding.
        {"YWJ*j", std::nullopt},
        {"YWJjZA", std::nullopt},
        {"YWJjZGU", std::nullopt},
        {"YQ==YWJj", std::nullopt},
        {"YWJjYWJjYWJ*YWJj", std::nullopt},
        {"YQ=a", std::nullopt},
        {"Y===", std::nullopt},
        {"Y=", std::nullopt},
        {"=", std::nullopt},
    };
    for (const auto& [text, plain] : cases) {
        const std::optional<std::vector<std::uint8_t>> decoded = Base64Decode(text);
        // Must be an ASSERT: it ends the test before the lines below could dereference an empty
        // result.
        ASSERT_EQ(plain.has_value(), decoded.has_value()) << text;
        if (plain) {
            EXPECT_EQ(*plain, std::string(decoded->begin(), decoded->end())) << text;
        }
    }
}

} // namespace
