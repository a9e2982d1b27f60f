/*
 * Exercises the XML-RPC value type through its three sides: writing to XML, reading from XML, and
 * typed access. The write tests compare exact text, and the read tests also follow the offset,
 * which shows how much of the text was consumed. A value that was never set takes the type of its
 * first typed access, so many tests build nested arrays and structs just by naming elements and
 * members. Where the reader is lenient and where it refuses a whole value is fixed case by case.
 */
#include "XmlRpcVariant.h"
#include "XmlRpcException.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using XmlRpc::XmlRpcDateTime;
using XmlRpc::XmlRpcException;
using XmlRpc::XmlRpcVariant;

namespace {

// Makes count bytes that run 11, 48, 85 and so on, modulo 256. As 37 is odd, no byte value repeats
// within 256 positions, so shifted or dropped bytes show up in a comparison.
XmlRpcVariant Bytes(std::size_t count)
{
    XmlRpcVariant::BinaryData bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return XmlRpcVariant(std::move(bytes));
}

// Reads a whole text; the value is invalid when it cannot be read.
XmlRpcVariant Read(const std::string& text, std::size_t* offset = nullptr)
{
    XmlRpcVariant value;
    // The result of readXml is dropped here; callers judge success by the kind or validity of the
    // returned value, and by the end position if they passed a pointer.
    std::size_t at = 0;
    value.readXml(text, at);
    if (offset != nullptr)
        *offset = at;
    return value;
}

// Runs the action and returns the message of the XmlRpcException it throws, checking on the way
// that the code is -1. Without an exception it returns a text that matches no expected message, so
// the caller's comparison fails. Exceptions of other types pass through to the test framework.
std::string ThrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const XmlRpcException& e) {
        EXPECT_EQ(-1, e.code());
        return e.message();
    }
    return "nothing thrown";
}

