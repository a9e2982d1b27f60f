/*
 * Pins down what the text class gives for formatting, substrings, searching, editing, case
 * folding, tokenizing and raw buffer access. The tests build their own strings and compare the
 * results with literals. Formatting goes through Fmt, which starts from an empty string, so a
 * table can hold expected and actual texts side by side.
 */
#include "CString.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    CString expected;
    CString actual;
};

CString Fmt(const char16_t* format, const auto&... args)
{
    CString s;
    s.Format(format, args...);
    return s;
}

TEST(CStringFormat, ConversionsFlagsAndWidths)
{
    const CString name(u"图片");
    // The texts are formatted while the table is built. For %*.*f the 6 and the 2 are taken as
    // width and precision before 1.5, which gives two spaces and 1.50. 0xFFFFFFFFu under %d reads
    // the same 32 bits as -1.
    const FormatCase cases[] = {
        {u"42,-7,", Fmt(u"%d,%i,", 42, -7)},
        {u"   42|42   |00042", Fmt(u"%5d|%-5d|%05d", 42, 42, 42)},
        {u"ff FF 377", Fmt(u"%x %X %o", 255, 255, 255)},
        {u"3.14 1.5e+00", Fmt(u"%.2f %.1e", 3.14159, 1.5)},
        {u"  1.50 GB (x y)", Fmt(u"%*.*f GB (%s %s)", 6, 2, 1.5, u"x", u"y")},
        {u"图片 and abc", Fmt(u"%s and %S", name, "abc")},
        {u"[  ab][ab  ][a]", Fmt(u"[%4s][%-4s][%.1s]", u"ab", u"ab", u"ab")},
        {u"100%", Fmt(u"%d%%", 100)},
        {u"9000000000 4294967295", Fmt(u"%I64d %u", 9000000000LL, 0xFFFFFFFFu)},
        {u"-1", Fmt(u"%d", 0xFFFFFFFFu)},
        {u"x=A", Fmt(u"x=%c", u'A')},
        // Missing arguments and mismatched kinds give a defined text, never garbage.
        {u"0 ", Fmt(u"%d %s")},
        {u"0|12", Fmt(u"%d|%s", u"text", 12)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.actual);
}

TEST(CStringFormat, AppendFormatKeepsWhatWasThere)
{
    CString s(u"ids:");
    for (int id : {3, 14, 15})
        s.AppendFormat(u"%d,", id);
    EXPECT_EQ(CString(u"ids:3,14,15,"), s);
}

TEST(CString, SubstringsClampToTheText)
{
    const CString s(u"abcdef");
    EXPECT_EQ(CString(u"cd"), s.Mid(2, 2));
    EXPECT_EQ(CString(u"ef"), s.Mid(4, 100));
    EXPECT_EQ(CString(u""), s.Mid(10));
    // A negative start counts as 0, and a start past the end gives an empty text.
    EXPECT_EQ(CString(u"abcdef"), s.Mid(-3));
    EXPECT_EQ(CString(u"ab"), s.Left(2));
    EXPECT_EQ(CString(u"abcdef"), s.Left(99));
    EXPECT_EQ(CString(u"def"), s.Right(3));
    EXPECT_EQ(CString(u""), s.Right(-1));
}

TEST(CString, FindAndReverseFind)
{
    const CString s(u"a/b/c.jpg");
    EXPECT_EQ(1, s.Find(u'/'));
    // The search begins at the given index: from 2 it meets the slash at 3, from 4 just "c.jpg" is
    // left.
    EXPECT_EQ(3, s.Find(u'/', 2));
    EXPECT_EQ(-1, s.Find(u'/', 4));
    EXPECT_EQ(-1, s.Find(u'/', 100));
    EXPECT_EQ(5, s.Find(u".jpg"));
    EXPECT_EQ(3, s.ReverseFind(u'/'));
    EXPECT_EQ(-1, s.ReverseFind(u'x'));
    EXPECT_EQ(1, s.FindOneOf(u"./"));
}

TEST(CString, EditingOperations)
{
    CString s(u"  it's a 'test'  ");
    s.Trim();
    EXPECT_EQ(CString(u"it's a 'test'"), s);
    // Three quotes become six, the count that Remove reports below.
    EXPECT_EQ(3, s.Replace(u"'", u"''"));
    EXPECT_EQ(CString(u"it''s a ''test''"), s);
    EXPECT_EQ(6, s.Remove(u'\''));
    s.Insert(0, u"[");
    s.Insert(s.GetLength(), u']');
    EXPECT_EQ(CString(u"[its a test]"), s);
    s.Delete(1, 4);
    EXPECT_EQ(CString(u"[a test]"), s);
    CString t(u"xxhixx");
    EXPECT_EQ(CString(u"hi"), t.Trim(u'x'));
}

TEST(CString, CaseFoldsAsciiOnly)
{
    CString s(u"Ab Ç 图");
    EXPECT_EQ(CString(u"ab Ç 图"), CString(s).MakeLower());
    EXPECT_EQ(CString(u"AB Ç 图"), CString(s).MakeUpper());
    EXPECT_EQ(0, CString(u"PHOTO.JPG").CompareNoCase(u"photo.jpg"));
    EXPECT_LT(CString(u"a").CompareNoCase(u"B"), 0);
    // Compare goes by code: b is 0x62 and B is 0x42.
    EXPECT_GT(CString(u"b").Compare(u"B"), 0);
    EXPECT_LT(CString(u"ab").Compare(u"abc"), 0);
}

TEST(CString, TokenizeSkipsEmptyTokens)
{
    const CString s(u"1,,22,333,");
    int pos = 0;
    std::vector<CString> tokens;
    // pos turns -1 when no token is left, so it is tested before the push.
    for (CString t = s.Tokenize(u",", pos); pos != -1; t = s.Tokenize(u",", pos))
        tokens.push_back(t);
    EXPECT_EQ((std::vector<CString>{u"1", u"22", u"333"}), tokens);
}

TEST(CString, BufferAccess)
{
    CString s;
    char16_t* p = s.GetBuffer(10);
    p[0] = u'o';
    p[1] = u'k';
    p[2] = 0;
    // The length comes from the zero written at index 2, not from the 10 asked for.
    s.ReleaseBuffer();
    EXPECT_EQ(CString(u"ok"), s);
    EXPECT_EQ(2, s.GetLength());
}

TEST(CString, ConcatenationAndComparison)
{
    const CString a(u"a");
    EXPECT_EQ(CString(u"abc"), a + u"b" + CString(u"c"));
    EXPECT_EQ(CString(u"xa"), u'x' + a);
    EXPECT_TRUE(a == u"a");
    EXPECT_TRUE(u"b" != a);
    EXPECT_TRUE(CString(u"a") < CString(u"b"));
    EXPECT_EQ(CString(u"ééé"), CString(u'é', 3));
    EXPECT_EQ(CString(u"héllo"), CString("h\xC3\xA9llo"));
}

} // namespace
