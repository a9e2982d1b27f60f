// Painting of the browse area (the grid, the editor's canvas, the strip; the single picture is its view's) and
// the rectangles of the areas the frame's children leave for it.

#include "MainFrame.h"

#include "BrowseState.h"
#include "CommandBars.h"
#include "DC.h"
#include "MainFrameGeometry.h"
#include "OffscreenDC.h"
#include "StringTable.h"
#include "ThumbnailCell.h"
#include "UiFont.h"

#include <algorithm>
#include <utility>

namespace {

constexpr COLORREF kBackground = RGB(249, 249, 249);
constexpr COLORREF kStripBackground = RGB(20, 24, 36);
constexpr UINT kNoResultString = 42336;

constexpr int kScrollBarWidth = 18;
constexpr int kStripBottomGap = 6;
// Room for the two buttons left of the strip, 115 + 66, and the 6-pixel frame. The right inset is
// 66 + 74 + 74 + 6 in the same way, so a new button width in PlacePictureButtons changes these
// too.
constexpr int kStripLeftInset = 187;
constexpr int kStripRightInset = 220;
// With the gap of 6 below, the strip is 46 high, the height of the picture buttons beside it.
constexpr int kViewBottomGap = 52;

// Draws into a bitmap of the rectangle, copied to it in one block. Coordinates are the frame's client ones, or
// relative to the given origin (the thumbnail panel draws relative to the thumbnail rectangle).
class CClientOffscreenDC {
public:
    CClientOffscreenDC(CDC& target, const CRect& rect, CPoint origin = CPoint(0, 0)) : m_dc(&target, rect)
    {
        // Shifts drawing so that the rectangle's corner lands on the bitmap's first pixel. For a
        // cell at client x 500 in a grid that starts at 300, the shift is -200, and panel x 200
        // falls on column 0.
        m_dc.SetViewportOrg(origin.x - rect.left, origin.y - rect.top);
    }
    // The body runs before m_dc is destroyed, so the member finds its viewport origin back at
    // zero.
    ~CClientOffscreenDC() { m_dc.SetViewportOrg(0, 0); }
    CClientOffscreenDC(const CClientOffscreenDC&) = delete;
    CClientOffscreenDC& operator=(const CClientOffscreenDC&) = delete;

    CDC& DC() { return m_dc; }

private:
    COffscreenDC m_dc;
};

} // namespace

// --- Rectangles.

namespace {

// A child's window rectangle in the parent's client coordinates.
CRect ChildRect(const CWnd& parent, const CWnd& child)
{
    CRect rect;
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

} // namespace

// Gives 0 while there is no menu bar window. OnSize keeps the result in m_menuBarHeight, whereas
// GetBrowseAreaEdges measures afresh at each call.
int CMainFrame::MenuBarHeight() const
{
    const CCommandBar* menuBar = GetMenuBar();
    if (!menuBar || !menuBar->GetSafeHwnd())
        return 0;
    CRect client;
    menuBar->GetClientRect(&client);
    return client.Height();
}

// Empty until both splitters and the bottom bar have windows. The rectangle functions below then
// give an empty rectangle, which no point hits.
std::optional<CMainFrame::BrowseAreaEdges> CMainFrame::GetBrowseAreaEdges() const
{
    if (!m_leftSplitter.GetSafeHwnd() || !m_rightSplitter.GetSafeHwnd() || !m_bottomBar.GetSafeHwnd())
        return std::nullopt;
    return BrowseAreaEdges{ChildRect(*this, m_leftSplitter), ChildRect(*this, m_rightSplitter),
        ChildRect(*this, m_bottomBar), MenuBarHeight()};
}

// Returns its argument so that calls can be nested. The right edge depends on m_scrollBarShown, so
// a rectangle fetched before that flag changes is out of date: with the splitter at 800 the grid
// ends at 782 or at 800.
RECT* CMainFrame::GetThumbnailRect(RECT* out) const
{
    *out = RECT{};
    if (const auto edges = GetBrowseAreaEdges())
        *out = CRect(edges->left.right, edges->menuBar + kGridTop,
            edges->right.left - (m_scrollBarShown ? kScrollBarWidth : 0), edges->bottom.top);
    return out;
}

// Gives the bar's place whether it is shown or not, so that the bar can be moved there before it
// appears.
RECT* CMainFrame::GetScrollBarRect(RECT* out)
{
    *out = RECT{};
    if (const auto edges = GetBrowseAreaEdges())
        *out = CRect(
            edges->right.left - kScrollBarWidth, edges->menuBar + kGridTop, edges->right.left, edges->bottom.top);
    return out;
}

RECT* CMainFrame::GetStripRect(RECT* out)
{
    *out = RECT{};
    // With less than 407 pixels between the splitters, left passes right. Such a rectangle counts
    // as empty, which DrawStrip tests for.
    if (const auto edges = GetBrowseAreaEdges())
        *out = CRect(edges->left.right + kStripLeftInset, edges->bottom.top - kViewBottomGap,
            edges->right.left - kStripRightInset, edges->bottom.top - kStripBottomGap);
    return out;
}

// The bottom leaves out the strip's row in each mode, so in the thumbnail view this rectangle ends
// 52 pixels above the grid's own end. The picture views start higher, at the end of the caption
// row.
RECT* CMainFrame::GetViewRect(RECT* out) const
{
    *out = RECT{};
    const auto edges = GetBrowseAreaEdges();
    if (!edges)
        return out;
    const int view = m_viewMode;
    const bool pictureView = view == kSinglePictureView || view == kEditorView;
    int rightEdge = edges->right.left;
    if (view == kEditorView)
        rightEdge = edges->bottom.right;
    else if (view != kSinglePictureView && m_scrollBarShown)
        rightEdge -= kScrollBarWidth;
    *out = CRect(edges->left.right, edges->menuBar + (pictureView ? kCaptionRowBottom : kGridTop), rightEdge,
        edges->bottom.top - kViewBottomGap);
    return out;
}

void CMainFrame::DrawStrip(CDC* dc)
{
    CRect strip;
    GetStripRect(&strip);
    if (strip.IsRectEmpty())
        return;
    // Drawn relative to the strip, as the panel lays out its slots and as the mouse hits them.
    CClientOffscreenDC offscreen(*dc, strip, strip.TopLeft());
    m_thumbAreaPainter.Paint(offscreen.DC(), CRect(CPoint(0, 0), strip.Size()), kStripBackground, TRUE);
}

int CMainFrame::GetSelectedPictureCount()
{
    // The second half of each selected item is its kind; folders are selected like pictures but
    // not counted.
    return static_cast<int>(std::count_if(g_selectedItems.begin(), g_selectedItems.end(),
        [](const auto& item) { return item.second != CThumbnailCell::kFolderKind; }));
}

// --- Painting.

void CMainFrame::OnPaint()
{
    // Made before any return, because its constructor validates the update region; without it
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!g_viewLoaded) {
        PaintLoading(dc);
        return;
    }
    if (m_loadingAnimation.GetSafeHwnd() && m_loadingAnimation.IsWindowVisible())
        m_loadingAnimation.ShowWindow(SW_HIDE);
    switch (m_viewMode) {
    case kThumbnailView:
        PaintThumbnailView(dc, CRect(dc.m_rcPaint));
        // Comes after the painting, so the report runs when the loaded page has been drawn.
        ReportThumbnailPageWhenLoaded();
        break;
    case kSinglePictureView:
        m_singlePictureView.Paint(dc);
        break;
    case kEditorView:
        PaintEditorView(dc);
        break;
    default:
        break;
    }
}

