/*
 * Drives a date picker by messages to its window, with times passed as SYSTEMTIME or CTime. The
 * CTime forms convert and then call the SYSTEMTIME forms, so each message is sent from one place.
 */
#include "DateTimeCtrl.h"

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

namespace {

SYSTEMTIME ToSystemTime(const CTime& time)
{
    // CTime counts weekdays from 1 (Sunday) and SYSTEMTIME from 0, so a Sunday goes from 1 to 0.
    return SYSTEMTIME{static_cast<WORD>(time.GetYear()), static_cast<WORD>(time.GetMonth()),
        static_cast<WORD>(time.GetDayOfWeek() - 1), static_cast<WORD>(time.GetDay()), static_cast<WORD>(time.GetHour()),
        static_cast<WORD>(time.GetMinute()), static_cast<WORD>(time.GetSecond()), 0};
}

} // namespace

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"SysDateTimePick32", nullptr, style, rect, parent, id);
}

DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME time) const
{
    return static_cast<DWORD>(::SendMessage(m_hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(time)));
}

DWORD CDateTimeCtrl::GetTime(CTime& time) const
{
    SYSTEMTIME shown{};
    const DWORD result = GetTime(&shown);
    // With any other result the caller's time keeps its old value.
    if (result == GDT_VALID)
        time = CTime(shown.wYear, shown.wMonth, shown.wDay, shown.wHour, shown.wMinute, shown.wSecond);
    return result;
}

BOOL CDateTimeCtrl::SetTime(LPSYSTEMTIME time)
{
    return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(time)));
}

BOOL CDateTimeCtrl::SetTime(const CTime& time)
{
    SYSTEMTIME value = ToSystemTime(time);
    return SetTime(&value);
}

BOOL CDateTimeCtrl::SetRange(const CTime* earliest, const CTime* latest)
{
    SYSTEMTIME range[2]{};
    // Only the ends flagged here count; a null end leaves its entry zeroed and its flag unset.
    DWORD which = 0;
    if (earliest) {
        range[0] = ToSystemTime(*earliest);
        which |= GDTR_MIN;
    }
    if (latest) {
        range[1] = ToSystemTime(*latest);
        which |= GDTR_MAX;
    }
    return static_cast<BOOL>(SendMessage(DTM_SETRANGE, which, reinterpret_cast<LPARAM>(range)));
}
