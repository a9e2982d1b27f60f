/*
 * Gives the bar tests their parent frame, which tallies layout requests, and a helper that turns a
 * window's screen rectangle into its parent's coordinates.
 */
#include "BarsTestSupport.h"

namespace mlt::test {

BEGIN_MESSAGE_MAP(CStandInBarFrame, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CStandInBarFrame::Create(const CRect& screenRect)
{
    return CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, screenRect, nullptr, 0);
}

void CStandInBarFrame::OnSize(UINT type, int cx, int cy)
{
    // All three values must be zero, so an ordinary resize is not counted.
    if (type == 0 && cx == 0 && cy == 0)
        ++layoutRequests;
    CWnd::OnSize(type, cx, cy);
}

CRect RectInParent(const CWnd& window)
{
    CRect rect;
    window.GetWindowRect(&rect);
    window.GetParent()->ScreenToClient(&rect);
    return rect;
}

} // namespace mlt::test
