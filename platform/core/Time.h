#pragma once
// CTime: a point in time in whole seconds since 1970 (UTC), read and written in local time.

#include "CString.h"

#include <ctime>

class CTime {
public:
    CTime() = default;
    CTime(std::time_t t) : m_time(t) {}
    // Local time; fields out of range are normalised as mktime does.
    CTime(int year, int month, int day, int hour, int minute, int second);

    static CTime GetCurrentTime();

    std::time_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday … 7 = Saturday.
    int GetDayOfWeek() const;

    // strftime conversions (%Y %m %d %H %M %S …) in local time.
    CString Format(const char16_t* format) const;
    // The same in UTC.
    CString FormatGmt(const char16_t* format) const;

    friend bool operator==(const CTime&, const CTime&) = default;
    friend auto operator<=>(const CTime&, const CTime&) = default;

private:
    std::tm Local() const;
    std::tm Utc() const;

    std::time_t m_time = 0;
};