void CMainFrame::PaintLoading(CDC& dc)
{
    if (m_loadingAnimation.GetSafeHwnd() && !m_loadingAnimation.IsWindowVisible())
        m_loadingAnimation.ShowWindow(SW_SHOW);
    // The grid's old pixels stay during a reload; the other views are blanked.
    if (m_viewMode == kThumbnailView)
        return;
    CRect view;
    GetViewRect(&view);
    if (view.IsRectEmpty())
        return;
    // The animation's own pixels stay as it drew them.
    if (m_loadingAnimation.GetSafeHwnd()) {
        const CRect animation = ChildRect(*this, m_loadingAnimation);
        dc.ExcludeClipRect(&animation);
    }
    CClientOffscreenDC offscreen(dc, view);
    offscreen.DC().FillSolidRect(&view, kBackground);
}

void CMainFrame::PaintThumbnailView(CDC& dc, const CRect& update)
{
    CRect grid;
    GetThumbnailRect(&grid);
    // A single cell is recognised by the size of the update rectangle alone. When several cells
    // are invalid together their common rectangle is larger, and the whole grid is painted.
    if (update.Size() == g_cellSize) {
        // A loader reported one cell: that cell alone is drawn again.
        CRect cell = update;
        cell.IntersectRect(cell, grid);
        if (cell.IsRectEmpty())
            return;
        CClientOffscreenDC offscreen(dc, cell, grid.TopLeft());
        // The painter gets the whole cell in grid coordinates, even if the bitmap covers just the
        // part of it inside the grid.
        CRect panelCell = update;
        panelCell.OffsetRect(-grid.left, -grid.top);
        m_thumbAreaPainter.PaintThumbs(offscreen.DC(), panelCell);
        return;
    }
    g_thumbnailPanel.SetLayoutFromRect(grid);
    const BOOL barNeeded = g_thumbnailPanel.GetPageCount() >= 2;
    // A changed bar alters the grid's width by 18, so the layout is made again. The page count is
    // not asked a second time, so one paint can't switch the bar back and forth.
    if (barNeeded != m_scrollBarShown) {
        m_scrollBarShown = barNeeded;
        GetThumbnailRect(&grid);
        g_thumbnailPanel.SetLayoutFromRect(grid);
    }
    if (!grid.IsRectEmpty()) {
        CClientOffscreenDC offscreen(dc, grid, grid.TopLeft());
        m_thumbAreaPainter.Paint(offscreen.DC(), CRect(CPoint(0, 0), grid.Size()), kBackground, FALSE);
        // Only a search that ended without a result says that it found nothing.
        if (m_searchPane.m_resultsPending == 0 && g_thumbnailPanel.GetListKind() == kSearchResultList
            && g_thumbnailPanel.GetContentHeight() == 0) {
            CDC& target = offscreen.DC();
            CFont* oldFont = target.SelectObject(&g_uiFont);
            const int oldMode = target.SetBkMode(TRANSPARENT);
            target.TextOut(5, 5, LoadStringResource(kNoResultString));
            target.SetBkMode(oldMode);
            target.SelectObject(oldFont);
        }
    }
    // The flag and layout are settled by now; this brings the bar's window into line with them.
    SyncThumbScrollBar();
}

