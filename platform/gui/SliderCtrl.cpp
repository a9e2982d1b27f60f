/*
 * Wraps a trackbar window: Create makes it, and the other methods become TBM_ messages to it. The
 * object keeps no copy of the range, position or ticks, so a getter reads what the control holds
 * at that moment. Create has to come first, since the messages go to m_hWnd.
 */
#include "SliderCtrl.h"

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"msctls_trackbar32", nullptr, style, rect, parent, id);
}

void CSliderCtrl::GetRange(int& minimum, int& maximum) const
{
    minimum = GetRangeMin();
    maximum = GetRangeMax();
}

int CSliderCtrl::GetRangeMin() const
{
    return static_cast<int>(::SendMessage(m_hWnd, TBM_GETRANGEMIN, 0, 0));
}

int CSliderCtrl::GetRangeMax() const
{
    return static_cast<int>(::SendMessage(m_hWnd, TBM_GETRANGEMAX, 0, 0));
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw)
{
    // The minimum goes out without a redraw, so the caller's flag counts once, with the maximum:
    // SetRange(0, 10, TRUE) sends 0 with FALSE, then 10 with TRUE. Between the two messages the
    // control has the new minimum and the old maximum.
    SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
    SendMessage(TBM_SETRANGEMAX, redraw, maximum);
}

void CSliderCtrl::SetRangeMin(int minimum, BOOL redraw)
{
    SendMessage(TBM_SETRANGEMIN, redraw, minimum);
}

void CSliderCtrl::SetRangeMax(int maximum, BOOL redraw)
{
    SendMessage(TBM_SETRANGEMAX, redraw, maximum);
}

int CSliderCtrl::GetPos() const
{
    return static_cast<int>(::SendMessage(m_hWnd, TBM_GETPOS, 0, 0));
}

void CSliderCtrl::SetPos(int position)
{
    // TRUE is the redraw flag, so the thumb is redrawn on every call.
    SendMessage(TBM_SETPOS, TRUE, position);
}

int CSliderCtrl::GetPageSize() const
{
    return static_cast<int>(::SendMessage(m_hWnd, TBM_GETPAGESIZE, 0, 0));
}

int CSliderCtrl::SetPageSize(int size)
{
    // The answer is the page size that was set before.
    return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size));
}

int CSliderCtrl::GetLineSize() const
{
    return static_cast<int>(::SendMessage(m_hWnd, TBM_GETLINESIZE, 0, 0));
}

int CSliderCtrl::SetLineSize(int size)
{
    return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size));
}

void CSliderCtrl::SetTicFreq(int frequency)
{
    SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency));
}

BOOL CSliderCtrl::SetTic(int position)
{
    return static_cast<BOOL>(SendMessage(TBM_SETTIC, 0, position));
}

void CSliderCtrl::ClearTics(BOOL redraw)
{
    SendMessage(TBM_CLEARTICS, redraw);
}

UINT CSliderCtrl::GetNumTics() const
{
    return static_cast<UINT>(::SendMessage(m_hWnd, TBM_GETNUMTICS, 0, 0));
}

void CSliderCtrl::GetThumbRect(LPRECT rect) const
{
    ::SendMessage(m_hWnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(rect));
}

void CSliderCtrl::GetChannelRect(LPRECT rect) const
{
    ::SendMessage(m_hWnd, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(rect));
}
