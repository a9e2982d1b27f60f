/*
 * Feeds literal inputs to the shared text, date and folder list helpers and compares what comes
 * back, without opening a window. The tests that use tables stream the failing input as UTF-8, so
 * a broken row can be told from its neighbours.
 */
#include "SharedHelpers.h"
#include "StatusSettings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedHelpers, Md5HexStringTakesExactlyTheCount)
{
    // The array holds four bytes, the three letters and the terminating null, so a count of 4
    // still reads inside it.
    const unsigned char abc[] = "abc";
    EXPECT_EQ(CString(u"900150983cd24fb0d6963f7d28e17f72"), Md5HexString(abc, 3));
    EXPECT_EQ(CString(u"d41d8cd98f00b204e9800998ecf8427e"), Md5HexString(abc, 0));
    EXPECT_NE(Md5HexString(abc, 3), Md5HexString(abc, 4)) << "the terminator counts when asked for";
}

TEST(SharedHelpers, PictureFileNames)
{
    // Case differs on both sides: .JPEG has to match a.b.jpeg and .jpg has to match PHOTO.JPG.
    g_pictureExtensions = {u".jpg", u".JPEG", u".png"};
    const std::pair<const char16_t*, BOOL> cases[] = {
        {u"photo.jpg", TRUE},
        {u"PHOTO.JPG", TRUE},
        {u"a.b.jpeg", TRUE},
        {u"photo.jpg.txt", FALSE},
        {u"jpg", FALSE},
        {u".png", TRUE},
        {u"noextension", FALSE},
        {u"x.pn", FALSE},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(expected, IsPictureFileName(name)) << WideToUtf8(name);
}

TEST(SharedHelpers, DateTextsBecomeLocalMidnight)
{
    // A field out of range is replaced alone: month 13 and day 40 both become 1, while 1970 and
    // 2039 become 1980 and keep 5 May.
    const struct {
        const char16_t* text;
        int year, month, day;
    } cases[] = {
        {u"2007-06-15", 2007, 6, 15},
        {u"2007-13-40", 2007, 1, 1},
        {u"1970-05-05", 1980, 5, 5},
        {u"2039-05-05", 1980, 5, 5},
        {u"2038-12-31", 2038, 12, 31},
        {u"2007-3-5 10:2:3", 2007, 3, 1}, // one-digit fields are read where they fall
        {u"", 1980, 1, 1},
    };
    for (const auto& c : cases) {
        const CTime t(DateTextToTime(c.text));
        EXPECT_EQ(c.year, t.GetYear()) << WideToUtf8(c.text);
        EXPECT_EQ(c.month, t.GetMonth()) << WideToUtf8(c.text);
        EXPECT_EQ(c.day, t.GetDay()) << WideToUtf8(c.text);
        EXPECT_EQ(0, t.GetHour() + t.GetMinute() + t.GetSecond()) << WideToUtf8(c.text);
    }
    EXPECT_EQ(CString(u"2007-06-15"), FormatDateText(CTime(DateTextToTime(u"2007-06-15"))));
}

TEST(SharedHelpers, NameIndexLetters)
{
    const struct {
        const char16_t* name;
        int kind;
        const char16_t* letter;
    } cases[] = {
        {u"apple", 0, u"A"},
        {u"Zoo", 0, u"Z"},
        {u"7up", 1, u"7"},
        {u"!bang", 2, u"!"},
        {u"", -1, u""},
        {u"啊", 0, u"A"},
        {u"中国", 0, u"Z"},
        {u"齐", 0, u"Q"},
        {u"家", 0, u"J"},
        {u"亍", 2, u"亍"},
        {u"あい", 2, u"あ"},
        {u"😀x", 2, u"😀"},
    };
    for (const auto& c : cases) {
        // The old text shows that the empty name clears the letter instead of leaving it
        // untouched.
        CString letter(u"stale");
        EXPECT_EQ(c.kind, GetNameIndexLetter(c.name, &letter)) << WideToUtf8(c.name);
        EXPECT_EQ(CString(c.letter), letter) << WideToUtf8(c.name);
    }
}

TEST(SharedHelpers, RemovePathsUnderFolder)
{
    std::vector<ScanFolderRecord> records
        = {{u"/home/a", 0}, {u"/home/a/b", 1}, {u"/home/ab", 2}, {u"/home/A", 0}, {u"/mnt", 2}};
    // The comparison minds case, so /home/A stays, and the survivors keep their order.
    RemovePathsUnderFolder(records, {u"/home/a", 0});
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(CString(u"/home/A"), records[0].path);
    EXPECT_EQ(CString(u"/mnt"), records[1].path);
}

} // namespace
