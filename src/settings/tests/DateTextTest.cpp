/*
 * Checks that a date text becomes local midnight of that day and formats back to the same text. A
 * month or day out of range becomes 1, and a year out of range becomes 1980.
 */
#include "DateText.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace {

TEST(DateText, BecomesLocalMidnight)
{
    // The one-digit case has a space and the hour's 1 at offset 8, where the day is read, hence
    // day 1 and not 5.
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

} // namespace
