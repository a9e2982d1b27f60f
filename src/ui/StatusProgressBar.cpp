/*
 * Converts a position in a range into pixel edges and composes the bar's picture from them off
 * screen. Layout is the centre: position changes, the timer and background erases lead to it, and
 * it first follows the host, then recomputes the edges, and repaints only if something differs.
 * OnPaint merely copies the kept picture. The bar reads its host in every layout and in its
 * destructor, so the host object must outlive it.
 */
#include "StatusProgressBar.h"

#include <algorithm>
#include <cstdint>

namespace {

// The default nine segments (90 × 16); an id of our own, kept with the program's bitmaps.
constexpr UINT kDefaultSegments = 30001;
constexpr int kSegments = 9;
constexpr UINT kLayoutPeriod = 500;

// The values are the segments' places in the bitmap from left to right; DrawSegment multiplies
// them by the segment width, so the order must match the picture.
enum Segment { LeftCap, BeforeBar, BarStart, MiddleMark, Body, BarEnd, AfterBar, EmptyTrack, RightCap };

} // namespace

BEGIN_MESSAGE_MAP(CStatusProgressBar, CStatic)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

CStatusProgressBar::CStatusProgressBar(CWnd* host, int upper, CBitmap* bitmap) : m_upper(upper), m_host(host)
{
    CWnd* parent = host ? host->GetParent() : nullptr;
    if (!parent)
        return;
    CRect rect;
    host->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    // Without a window the object still tracks its position; Layout and the destructor check the
    // handle and do nothing.
    if (!CreateEx(WS_EX_STATICEDGE, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, rect, parent, 0xFFFF))
        return;
    m_barRect = rect;
    // The pixels are copied, so the caller's bitmap isn't needed after construction.
    if (bitmap && bitmap->GetSafeHandle()) {
        BITMAP info{};
        bitmap->GetBitmap(&info);
        CDC screen;
        screen.CreateCompatibleDC(nullptr);
        m_source.CreateCompatibleBitmap(&screen, info.bmWidth, info.bmHeight);
        CDC from;
        from.CreateCompatibleDC(nullptr);
        CBitmap* oldFrom = from.SelectObject(bitmap);
        CBitmap* oldTo = screen.SelectObject(&m_source);
        screen.BitBlt(0, 0, info.bmWidth, info.bmHeight, &from, 0, 0, SRCCOPY);
        screen.SelectObject(oldTo);
        from.SelectObject(oldFrom);
    } else {
        m_source.LoadBitmap(kDefaultSegments);
    }
    CRect client;
    GetClientRect(&client);
    PrepareSegments(client.Height());
    m_lower = 0;
    m_start = m_position = 0;
    m_step = 1;
    SetPos(m_lower, FALSE);
    // The object's address serves as timer id; OnTimer passes other ids to the base.
    SetTimer(reinterpret_cast<UINT_PTR>(this), kLayoutPeriod);
    Layout();
}

CStatusProgressBar::~CStatusProgressBar()
{
    if (!GetSafeHwnd())
        return;
    ShowWindow(SW_HIDE);
    // The area the bar covered belongs to the host again and must be redrawn.
    if (m_host && m_host->GetSafeHwnd())
        m_host->Invalidate();
    KillTimer(reinterpret_cast<UINT_PTR>(this));
    DestroyWindow();
}

void CStatusProgressBar::PrepareSegments(int height)
{
    const CSize size = m_source.GetBitmapDimension();
    m_segmentHeight = std::max(height, 1);
    // Only the height is stretched: the default 90 by 16 bitmap on a bar 12 high becomes 90 by 12,
    // nine segments of 10 by 12. Starting from m_source each time keeps repeated resizes from
    // adding up blur.
    m_segmentWidth = size.cx / kSegments;
    CDC to;
    to.CreateCompatibleDC(nullptr);
    m_segments.DeleteObject();
    m_segments.CreateCompatibleBitmap(&to, size.cx, m_segmentHeight);
    CDC from;
    from.CreateCompatibleDC(nullptr);
    CBitmap* oldFrom = from.SelectObject(&m_source);
    CBitmap* oldTo = to.SelectObject(&m_segments);
    to.SetStretchBltMode(HALFTONE);
    to.StretchBlt(0, 0, size.cx, m_segmentHeight, &from, 0, 0, size.cx, size.cy, SRCCOPY);
    to.SelectObject(oldTo);
    from.SelectObject(oldFrom);
}

int CStatusProgressBar::Clamp(int position) const
{
    // The start is applied last and so wins over both limits. With range 0 to 100 and start 0, 130
    // becomes 100 and -5 becomes 0.
    return std::max(std::max(std::min(position, m_upper), m_lower), m_start);
}

void CStatusProgressBar::SetRange(int lower, int upper, int step, BOOL resample, BOOL redraw)
{
    // Rescaling reads the old limits, so it comes before they are replaced. Position 50 in 0 to
    // 100 becomes 100 in 0 to 200. An empty old range has no proportion to keep and is skipped.
    if (resample && m_upper != m_lower) {
        const auto rescale = [&](int value) {
            return lower
                + static_cast<int>(static_cast<std::int64_t>(value - m_lower) * (upper - lower) / (m_upper - m_lower));
        };
        m_start = rescale(m_start);
        m_position = rescale(m_position);
    }
    m_lower = lower;
    m_upper = upper;
    m_step = step;
    if (redraw)
        Layout();
}

int CStatusProgressBar::SetPos(int position, BOOL redraw)
{
    const int previous = m_position;
    m_position = Clamp(position);
    if (redraw)
        Layout();
    return previous;
}

int CStatusProgressBar::StepIt(BOOL redraw)
{
    // At the upper limit a further step changes nothing, as SetPos clamps it.
    return SetPos(m_position + m_step, redraw);
}