TEST(XmlRpcVariantWrite, EveryKindAsTheServiceReceivesIt)
{
    XmlRpcVariant array;
    // Index 1 is skipped on purpose: the array then counts three elements, but the one never set
    // writes nothing, so the expected text below holds two values.
    array.element(0) = 7;
    array.element(2) = "x";
    XmlRpcVariant emptyStruct;
    emptyStruct.requireStruct();
    XmlRpcVariant emptyArray;
    emptyArray.requireArray(0);
    // Doubles are written in fixed notation with six decimals, so 0.0000001 becomes 0.000000. The
    // smallest integer is spelled as a subtraction because 2147483648 does not fit an int before
    // the minus sign applies.
    const std::pair<XmlRpcVariant, std::string> cases[] = {
        {XmlRpcVariant(), ""},
        {XmlRpcVariant(true), "<value><boolean>1</boolean></value>"},
        {XmlRpcVariant(false), "<value><boolean>0</boolean></value>"},
        {XmlRpcVariant(-2147483647 - 1), "<value><i4>-2147483648</i4></value>"},
        {XmlRpcVariant(2.5), "<value><double>2.500000</double></value>"},
        {XmlRpcVariant(0.1), "<value><double>0.100000</double></value>"},
        {XmlRpcVariant(0.0000001), "<value><double>0.000000</double></value>"},
        {XmlRpcVariant("a < b & 'c'"), "<value><string>a &lt; b &amp; &apos;c&apos;</string></value>"},
        {XmlRpcVariant("\"x\">"), "<value><string>&quot;x&quot;&gt;</string></value>"},
        {XmlRpcVariant(XmlRpcDateTime{2007, 10, 20, 8, 20, 42}),
            "<value><dateTime.iso8601>20071020T08:20:42</dateTime.iso8601></value>"},
        {XmlRpcVariant(reinterpret_cast<const std::uint8_t*>("ab"), 2), "<value><base64>YWI=</base64></value>"},
        {array,
            "<value><array><data><value><i4>7</i4></value><value><string>x</string></value></data></array>"
            "</value>"},
        {emptyArray, "<value><array><data></data></array></value>"},
        {emptyStruct, "<value><struct></struct></value>"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(text, value.writeXml());
}

TEST(XmlRpcVariantWrite, StructMembersInByteOrderOfTheirNames)
{
    // Members are added as ver, authstring, name and must come out as authstring, name, ver:
    // insertion order has no effect on the text.
    XmlRpcVariant call;
    call.member("ver") = "2.8.0.0";
    call.member("authstring") = "";
    call.member("name") = "abc";
    EXPECT_EQ("<value><struct><member><name>authstring</name><value><string></string></value></member>"
              "<member><name>name</name><value><string>abc</string></value></member>"
              "<member><name>ver</name><value><string>2.8.0.0</string></value></member></struct></value>",
        call.writeXml());

    XmlRpcVariant order;
    // Byte order puts "B" before "a", a name before its own extension ("a" before "ab"), and the
    // byte 0xe4 after the ASCII letters, so bytes compare as unsigned.
    for (const char* name : {"ab", "a", "B", "\xe4"})
        order.member(name) = 1;
    // Naming a member without assigning it still creates it. It is written with its escaped name
    // and no value element, which the first comparison relies on.
    order.member("<&>");
    const std::string text = order.writeXml();
    EXPECT_LT(text.find("&lt;&amp;&gt;</name></member>"), text.find(">B<"));
    EXPECT_LT(text.find(">B<"), text.find(">a<"));
    EXPECT_LT(text.find(">a<"), text.find(">ab<"));
    EXPECT_LT(text.find(">ab<"), text.find(">\xe4<"));
}

TEST(XmlRpcVariantWrite, TheLengthBoundHoldsWhatIsWritten)
{
    // Stresses the growth from escaping: 30 "&" in the name become 150 characters, and 100 quotes
    // in the value become 600. The largest negative double takes 317 characters: a sign, 309
    // digits, the point and six decimals.
    XmlRpcVariant nested;
    nested.member(std::string(30, '&')) = std::string(100, '"');
    nested.member("list").element(3) = -1.7976931348623157e308;
    std::vector<XmlRpcVariant> values = {XmlRpcVariant(), XmlRpcVariant(true), XmlRpcVariant(-2147483647 - 1),
        XmlRpcVariant(1.7976931348623157e308), XmlRpcVariant(std::string(500, '<')), XmlRpcVariant(""),
        XmlRpcVariant(XmlRpcDateTime{-2147483647, -1, -1, -1, -1, -1}), nested};
    // The sizes sit around the 54 bytes of a full Base64 line and around three such lines (162),
    // where padding and line feeds change the length.
    for (std::size_t count : {0u, 1u, 2u, 3u, 53u, 54u, 55u, 161u, 162u, 1000u})
        values.push_back(Bytes(count));
    // The bound may be larger than the text but never smaller, the never-set value with its empty
    // text included.
    for (const XmlRpcVariant& value : values)
        EXPECT_GE(value.xmlLengthBound(), value.writeXml().size()) << value.writeXml().substr(0, 80);
}

TEST(XmlRpcVariantWrite, Base64BreaksAfterEvery72Characters)
{
    const std::string text54 = Bytes(54).writeXml();
    // Cuts off "<value><base64>", 15 characters, in front and "</base64></value>", 17 characters,
    // at the end, leaving 72 characters and the line feed.
    const std::string base64 = text54.substr(15, text54.size() - 15 - 17);
    ASSERT_EQ(73u, base64.size());
    EXPECT_EQ('\n', base64.back());

    const std::string text55 = Bytes(55).writeXml();
    EXPECT_EQ(base64, text55.substr(15, 73));
    // Skips the first line and the two characters that carry byte 55; what remains must be the
    // padding and the end tags, with no second line feed.
    EXPECT_EQ("==</base64></value>", text55.substr(15 + 73 + 2));

    const std::string text108 = Bytes(108).writeXml();
    // Both lines are full, so the second also ends with a line feed although nothing follows it.
    EXPECT_EQ(2, std::count(text108.begin(), text108.end(), '\n'));
}

TEST(XmlRpcVariantWrite, LargeDoublesKeepEveryDigit)
{
    // These numbers have no more than three decimals, so six lose nothing and the exact comparison
    // is fair. A number such as 0.0000001 would come back as zero.
    for (const double number : {1e300, -123456789.125, 4294967296.5}) {
        const XmlRpcVariant read = Read(XmlRpcVariant(number).writeXml());
        ASSERT_EQ(XmlRpcVariant::KindDouble, read.kind());
        EXPECT_EQ(number, const_cast<XmlRpcVariant&>(read).asDouble());
    }
}

TEST(XmlRpcVariantRead, WhatWasWrittenReadsBackTheSame)
{
    XmlRpcVariant value;
    value.member("flag") = true;
    value.member("id") = -17;
    value.member("score") = 0.5;
    value.member("name") = "a < b & 'c' \"d\" \xe4\xb8\xad";
    value.member("when") = XmlRpcDateTime{2007, 10, 20, 8, 20, 42};
    value.member("picture") = Bytes(1000);
    // The list leaves no index out: an element never set is not written, so an array with a gap
    // would come back shorter and compare unequal.
    value.member("list").element(0) = 1;
    value.member("list").element(1).member("inner") = "deep";
    // Requiring an array of length 0 makes the element a valid empty array; without this it would
    // stay unset and vanish from the text.
    value.member("list").element(2).requireArray(0);
    value.member("empty").requireStruct();
    const std::string text = value.writeXml();
    std::size_t offset = 0;
    XmlRpcVariant read;
    ASSERT_TRUE(read.readXml(text, offset));
    EXPECT_EQ(text.size(), offset);
    EXPECT_EQ(value, read);
}

TEST(XmlRpcVariantRead, StringsBareEmptyAndBlank)
{
    // A value without a type tag is a string, and its blanks are kept even when there is nothing
    // else. White space before "<value>" is skipped. Numeric references such as "&#65;" are not
    // decoded.
    const std::pair<std::string, std::string> cases[] = {
        {"<value>abc</value>", "abc"},
        {"<value></value>", ""},
        {"<value>  </value>", "  "},
        {"  <value><string>&lt;&amp;x&#65;&</string></value>", "<&x&#65;&"},
        {"<value><string></string></value>", ""},
    };
    for (const auto& [text, string] : cases) {
        XmlRpcVariant read = Read(text);
        ASSERT_EQ(XmlRpcVariant::KindString, read.kind()) << text;
        EXPECT_EQ(string, read.asString()) << text;
    }
}

TEST(XmlRpcVariantRead, Numbers)
{
    // The reader takes the number and does not compare the end tag with the start tag, so
    // "<i4>5</int>" gives 5. Leading blanks and a plus sign are accepted, and numbers out of range
    // stop at the nearest 32-bit limit instead of wrapping round.
    const std::pair<std::string, std::int32_t> integers[] = {
        {"<value><i4>5</i4></value>", 5},
        {"<value><i4>5</int></value>", 5},
        {"<value><int> -12</int></value>", -12},
        {"<value><i4>+7</i4></value>", 7},
        {"<value><i4>99999999999999999999</i4></value>", 2147483647},
        {"<value><i4>-3000000000</i4></value>", -2147483647 - 1},
    };
    for (const auto& [text, number] : integers) {
        XmlRpcVariant read = Read(text);
        ASSERT_EQ(XmlRpcVariant::KindInt, read.kind()) << text;
        EXPECT_EQ(number, read.asInt()) << text;
    }
    // The digit of a boolean may follow blanks too, but other digits and words are refused, as the
    // malformed cases below show.
    XmlRpcVariant boolean = Read("<value><boolean> 1</boolean></value>");
    EXPECT_TRUE(boolean.asBool());
    XmlRpcVariant real = Read("<value><double>-1.5e3</double></value>");
    EXPECT_EQ(-1500.0, real.asDouble());
}

TEST(XmlRpcVariantRead, MalformedValuesFailAndRestoreTheOffset)
{
    // Covers bad content, unknown types, missing end tags and a missing "<data>". One unreadable
    // member value fails the whole struct, whereas an array keeps the elements before the
    // unreadable one.
    const std::string failing[] = {
        "<value><boolean>2</boolean></value>",
        "<value><boolean>true</boolean></value>",
        "<value><boolean></boolean></value>",
        "<value><i4>x</i4></value>",
        "<value><double>abc</double></value>",
        "<value><nil/></value>",
        "<value><i8>5</i8></value>",
        "<value>no end tag",
        "<value><dateTime.iso8601>2007-10-20</dateTime.iso8601></value>",
        "<value><base64>AAAA",
        "<value><base64>YWJjZGU</base64></value>",
        "<value><base64>YW*Jj</base64></value>",
        "<value><array></array></value>",
        "<value><struct><member><name>ok</name><value><boolean>2</boolean></value></member></struct></value>",
        "<valu>",
        "",
    };
    for (const std::string& text : failing) {
        std::size_t offset = 0;
        EXPECT_FALSE(Read(text, &offset).isValid()) << text;
        // The offset returns to the start even when the fault lies deep inside, as in the struct
        // case, so a caller can tell that nothing was consumed.
        EXPECT_EQ(0u, offset) << text;
    }
}

TEST(XmlRpcVariantRead, ArraysEndAtTheFirstUnreadableElement)
{
    // The third element has an unknown type. The array stays valid with the two elements before
    // it, and the readable 4 after it is lost.
    XmlRpcVariant read = Read("<value><array><data><value><i4>1</i4></value><value>b</value>"
                              "<value><nil/></value><value><i4>4</i4></value></data></array></value>");
    ASSERT_EQ(XmlRpcVariant::KindArray, read.kind());
    EXPECT_EQ(2, read.count());
    EXPECT_EQ("b", read.element(1).asString());
}

TEST(XmlRpcVariantRead, StructsKeepTheFirstOfRepeatedNamesAndNamesAsWritten)
{
    XmlRpcVariant read = Read("<value><struct><member><name>id</name><value><i4>1</i4></value></member>"
                              "<member><name>id</name><value><i4>2</i4></value></member>"
                              "<member><name>a&amp;b</name><value><i4>3</i4></value></member>"
                              "<member><value>nameless</value></member></struct></value>");
    ASSERT_EQ(XmlRpcVariant::KindStruct, read.kind());
    // The three members are "id", the name with its entity left undecoded, and the empty name of
    // the member that has none. The count is checked before the lookups, because looking up a
    // missing name would add it.
    EXPECT_EQ(3, read.count());
    EXPECT_EQ(1, read.member("id").asInt());
    EXPECT_EQ("nameless", read.member("").asString());
    EXPECT_EQ(3, read.member("a&amp;b").asInt());
}

TEST(XmlRpcVariantRead, DatesAndBase64)
{
    XmlRpcVariant date = Read("<value><dateTime.iso8601>20071020T08:20:42</dateTime.iso8601></value>");
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((XmlRpcDateTime{2007, 10, 20, 8, 20, 42}), date.asDateTime());
    XmlRpcVariant spaced = Read("<value><base64>\r\n YW Jj\nZA==\n</base64></value>");
    EXPECT_EQ((XmlRpcVariant::BinaryData{'a', 'b', 'c', 'd'}), spaced.asBinary());
}

TEST(XmlRpcVariantRead, OffsetMovesPastTheClosingTagWhenThereIsOne)
{
    std::size_t offset = 0;
    Read("<value><i4>1</i4></value><value>", &offset);
    // 7 characters for "<value>", 9 for "<i4>1</i4>" minus nothing, and 8 for the end tag add up
    // to 25 only with the tag lengths 7, 4, 1, 5 and 8; the following "<value>" is left for the
    // next read.
    EXPECT_EQ(25u, offset);
    XmlRpcVariant unclosed = Read("<value><i4>1</i4>", &offset);
    EXPECT_EQ(1, unclosed.asInt());
    // The integer is still accepted. The offset stops right behind the digit, 7 + 4 + 1 = 12,
    // because there is no "</value>" to move past.
    EXPECT_EQ(12u, offset);
}

TEST(XmlRpcVariantRead, NestingBeyondTheLimitIsRefused)
{
    // Wraps one integer in depth copies of the opening and closing text, so depth counts the
    // containers and not the integer inside them.
    auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += "<value><i4>1</i4></value>";
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    const std::string array[] = {"<value><array><data>", "</data></array></value>"};
    const std::string member[] = {"<value><struct><member><name>m</name>", "</member></struct></value>"};
    auto depthOf = [](XmlRpcVariant value) {
        int depth = 0;
        while (value.kind() == XmlRpcVariant::KindArray && value.count() > 0) {
            // The element is copied out first because it lives inside the value that the next line
            // overwrites.
            XmlRpcVariant inner = value.element(0);
            value = inner;
            ++depth;
        }
        return depth;
    };
    // 63 arrays around the integer are the deepest text that is still read; the loop below starts
    // at 64.
    EXPECT_EQ(63, depthOf(Read(nested(63, array[0], array[1]))));
    // A deeper reply is malformed as a whole, never read cut short, and even a very deep one cannot exhaust
    // the stack.
    for (const std::string* kind : {array, member}) {
        for (const int depth : {64, 100000}) {
            const std::string text = nested(depth, kind[0], kind[1]);
            std::size_t offset = 0;
            XmlRpcVariant value;
            EXPECT_FALSE(value.readXml(text, offset)) << kind[0] << depth;
            EXPECT_FALSE(value.isValid());
            EXPECT_EQ(0u, offset);
        }
    }
    // A struct at the limit inside an array is refused with the array around it.
    const std::string mixed = "<value><array><data><value><i4>2</i4></value>" + nested(63, member[0], member[1])
        + "</data></array></value>";
    // One array and 63 structs make 64 levels. The array already has a readable first element, yet
    // it is not kept up to there: too much depth fails the whole value, unlike an unreadable
    // element.
    XmlRpcVariant value;
    std::size_t offset = 0;
    EXPECT_FALSE(value.readXml(mixed, offset));
}

TEST(XmlRpcVariantAccess, NeverSetValuesReadAsEmpty)
{
    // The first member call turns the unset value into a struct, and each typed read gives its new
    // member that type with an empty or zero content.
    XmlRpcVariant answer;
    EXPECT_EQ("", answer.member("name").asString());
    EXPECT_EQ(0, answer.member("id").asInt());
    EXPECT_EQ(0.0, answer.member("score").asDouble());
    EXPECT_FALSE(answer.member("flag").asBool());
    EXPECT_EQ(XmlRpcDateTime{}, answer.member("when").asDateTime());
    EXPECT_TRUE(answer.member("bytes").asBinary().empty());
    // Reading has added the six names; a lookup on a value that is not const is not free of
    // effects.
    EXPECT_EQ(6, answer.count());
}

TEST(XmlRpcVariantAccess, TypeErrorsLeaveTheValueAsItWas)
{
    XmlRpcVariant number(5);
    EXPECT_EQ("type error", ThrownMessage([&] { number.asString(); }));
    EXPECT_EQ("type error", ThrownMessage([&] { number.count(); }));
    EXPECT_EQ("type error: expected an array", ThrownMessage([&] { number.element(0); }));
    EXPECT_EQ("type error: expected a struct", ThrownMessage([&] { number.member("x"); }));
    EXPECT_EQ(5, number.asInt());
    // Counting does not give an unset value a type, so it is an error here and not zero.
    EXPECT_EQ("type error", ThrownMessage([] { XmlRpcVariant().count(); }));

    XmlRpcVariant three;
    three.requireArray(3);
    // The const reference selects the element access that cannot grow the array, so index 3 of
    // three elements is a range error. Without const, index 4 further down extends the array to
    // five.
    const XmlRpcVariant& readOnly = three;
    EXPECT_NO_THROW(readOnly.element(2));
    EXPECT_EQ("range error: array index too large", ThrownMessage([&] { readOnly.element(3); }));
    EXPECT_EQ("range error: array index too large", ThrownMessage([&] { three.element(-1); }));
    // Checking an index leaves an unset value unset and throws, where element would have made it
    // an array.
    EXPECT_EQ("type error: expected an array", ThrownMessage([] { XmlRpcVariant().checkIndex(0); }));
    // Requiring a length sets a minimum: asking for 2 does not shorten the array of 3.
    three.requireArray(2);
    EXPECT_EQ(3, three.count());
    three.element(4) = 1;
    EXPECT_EQ(5, three.count());
}

TEST(XmlRpcVariantAccess, CopiesAreDeepAndIndependent)
{
    XmlRpcVariant original;
    original.member("list").element(0) = "first";
    original.member("bytes") = Bytes(3);
    XmlRpcVariant copy = original;
    // asString returns a reference into the value, so this writes to the copy's own nested string;
    // the original must not share it.
    copy.member("list").element(0).asString() = "changed";
    copy.member("bytes").asBinary().push_back(1);
    EXPECT_EQ("first", original.member("list").element(0).asString());
    EXPECT_EQ(3, original.member("bytes").count());
    // Assigning a value to itself must not clear the contents before they are copied.
    copy.assign(copy);
    EXPECT_EQ("changed", copy.member("list").element(0).asString());
    copy.clear();
    EXPECT_FALSE(copy.isValid());
    EXPECT_TRUE(original.isValid());
}

} // namespace
