#include "DateText.h"

#include "Unicode.h"

#include <algorithm>

namespace {

// The decimal number in the characters [first, first + count) of the text, as far as digits go after optional
// blanks and sign; positions past the end read as nothing.
int NumberAt(const char16_t* text, int first, int count)
{
    const int length = static_cast<int>(WideLength(text));
    CString field = CString(text).Mid(std::min(first, length), count);
    field.TrimLeft();
    int i = 0;
    const bool negative = i < field.GetLength() && field[i] == u'-';
    if (negative || (i < field.GetLength() && field[i] == u'+'))
        ++i;
    int value = 0;
    for (; i < field.GetLength() && field[i] >= u'0' && field[i] <= u'9'; ++i)
        value = value * 10 + (field[i] - u'0');
    return negative ? -value : value;
}

} // namespace

std::time_t DateTextToTime(const char16_t* text)
{
    int year = NumberAt(text, 0, 4);
    int month = NumberAt(text, 5, 2);
    int day = NumberAt(text, 8, 2);
    if (year > 2038 || year <= 1970)
        year = 1980;
    if (month < 1 || month > 12)
        month = 1;
    if (day < 1 || day > 31)
        day = 1;
    return CTime(year, month, day, 0, 0, 0).GetTime();
}

CString FormatDateText(const CTime& time)
{
    return time.Format(u"%Y-%m-%d");
}