bool CStatusProgressBar::ComputeSegments()
{
    CRect client;
    GetClientRect(&client);
    const int a = m_segmentWidth;
    const int length = client.Width();
    const int track = length - a;
    // With segments of 10 and a client width of 200, the track is 190 and 180 pixels are usable.
    // Position 50 of 0 to 100 puts the right edge at 10 + 90 = 100; position 100 puts it at 190,
    // exactly on the right cap.
    const int usable = length - 2 * a;
    const std::int64_t span = m_upper - m_lower;
    // An empty range draws no progress rather than dividing by zero.
    int right = a + (span > 0 ? static_cast<int>(static_cast<std::int64_t>(m_position - m_lower) * usable / span) : 0);
    int left = span > 0 ? static_cast<int>(static_cast<std::int64_t>(m_start - m_lower) * usable / span) : 0;
    right = std::min(right, track);
    // Keeps at least one segment width between the edges, so the bar's start and end don't
    // overlap, even at position 0.
    left = std::min(left, right - a);
    // Compared in pixels: with a range of 1000 on 180 usable pixels, the step from 0 to 1 moves no
    // edge and costs no repaint.
    const bool changed = right != m_right || left != m_left || track != m_track;
    m_right = right;
    m_left = left;
    m_track = track;
    return changed;
}

void CStatusProgressBar::Layout()
{
    if (!GetSafeHwnd() || !m_host)
        return;
    CRect host;
    m_host->GetWindowRect(&host);
    GetParent()->ScreenToClient(&host);
    // A host under 3 pixels either way is not followed; the bar keeps its last rectangle.
    if (host != m_barRect && host.Width() >= 3 && host.Height() >= 3) {
        // Recorded before the move, so that a Layout entered through an erase during the move
        // doesn't move the bar again.
        m_barRect = host;
        MoveWindow(&host);
        CRect client;
        GetClientRect(&client);
        PrepareSegments(client.Height());
        ComputeSegments();
        PaintSegments();
        Invalidate(FALSE);
        return;
    }
    // The edges are computed first in either case, so a missing picture is also painted from
    // current values.
    if (ComputeSegments() || !m_offscreen.GetSafeHandle()) {
        PaintSegments();
        Invalidate(FALSE);
    }
}

void CStatusProgressBar::DrawSegment(CDC& dc, CDC& segments, int index, int x)
{
    dc.BitBlt(x, 0, m_segmentWidth, m_segmentHeight, &segments, index * m_segmentWidth, 0, SRCCOPY);
}

// The whole bar, right to left: empty track beyond the bar, the body, empty track before it, then the middle
// mark, the segments beside the bar, the caps and the bar's ends. Drawing only the segments that changed would
// leave the same picture; a bar is a few dozen small copies, so every change repaints it whole.
void CStatusProgressBar::PaintSegments()
{
    CRect client;
    GetClientRect(&client);
    // The width is a divisor below, so zero must not get past here.
    if (client.IsRectEmpty() || m_segmentWidth <= 0)
        return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const CSize kept = m_offscreen.GetBitmapDimension();
    if (kept.cx != client.Width() || kept.cy != client.Height()) {
        m_offscreen.DeleteObject();
        m_offscreen.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    }
    CBitmap* oldBar = dc.SelectObject(&m_offscreen);
    CDC segments;
    segments.CreateCompatibleDC(nullptr);
    CBitmap* oldSegments = segments.SelectObject(&m_segments);
    const int a = m_segmentWidth;
    const int e = m_right;
    const int s = m_left;
    const int t = m_track;
    // Tiles sit on multiples of the segment width. With width 10, track 190, right edge 100 and
    // left edge 0, empty track fills 190 down to 110 and body 100 down to 0. Where an edge falls
    // between multiples, the end pieces drawn later at the exact pixel cover the difference.
    int x = (t / a) * a;
    for (; x > e; x -= a)
        DrawSegment(dc, segments, EmptyTrack, x);
    for (; x >= s; x -= a)
        DrawSegment(dc, segments, Body, x);
    for (; x >= a; x -= a)
        DrawSegment(dc, segments, EmptyTrack, x);
    DrawSegment(dc, segments, MiddleMark, (e + s) / 2);
    if (s > a)
        DrawSegment(dc, segments, BeforeBar, s - a);
    if (e < t - a)
        DrawSegment(dc, segments, AfterBar, e + a);
    DrawSegment(dc, segments, LeftCap, 0);
    DrawSegment(dc, segments, RightCap, t);
    // Drawn after the caps, so that at the left edge 0 the start covers the left cap, and on a
    // full bar the end covers the right one.
    DrawSegment(dc, segments, BarStart, s);
    DrawSegment(dc, segments, BarEnd, e);
    segments.SelectObject(oldSegments);
    dc.SelectObject(oldBar);
}

BOOL CStatusProgressBar::OnEraseBkgnd(CDC* dc)
{
    const BOOL erased = CStatic::OnEraseBkgnd(dc);
    // An erase is also a chance to catch up with the host before the timer does.
    Layout();
    return erased;
}

void CStatusProgressBar::OnPaint()
{
    CPaintDC dc(this);
    if (!m_offscreen.GetSafeHandle())
        PaintSegments();
    CDC bar;
    bar.CreateCompatibleDC(&dc);
    CBitmap* old = bar.SelectObject(&m_offscreen);
    const CSize size = m_offscreen.GetBitmapDimension();
    dc.BitBlt(0, 0, size.cx, size.cy, &bar, 0, 0, SRCCOPY);
    bar.SelectObject(old);
}

void CStatusProgressBar::OnTimer(UINT_PTR id)
{
    if (id == reinterpret_cast<UINT_PTR>(this))
        Layout();
    else
        CStatic::OnTimer(id);
}