void CMainFrame::ReportThumbnailPageWhenLoaded()
{
    if (!m_thumbnailPageReport)
        return;
    CRect grid;
    GetThumbnailRect(&grid);
    // The member is emptied before the call, so the report runs once, even if it causes another
    // paint or stores a new report.
    if (g_thumbnailPanel.IsShownPageLoaded(grid.Height()))
        std::exchange(m_thumbnailPageReport, nullptr)();
}

// A loader has a cell ready: its rectangle (relative to the grid) is painted again alone; in the picture views
// the cell shows in the strip.
LRESULT CMainFrame::OnRepaintCell(WPARAM x, LPARAM y)
{
    CRect area;
    if (m_viewMode == kThumbnailView) {
        GetThumbnailRect(&area);
        // The size must stay exactly g_cellSize, as PaintThumbnailView knows a single-cell update
        // by it.
        area = CRect(CPoint(area.left + static_cast<int>(x), area.top + static_cast<int>(y)), g_cellSize);
    } else {
        GetStripRect(&area);
    }
    InvalidateRect(&area, FALSE);
    return 0;
}

// Returns TRUE when the bar appeared or disappeared, not when just its range changed; OnSize then
// lays out the grid again.
BOOL CMainFrame::SyncThumbScrollBar()
{
    if (!m_thumbScrollBar.GetSafeHwnd())
        return FALSE;
    const int pages = g_thumbnailPanel.GetPageCount();
    const int contentHeight = g_thumbnailPanel.GetContentHeight();
    int minimum = 0;
    int maximum = 0;
    m_thumbScrollBar.GetScrollRange(&minimum, &maximum);
    if (pages >= 2) {
        const BOOL wasShown = m_thumbScrollBar.IsWindowVisible();
        if (contentHeight != maximum || !wasShown) {
            SCROLLINFO info{};
            info.cbSize = sizeof(info);
            info.fMask = SIF_RANGE | SIF_PAGE;
            info.nMin = 0;
            info.nMax = contentHeight;
            // The range includes both ends, hence the + 1: a content height of 2399 on 4 pages
            // gives a page of 600 and a scroll limit of 1800. There are at least two pages here,
            // so the division is sound.
            info.nPage = static_cast<UINT>((contentHeight + 1) / pages);
            m_thumbScrollBar.SetScrollInfo(&info);
            CRect bar;
            GetScrollBarRect(&bar);
            m_thumbScrollBar.MoveWindow(&bar);
            m_thumbScrollBar.ShowWindow(SW_SHOW);
            m_thumbScrollBar.ShowScrollBar(TRUE);
            const int limit = m_thumbScrollBar.GetScrollLimit();
            const int position = m_thumbScrollBar.GetScrollPos();
            // Shorter content can leave the position past the new end. At 1900 with a limit of
            // 1800 the grid is scrolled by -100 and the bar set to 1800.
            if (position > limit) {
                g_thumbnailPanel.ScrollBy(limit - position);
                m_thumbScrollBar.SetScrollPos(limit);
                CRect grid;
                InvalidateRect(GetThumbnailRect(&grid), FALSE);
            }
        }
        return !wasShown;
    }
    const BOOL wasShown = m_thumbScrollBar.IsWindowVisible();
    if (wasShown) {
        m_thumbScrollBar.ShowWindow(SW_HIDE);
        // A grid without a bar must stand at its top, or its first rows would be out of reach.
        g_thumbnailPanel.ScrollBy(-g_thumbnailPanel.GetScrollOffset());
        m_thumbScrollBar.SetScrollRange(0, 0);
        m_thumbScrollBar.SetScrollPos(0);
    }
    return wasShown;
}

void CMainFrame::PaintEditorView(CDC& dc)
{
    DrawStrip(&dc);
    CRect view;
    GetViewRect(&view);
    if (view.IsRectEmpty())
        return;
    // Coordinates start at the view's corner, as in the points the mouse handlers pass to the
    // editor.
    COffscreenDC offscreen(&dc, view);
    offscreen.FillSolidRect(0, 0, view.Width(), view.Height(), kBackground);
    m_editorCommands.Editor().Paint(offscreen, CRect(CPoint(), view.Size()));
}
