#pragma once
// Date pickers (window class "SysDateTimePick32"): a date typed in place or chosen from a drop-down calendar
// (a hosted date edit). The user's changes reach the parent as DTN_DATETIMECHANGE; the program's do not.

#include "CommCtrl.h"
#include "Time.h"
#include "Wnd.h"

class CDateTimeCtrl : public CWnd {
    DECLARE_DYNAMIC(CDateTimeCtrl)

public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // GDT_VALID with the date shown (and the time of day the program last gave), GDT_ERROR without a window.
    DWORD GetTime(LPSYSTEMTIME time) const;
    DWORD GetTime(CTime& time) const;
    BOOL SetTime(LPSYSTEMTIME time);
    BOOL SetTime(const CTime& time);
    // Either end may be null (left as it is).
    BOOL SetRange(const CTime* earliest, const CTime* latest);
};
