/*
 * Turns mouse input on a side bar into moves of that bar, leaving the panes to the parent's
 * layout. A press on the grip goes to Fold, a press elsewhere to the base, which captures the
 * mouse so that OnMouseMove can drag. Both ways end in MoveAndRelayout. No folded flag is kept:
 * the bar's position against the parent's edge tells whether the pane is open, and OnPaint derives
 * the grip picture from it again.
 */
#include "SideSplitter.h"

#include "OffscreenDC.h"

namespace {

// 57 points towards the right-hand window edge, 193 towards the left-hand one.
constexpr UINT kGripTowardsRight = 57;
constexpr UINT kGripTowardsLeft = 193;
constexpr COLORREF kBarFill = RGB(205, 205, 205);
constexpr int kBarWidth = 7;
constexpr int kGripHalfHeight = 60;
// Where an unfolded bar goes: the left one 200 pixels from the frame's left edge, the right one 207 pixels
// from its right edge.
constexpr int kLeftPaneWidth = 200;
constexpr int kRightPaneWidth = 200;
// The room a drag keeps between a bar and the caption bar on the other side.
constexpr int kCaptionClearance = 300;

} // namespace

BEGIN_MESSAGE_MAP(CSideSplitter, CSplitterStatic)
ON_WM_NCHITTEST()
ON_WM_MOUSEMOVE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CSideSplitter::SetSide(int side)
{
    m_side = side;
    m_gripBitmap = side == 1 ? kGripTowardsRight : kGripTowardsLeft;
}

CRect CSideSplitter::GripRect(const CRect& client)
{
    // A bar 600 pixels high has its middle at 300, so the band runs from 240 to 360.
    const int mid = (client.bottom - client.top) / 2;
    return {client.left, mid - kGripHalfHeight, client.right, mid + kGripHalfHeight};
}

LRESULT CSideSplitter::OnNcHitTest(CPoint point)
{
    // A locked bar takes the base's answer. Otherwise the cursor is chosen here, since the base's
    // OnSetCursor leaves it alone, and HTCLIENT brings the mouse messages to the bar.
    if (IsLocked())
        return CSplitterStatic::OnNcHitTest(point);
    ScreenToClient(&point);
    CRect client;
    GetClientRect(&client);
    ::SetCursor(GripRect(client).PtInRect(point) ? ProgramCursor() : LoadCursor(nullptr, IDC_SIZEWE));
    return HTCLIENT;
}

void CSideSplitter::OnLButtonDown(UINT flags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (!IsLocked() && GripRect(client).PtInRect(point)) {
        // Returning before the base handler means no capture and no pressed state, so a grip click
        // can't become a drag.
        Fold();
        return;
    }
    CSplitterStatic::OnLButtonDown(flags, point);
}

void CSideSplitter::Fold()
{
    const CRect bar = RectInParent();
    if (m_side == 0) {
        const bool open = bar.left > 0;
        m_gripBitmap = open ? kGripTowardsRight : kGripTowardsLeft;
        MoveAndRelayout(open ? 0 : kLeftPaneWidth, bar.top);
        return;
    }
    const CRect frame = ParentClientRect();
    // In a client area 1000 wide an open bar spans 793 to 800; folded it spans 993 to 1000 and
    // touches the edge.
    const bool open = bar.right < frame.right;
    m_gripBitmap = open ? kGripTowardsLeft : kGripTowardsRight;
    MoveAndRelayout(open ? frame.right - kBarWidth : frame.right - kRightPaneWidth - kBarWidth, bar.top);
}

void CSideSplitter::OnMouseMove(UINT flags, CPoint point)
{
    if (IsPressed() && !IsLocked()) {
        CPoint cursor = point;
        ClientToScreen(&cursor);
        CRect moved;
        GetWindowRect(&moved);
        // The bar keeps its 7 pixels with the cursor on the third. A move past a limit is dropped,
        // not clamped, so the bar stays at its last accepted place.
        moved.left = cursor.x - 2;
        moved.right = cursor.x + 5;
        if (m_side == 0 && moved.right > m_frame.GetCaptionEdge(1) - kCaptionClearance)
            return;
        if (m_side == 1) {
            CRect frame;
            GetParent()->GetWindowRect(&frame);
            if (moved.left < m_frame.GetCaptionEdge(0) + kCaptionClearance || moved.right > frame.right)
                return;
        }
        GetParent()->ScreenToClient(&moved);
        MoveAndRelayout(moved.left, RectInParent().top);
    }
    CSplitterStatic::OnMouseMove(flags, point);
}

void CSideSplitter::GripFromPosition()
{
    const CRect bar = RectInParent();
    if (m_side == 0)
        m_gripBitmap = bar.left > 0 ? kGripTowardsLeft : kGripTowardsRight;
    else
        m_gripBitmap = bar.right < ParentClientRect().right ? kGripTowardsRight : kGripTowardsLeft;
}

void CSideSplitter::OnPaint()
{
    CPaintDC dc(this);
    // Drags and parent layouts move the bar without touching the grip, so it is brought up to date
    // before drawing.
    GripFromPosition();
    CRect client;
    GetClientRect(&client);
    COffscreenDC offscreen(&dc, client);
    offscreen.FillSolidRect(&client, kBarFill);
    if (IsLocked())
        return;
    CBitmap grip;
    if (!grip.LoadBitmap(m_gripBitmap))
        return;
    BITMAP info{};
    grip.GetBitmap(&info);
    CDC gripDC;
    gripDC.CreateCompatibleDC(&dc);
    CBitmap* old = gripDC.SelectObject(&grip);
    offscreen.BitBlt(0, GripRect(client).top, kBarWidth, info.bmHeight, &gripDC, 0, 0, SRCCOPY);
    gripDC.SelectObject(old);
}
