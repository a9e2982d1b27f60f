/*
 * Converts between a stored count of seconds and calendar fields through the C library. Each
 * getter and Format() breaks the count down afresh, so nothing is cached and local results follow
 * the time zone in force at the call.
 */
#include "Time.h"

#include "Unicode.h"

CTime::CTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    // The C fields count years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    m_time = std::mktime(&tm);
}

CTime CTime::GetCurrentTime()
{
    return CTime(std::time(nullptr));
}

std::tm CTime::Local() const
{
    std::tm tm{};
    localtime_r(&m_time, &tm);
    return tm;
}

int CTime::GetYear() const
{
    return Local().tm_year + 1900;
}
int CTime::GetMonth() const
{
    return Local().tm_mon + 1;
}
int CTime::GetDay() const
{
    return Local().tm_mday;
}
int CTime::GetHour() const
{
    return Local().tm_hour;
}
int CTime::GetMinute() const
{
    return Local().tm_min;
}
int CTime::GetSecond() const
{
    return Local().tm_sec;
}
int CTime::GetDayOfWeek() const
{
    return Local().tm_wday + 1;
}

std::tm CTime::Utc() const
{
    std::tm tm{};
    gmtime_r(&m_time, &tm);
    return tm;
}

namespace {

CString FormatTm(const std::tm& tm, const char16_t* format)
{
    const std::string pattern = WideToUtf8(format);
    if (pattern.empty())
        return CString();
    // The 8-byte pattern "%Y-%m-%d" gets a buffer of 128 bytes. strftime returns 0 when the text
    // does not fit, which gives an empty string.
    std::string out(64 + pattern.size() * 8, '\0');
    const size_t n = std::strftime(out.data(), out.size(), pattern.c_str(), &tm);
    out.resize(n);
    return Utf8ToCString(out);
}

} // namespace

CString CTime::Format(const char16_t* format) const
{
    return FormatTm(Local(), format);
}

CString CTime::FormatGmt(const char16_t* format) const
{
    return FormatTm(Utc(), format);
}
