/*
 * Paints and handles one bar in two ways, asking IsCollapsible at each paint, hit test, press and
 * move. The collapsible bar keeps no folded flag: its place in the parent is the state, which a
 * click changes by moving the bar and the next paint reads to pick the arrow. The splitter leaves
 * the press to the base class and follows the cursor while IsPressed holds. Both ways move the bar
 * through MoveAndRelayout.
 */
#include "BottomBar.h"

#include "OffscreenDC.h"
#include "PaneDrawing.h"
#include "StringTable.h"
#include "UiFont.h"

namespace {

constexpr UINT kArrowPanelOpen = 58;
constexpr UINT kArrowPanelFolded = 59;
constexpr UINT kBarBackground = 554;
constexpr UINT kSelectedCountText = 41356;
constexpr COLORREF kTitleColour = RGB(118, 118, 118);
constexpr int kArrowRightOffset = 23;
constexpr int kGripWidth = 18;
constexpr int kTopDragMargin = 288;
constexpr int kBottomDragMargin = 90;

} // namespace

BEGIN_MESSAGE_MAP(CBottomBar, CSplitterStatic)
ON_WM_PAINT()
ON_WM_NCHITTEST()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void CBottomBar::SetTitle(const CString& title)
{
    m_title = title;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Does not redraw; the new caption appears with the next paint.
void CBottomBar::SetTitleId(UINT stringId)
{
    m_captionStringId = stringId;
}

bool CBottomBar::IsFolded() const
{
    return RectInParent().bottom >= ParentClientRect().bottom;
}

void CBottomBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    COffscreenDC offscreen(&dc, client);
    if (IsCollapsible())
        PaintCollapsible(offscreen, client);
    else
        PaintSplitter(offscreen, client);
}

void CBottomBar::PaintCollapsible(CDC& dc, const CRect& client)
{
    m_arrowBitmap = IsFolded() ? kArrowPanelFolded : kArrowPanelOpen;

    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap background;
    if (background.LoadBitmap(kBarBackground)) {
        BITMAP info{};
        background.GetBitmap(&info);
        CBitmap* old = memory.SelectObject(&background);
        // Only the leftmost pixel column of the bitmap is used, stretched across, so each row of
        // the bar has one colour at whatever width.
        dc.StretchBlt(
            client.left, client.top, client.Width(), client.Height(), &memory, 0, 0, 1, info.bmHeight, SRCCOPY);
        memory.SelectObject(old);
    }
    CBitmap arrow;
    if (arrow.LoadBitmap(m_arrowBitmap)) {
        BITMAP info{};
        arrow.GetBitmap(&info);
        CBitmap* old = memory.SelectObject(&arrow);
        dc.BitBlt(client.right - kArrowRightOffset, client.top, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(old);
    }

    const int selected = m_frame.GetSelectedPictureCount();
    CString text = m_title;
    // From two pictures on, the count replaces the title for this paint; m_title is kept. The
    // string resource needs one integer field for the count.
    if (selected >= 2)
        text.Format(LoadStringResource(kSelectedCountText), selected);
    CFont* oldFont = dc.SelectObject(&g_uiFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kTitleColour);
    CRect textRect(client);
    dc.DrawText(text, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(oldFont);
}

void CBottomBar::PaintSplitter(CDC& dc, const CRect& client)
{
    const CRect grip(client.left, client.top, client.left + kGripWidth, client.bottom);
    CRect caption(client.left + kGripWidth, client.top, client.right, client.bottom);
    DrawStretchedBitmap(&dc, &grip, m_gripBitmap);
    DrawStretchedBitmap(&dc, &caption, m_captionBitmap);
    DrawPaneCaption(&dc, &caption, m_captionStringId);
}

LRESULT CBottomBar::OnNcHitTest(CPoint point)
{
    if (!IsCollapsible()) {
        ::SetCursor(LoadCursor(nullptr, IDC_SIZENS));
        // HTCLIENT makes the bar take the mouse itself; a static control by default lets it
        // through to the window below.
        return HTCLIENT;
    }
    CPoint client = point;
    ScreenToClient(&client);
    CRect clientRect;
    GetClientRect(&clientRect);
    if (!clientRect.PtInRect(client))
        return CSplitterStatic::OnNcHitTest(point);
    ::SetCursor(ProgramCursor());
    return HTCLIENT;
}

void CBottomBar::OnLButtonDown(UINT flags, CPoint point)
{
    if (!IsCollapsible()) {
        CSplitterStatic::OnLButtonDown(flags, point);
        return;
    }
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point))
        return;
    const int frameBottom = ParentClientRect().bottom;
    // With a parent 600 high, the folded bar spans 579 to 600. Opening moves its top to 600 − 80 −
    // 21 = 499, so it ends at 520 and leaves 80 pixels for the panel.
    if (RectInParent().bottom == frameBottom) {
        m_arrowBitmap = kArrowPanelOpen;
        MoveAndRelayout(0, frameBottom - kPanelHeight - kBarHeight);
    } else {
        m_arrowBitmap = kArrowPanelFolded;
        MoveAndRelayout(0, frameBottom - kBarHeight);
    }
}

void CBottomBar::OnMouseMove(UINT flags, CPoint point)
{
    if (!IsCollapsible() && IsPressed()) {
        // The limits are checked in screen coordinates. With limits 1 and a parent from 100 to
        // 900, the cursor may be at 388 to 810; with limits 0 and a bar 21 high, at 100 to 879.
        CPoint cursor = point;
        ClientToScreen(&cursor);
        CRect parent;
        GetParent()->GetWindowRect(&parent);
        CRect bar;
        GetWindowRect(&bar);
        // Judged by where the bar would go: a bar judged by where it is could never come back once its
        // bottom had passed the parent's.
        const bool outside = m_dragLimits == 1
            ? cursor.y < parent.top + kTopDragMargin || cursor.y > parent.bottom - kBottomDragMargin
            : cursor.y < parent.top || cursor.y + bar.Height() > parent.bottom;
        // A move outside is dropped, not clamped, so the bar stays at its last accepted place.
        if (!outside) {
            GetParent()->ScreenToClient(&cursor);
            MoveAndRelayout(RectInParent().left, cursor.y);
        }
    }
    CSplitterStatic::OnMouseMove(flags, point);
}
