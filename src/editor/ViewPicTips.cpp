/*
 * Shows one bitmap resource in a scrolling view over a plain background. SetTipBitmap swaps the
 * picture and records its size, from which both the scroll range and the drawing origin are worked
 * out. It neither repaints nor sets the scroll range; OnSize and OnDraw do the latter from the
 * recorded size.
 */
#include "ViewPicTips.h"

#include "DC.h"

namespace {

constexpr int kTipMargin = 5;
constexpr int kEmptyTipScroll = 100;
constexpr COLORREF kTipsBackground = RGB(245, 246, 250);

// The picture's start along one side: centred while it fits, else at the margin.
int TipStart(int client, int picture)
{
    // A 200-pixel picture in a 300-pixel client starts at 50; in a 150-pixel client it starts at
    // 5.
    return picture < client ? (client - picture) / 2 : kTipMargin;
}

} // namespace

IMPLEMENT_DYNCREATE(CViewPicTips, CScrollView)

BEGIN_MESSAGE_MAP(CViewPicTips, CScrollView)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CViewPicTips::SetTipBitmap(UINT bitmapId)
{
    if (bitmapId == 0)
        return FALSE;
    // Dropping the old picture first means a failed load leaves an empty view, not the previous
    // tip.
    ClearTip();
    BITMAP info{};
    if (!m_tip.LoadBitmap(bitmapId) || !m_tip.GetBitmap(&info)) {
        // Also releases a bitmap that loaded but whose size could not be read.
        ClearTip();
        return FALSE;
    }
    m_width = info.bmWidth;
    m_height = info.bmHeight;
    return TRUE;
}

void CViewPicTips::ClearTip()
{
    m_tip.DeleteObject();
    m_width = 0;
    m_height = 0;
}

CPoint CViewPicTips::TipOrigin(CSize client) const
{
    return CPoint(TipStart(client.cx, m_width), TipStart(client.cy, m_height));
}

CSize CViewPicTips::ScrollExtent() const
{
    return CSize(m_width + 2 * kTipMargin, m_height + 2 * kTipMargin);
}

void CViewPicTips::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    SetScrollSizes(MM_TEXT, CSize(kEmptyTipScroll, kEmptyTipScroll));
}

void CViewPicTips::OnSize(UINT type, int cx, int cy)
{
    CScrollView::OnSize(type, cx, cy);
    SetScrollSizes(MM_TEXT, ScrollExtent());
}

BOOL CViewPicTips::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kTipsBackground);
    return TRUE;
}

void CViewPicTips::OnDraw(CDC* dc)
{
    // Renewed at each paint because SetTipBitmap leaves the range alone; otherwise a new tip would
    // keep the old one's range until the next resize.
    SetScrollSizes(MM_TEXT, ScrollExtent());
    if (!m_tip.GetSafeHandle())
        return;
    CRect client;
    GetClientRect(&client);
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    CBitmap* old = memory.SelectObject(&m_tip);
    const CPoint origin = TipOrigin(client.Size());
    dc->BitBlt(origin.x, origin.y, m_width, m_height, &memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before ClearTip can delete it.
    memory.SelectObject(old);
}
