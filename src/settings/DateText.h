#pragma once
// The catalogue's date text, "year-month-day", as it is stored in its rows.

#include "CString.h"
#include "Time.h"

#include <ctime>

// Local midnight of the day in a "year-month-day" text read at character positions 0, 5 and 8; a year above
// 2038 or not above 1970 becomes 1980, a month outside 1 to 12 and a day outside 1 to 31 become 1.
std::time_t DateTextToTime(const char16_t* text);
// "%Y-%m-%d" of the local date.
CString FormatDateText(const CTime& time);
