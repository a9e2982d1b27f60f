// Placing the main window's children: the splitters and the bottom bar keep their places across resizes, the
// panes and buttons follow them. Also the window's size limits, the browse area's background and the cursor.

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogStopFlags.h"
#include "DC.h"
#include "MainFrameGeometry.h"
#include "StringTable.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The panes, the left splitter and the caption row all begin this far below the menu bar, directly
// under the toolbar form.
constexpr int kToolbarHeight = 58;
constexpr int kBottomBarHeight = 21;
// The room the view keeps beside both panes before a restored window puts the splitters back.
constexpr int kNarrowWindowRoom = 314;
constexpr int kButtonHeight = 30;
constexpr int kPathBoxTopGap = 6;
// Equals the widths of the back, forward and up buttons in PlaceBrowseControls, 56 + 27 + 31, so
// the path box starts where the up button ends.
constexpr int kPathBoxLeftGap = 114;
constexpr int kPathBoxRightGap = 115;
constexpr int kPathBoxFrameHeight = 20;
constexpr int kPictureButtonHeight = 46;
constexpr CSize kMinimumWindow{800, 500};
// The web panel's web strip above its sign-in form, and the painted band below.
// How far a maximised window reaches past the desktop's work area, to the right and down.
constexpr int kMaximisedOverhang = 5;
constexpr COLORREF kBrowseBackground = RGB(249, 249, 249);
constexpr UINT kCaptionRowBitmap = 228;
constexpr int kViewButtonWidth = 140;
// Zoom out, slider and zoom in fill this width without gaps: 18 + 116 + 31 = 165. Their offsets in
// PlaceBrowseControls must change together with it.
constexpr int kZoomControlsWidth = 165;
constexpr int kSortButtonWidth = 75;
constexpr int kPictureFrameWidth = 6;

// Tooltips of the bars, shown and folded.
constexpr UINT kHideRightPaneTip = 42309;
constexpr UINT kShowRightPaneTip = 42310;
constexpr UINT kHideInfoBarTip = 42312;
constexpr UINT kShowInfoBarTip = 42313;
constexpr UINT kHideLeftPaneTip = 42307;
constexpr UINT kShowLeftPaneTip = 42308;

// A control's place on the caption row or the history row: its left edge from the left splitter's right edge
// (fromLeft) or from the right splitter's left edge, its width, and the row.
struct RowPlace {
    CWnd* window;
    bool fromLeft;
    int offset;
    int width;
    int row;
};

// Children are made at different times, so one without a window yet is skipped. Nothing is
// repainted here; OnSize redraws the frame once at its end.
void MoveIfMade(CWnd& window, const CRect& rect)
{
    if (window.GetSafeHwnd())
        window.MoveWindow(rect, FALSE);
}

} // namespace

// Works in a fixed order, because each bar is measured from the one before: the right splitter,
// then the bottom bar that ends at it, then the left splitter that ends at the bottom bar. The
// panes and controls come last, from the three final places.
void CMainFrame::OnSize(UINT type, int cx, int cy)
{
    // A minimised window has no useful client area; laying out against it would spoil the stored
    // distances of the bars.
    if (type == SIZE_MINIMIZED || IsIconic())
        return;
    SetFocus();
    // Measured until it gives a height and kept from then on; a zero, from a menu bar without a
    // window, is tried again at the next call.
    if (m_menuBarHeight == 0)
        m_menuBarHeight = MenuBarHeight();
    const int top = m_menuBarHeight;
    const int paneTop = top + kToolbarHeight;
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    // A size of 0 by 0 asks for a new layout after a bar has moved. The real size comes from
    // GetClientRect, so such a call still lays out the whole window.
    const bool layoutRequest = cx == 0 && cy == 0;
    const bool barsMade = m_leftSplitter.GetSafeHwnd() && m_rightSplitter.GetSafeHwnd() && m_bottomBar.GetSafeHwnd();

    // With a right pane of 300 and the left splitter at 250 the limit is 864: a restored client
    // area 800 wide puts both splitters back to the default width.
    if (barsMade && type == SIZE_RESTORED
        && width < m_rightPaneWidth + PlaceInParent(*this, m_leftSplitter).left + kNarrowWindowRoom) {
        const int rowTop = top + kCaptionRowBottom;
        // Just the horizontal place of this move lasts. Further down the splitter's left edge is
        // read back, and its top and height are set anew.
        m_leftSplitter.MoveWindow(
            kDefaultPaneWidth, rowTop, kSplitterWidth, height - kDefaultBottomBarOffset - rowTop, FALSE);
        const CRect right = PlaceInParent(*this, m_rightSplitter);
        m_rightSplitter.MoveWindow(
            width - kDefaultPaneWidth - kSplitterWidth, right.top, kSplitterWidth, right.Height(), FALSE);
        // Both widths follow the moved splitter, so the code below finds the same right edge
        // whether it reads the bar's place or the stored width.
        m_rightPaneWidth = kDefaultPaneWidth;
        m_rightPaneRestoreWidth = kDefaultPaneWidth;
    }

    if (m_toolbarForm.GetSafeHwnd()) {
        m_toolbarForm.MoveWindow(0, top, width, kToolbarHeight, FALSE);
        m_toolbarForm.ShowWindow(SW_SHOW);
    }
    // Before the three bars exist there is nothing to measure the panes from; the toolbar has its
    // place already, and the base class still gets the message.
    if (!barsMade) {
        CMltClientFrame::OnSize(type, cx, cy);
        return;
    }

    // The bars keep what the user made of them: a layout request reads their places back, a real size puts
    // them at the stored distances from the right and bottom edges.
    int rightEdge = PlaceInParent(*this, m_rightSplitter).right;
    // A right edge of 0 is taken as a splitter that has not been placed yet.
    if (rightEdge == 0) {
        rightEdge = width - kDefaultPaneWidth;
    } else if (layoutRequest) {
        m_rightPaneWidth = width - rightEdge;
        // A folded pane has width 0 and must not overwrite the width to unfold to. In a client
        // area 1000 wide, a bar ending at 800 stores 200 in both; one ending at 1000 stores 0 here
        // and leaves 200 in the restore width.
        if (m_rightPaneWidth > 0)
            m_rightPaneRestoreWidth = m_rightPaneWidth;
    } else {
        rightEdge = width - m_rightPaneWidth;
    }
    m_rightSplitter.MoveWindow(rightEdge - kSplitterWidth, paneTop, kSplitterWidth, height - paneTop, FALSE);
    m_rightSplitter.SetToolTipText(LoadStringResource(rightEdge < width ? kHideRightPaneTip : kShowRightPaneTip), TRUE);
    const CRect right = PlaceInParent(*this, m_rightSplitter);

    // The same three cases as for the right splitter, measured from the bar's top: at 550 in a
    // height of 700 the offset is 150, and a resize to 900 puts the bar at 750.
    int barTop = PlaceInParent(*this, m_bottomBar).top;
    if (barTop == 0)
        barTop = height - kDefaultBottomBarOffset;
    else if (layoutRequest)
        m_bottomBarOffset = height - barTop;
    else
        barTop = height - m_bottomBarOffset;
    m_bottomBar.MoveWindow(0, barTop, right.left, kBottomBarHeight, FALSE);
    m_bottomBar.ShowWindow(SW_SHOW);
    m_bottomBar.SetToolTipText(
        LoadStringResource(barTop + kBottomBarHeight < height ? kHideInfoBarTip : kShowInfoBarTip), TRUE);
    const CRect bottom = PlaceInParent(*this, m_bottomBar);

    const CRect leftNow = PlaceInParent(*this, m_leftSplitter);
    // The left splitter keeps its distance from the left edge, so a resize needs no stored width.
    // The right edge is tested because a folded bar has its left edge at 0 too, and would
    // otherwise be unfolded by the next layout.
    const int leftX = leftNow.right == 0 ? kDefaultPaneWidth : leftNow.left;
    m_leftSplitter.MoveWindow(leftX, paneTop, kSplitterWidth, bottom.top - paneTop, FALSE);
    m_leftSplitter.ShowWindow(SW_SHOW);
    m_leftSplitter.SetToolTipText(LoadStringResource(leftX > 0 ? kHideLeftPaneTip : kShowLeftPaneTip), TRUE);
    const CRect left = PlaceInParent(*this, m_leftSplitter);

    if (m_infoBar.GetSafeHwnd()) {
        m_infoBar.MoveWindow(0, bottom.bottom, bottom.right, height - bottom.bottom, FALSE);
        m_infoBar.ShowWindow(SW_SHOW);
    }
    // The three panes share one rectangle; which of them is visible is not decided here.
    const CRect leftPane(0, paneTop, left.left, bottom.top);
    for (CWnd* pane : std::initializer_list<CWnd*>{&m_leftTab, &m_editToolPanel, &m_searchPane})
        MoveIfMade(*pane, leftPane);
    // Despite its name, this panel fills the space to the right of the right splitter.
    MoveIfMade(m_leftPanel, CRect(right.right, paneTop, width, height));

    PlaceBrowseControls(left, right, bottom);
    if (m_viewMode == kThumbnailView && m_thumbScrollBar.GetSafeHwnd()) {
        CRect area;
        m_thumbScrollBar.MoveWindow(GetScrollBarRect(&area), FALSE);
        // The grid's width depends on whether the scroll bar is shown, and the bar on how many
        // pages that width gives. So the grid is laid out with the present state, and again if
        // SyncThumbScrollBar reports that the bar appeared or went. The flag must be set before
        // GetThumbnailRect reads it.
        g_thumbnailPanel.SetLayoutFromRect(*GetThumbnailRect(&area));
        if (SyncThumbScrollBar()) {
            m_scrollBarShown = m_thumbScrollBar.IsWindowVisible();
            g_thumbnailPanel.SetLayoutFromRect(*GetThumbnailRect(&area));
        }
        m_scrollBarShown = m_thumbScrollBar.IsWindowVisible();
    }
    PlacePictureButtons();

    if (m_loadingAnimation.GetSafeHwnd()) {
        CRect grid;
        GetThumbnailRect(&grid);
        CRect animation;
        m_loadingAnimation.GetClientRect(&animation);
        m_loadingAnimation.SetWindowPos(nullptr, grid.left + (grid.Width() - animation.Width()) / 2,
            grid.top + (grid.Height() - animation.Height()) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    CMltClientFrame::OnSize(type, cx, cy);
    // The moves above mostly pass FALSE for repainting, so the frame is painted here in one go,
    // before the call returns.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);

    // Follows the forced paint, which can itself change m_scrollBarShown. A layout request leaves
    // the grid where the user scrolled it.
    if (!layoutRequest && m_thumbScrollBar.GetSafeHwnd() && m_viewMode == kThumbnailView)
        ScrollGridToSelection();
}

void CMainFrame::PlaceBrowseControls(const CRect& left, const CRect& right, const CRect& bottom)
{
    (void)bottom;
    const int captionTop = m_menuBarHeight + kToolbarHeight;
    const int historyTop = m_menuBarHeight + kCaptionRowBottom;
    // The three view buttons share one place. With the left splitter ending at 205, back covers
    // 205 to 261, forward 261 to 288 and up 288 to 319, where the path box begins.
    const RowPlace places[] = {
        {&m_thumbViewButton, true, 0, kViewButtonWidth, captionTop},
        {&m_singleViewButton, true, 0, kViewButtonWidth, captionTop},
        {&m_editButton, true, 0, kViewButtonWidth, captionTop},
        {&m_zoomOutButton, false, -kZoomControlsWidth, 18, captionTop},
        {&m_thumbSlider, false, -147, 116, captionTop},
        {&m_zoomInButton, false, -31, 31, captionTop},
        {&m_backButton, true, 0, 56, historyTop},
        {&m_forwardButton, true, 56, 27, historyTop},
        {&m_upButton, true, 83, 31, historyTop},
        {&m_sortButton, false, -kSortButtonWidth, kSortButtonWidth, historyTop},
    };
    for (const RowPlace& place : places) {
        const int x = (place.fromLeft ? left.right : right.left) + place.offset;
        MoveIfMade(*place.window, CRect(x, place.row, x + place.width, place.row + kButtonHeight));
    }
    if (!m_pathCombo.GetSafeHwnd())
        return;
    const CRect box = PlaceInParent(*this, m_pathCombo);
    const int boxLeft = left.right + kPathBoxLeftGap;
    const int boxRight = right.left - kPathBoxRightGap;
    // The box keeps its own height, and is moved when its left or right edge differs.
    if (box.left != boxLeft || box.right != boxRight)
        m_pathCombo.MoveWindow(boxLeft, historyTop + kPathBoxTopGap, boxRight - boxLeft, box.Height(), FALSE);
}

void CMainFrame::PlacePictureButtons()
{
    CRect strip;
    GetStripRect(&strip);
    // The buttons stand against both ends of the strip. For a strip from 400 to 900 they cover 219
    // to 400 and 900 to 1114. The strip's insets in MainFramePaint.cpp, 187 and 220, leave 6
    // pixels beyond them on each side for the painted frame.
    const struct {
        CHoverButton* button;
        int left;
        int width;
    } places[] = {
        {&m_openFolderButton, strip.left - 181, 115},
        {&m_previousButton, strip.left - 66, 66},
        {&m_nextButton, strip.right, 66},
        {&m_actualSizeButton, strip.right + 66, 74},
        {&m_fitButton, strip.right + 140, 74},
    };
    for (const auto& place : places)
        MoveIfMade(
            *place.button, CRect(place.left, strip.top, place.left + place.width, strip.top + kPictureButtonHeight));
}

void CMainFrame::ScrollGridToSelection()
{
    if (!m_thumbScrollBar.GetSafeHwnd() || !m_scrollBarShown)
        return;
    const int limit = m_thumbScrollBar.GetScrollLimit();
    // The upper bound is kept at 0 or more, since std::clamp needs ordered bounds.
    const int position = std::clamp(g_thumbnailPanel.GetScrollOffsetForSelection(), 0, std::max(limit, 0));
    // ScrollBy takes a difference: from offset 250 to a position of 700 it gets 450, while the bar
    // is given 700 itself.
    g_thumbnailPanel.ScrollBy(position - g_thumbnailPanel.GetScrollOffset());
    m_thumbScrollBar.SetScrollPos(position);
    CRect area;
    InvalidateRect(GetScrollBarRect(&area), FALSE);
    InvalidateRect(GetThumbnailRect(&area), FALSE);
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info)
{
    info->ptMinTrackSize = CPoint(kMinimumWindow.cx, kMinimumWindow.cy);
    RECT workArea{};
    // If the work area can't be read, the maximum size that Windows filled in stays.
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &workArea, 0)) {
        const CRect area(workArea);
        info->ptMaxSize = CPoint(area.Width() + kMaximisedOverhang, area.Height() + kMaximisedOverhang);
    }
    CMltClientFrame::OnGetMinMaxInfo(info);
}

// Returns TRUE on each path, so Windows does not fill the background first; OnPaint draws the grid
// and the pictures. Just the gaps between the children are filled here.
BOOL CMainFrame::OnEraseBkgnd(CDC* dc)
{
    if (!m_leftSplitter.GetSafeHwnd() || !m_rightSplitter.GetSafeHwnd() || !m_bottomBar.GetSafeHwnd())
        return TRUE;
    const CRect left = PlaceInParent(*this, m_leftSplitter);
    const CRect right = PlaceInParent(*this, m_rightSplitter);
    const CRect bottom = PlaceInParent(*this, m_bottomBar);
    const int captionTop = m_menuBarHeight + kToolbarHeight;
    const int historyTop = m_menuBarHeight + kCaptionRowBottom;

    CBitmap captionRow;
    if (captionRow.LoadBitmap(kCaptionRowBitmap)) {
        BITMAP info{};
        captionRow.GetBitmap(&info);
        CDC source;
        source.CreateCompatibleDC(dc);
        CBitmap* old = source.SelectObject(&captionRow);
        const CRect band(left.right + kViewButtonWidth, captionTop, right.left - kZoomControlsWidth, historyTop);
        dc->StretchBlt(
            band.left, band.top, band.Width(), band.Height(), &source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        // The bitmap must leave the memory DC before either is destroyed.
        source.SelectObject(old);
    }
    if (m_viewMode == kThumbnailView) {
        // The path box paints its own face over the top of its place.
        const int saved = dc->SaveDC();
        const CRect pathBox(left.right + kPathBoxLeftGap, historyTop + kPathBoxTopGap, right.left - kPathBoxRightGap,
            historyTop + kPathBoxTopGap + kPathBoxFrameHeight);
        dc->ExcludeClipRect(&pathBox);
        dc->FillSolidRect(
            CRect(left.right + kPathBoxLeftGap, historyTop, right.left - kSortButtonWidth, m_menuBarHeight + kGridTop),
            kBrowseBackground);
        dc->RestoreDC(saved);
        return TRUE;
    }
    // The height of the strip's row, the same 52 as kViewBottomGap in MainFramePaint.cpp. The
    // three fills below frame that row on the left, bottom and right.
    const int viewBottom = bottom.top - 52;
    dc->FillSolidRect(CRect(left.right, viewBottom, left.right + kPictureFrameWidth, bottom.top), kBrowseBackground);
    dc->FillSolidRect(CRect(left.right, bottom.top - kPictureFrameWidth, right.left, bottom.top), kBrowseBackground);
    dc->FillSolidRect(CRect(right.left - kPictureFrameWidth, viewBottom, right.left, bottom.top), kBrowseBackground);
    return TRUE;
}

// The first case that fits wins, and TRUE keeps Windows from setting another cursor. In the editor
// view, a point outside the canvas gets the arrow and then still runs through the later cases.
BOOL CMainFrame::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (m_viewMode == kEditorView) {
        if (m_editWorkerThread.IsRunning()) {
            ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
            return TRUE;
        }
        CPoint point;
        GetCursorPos(&point);
        ScreenToClient(&point);
        const CRect view = m_editorCommands.EditorViewRect();
        if (view.PtInRect(point)) {
            ::SetCursor(LoadCursor(nullptr, m_editorCommands.Editor().CursorAt(point - view.TopLeft())));
            return TRUE;
        }
        ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
    if (m_singlePictureView.IsPanning()) {
        ::SetCursor(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(browse_ids::kGrabCursor)));
        return TRUE;
    }
    if (g_thumbDragActive && m_dragCommands.Cursor()) {
        ::SetCursor(m_dragCommands.Cursor());
        return TRUE;
    }
    CPoint point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    CRect area;
    if (m_viewMode == kThumbnailView)
        GetThumbnailRect(&area);
    else
        GetStripRect(&area);
    if (area.PtInRect(point)) {
        // While g_sortDirection is 0 the cells show the wait cursor and are not hit-tested.
        if (g_sortDirection == 0) {
            ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
            return TRUE;
        }
        if (g_thumbnailPanel.HitTestCell(point.x - area.left, point.y - area.top, m_viewMode == kThumbnailView)) {
            ::SetCursor(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kCellCursor)));
            return TRUE;
        }
    }
    if (m_scrollBarShown && CRect(*GetScrollBarRect(&area)).PtInRect(point)) {
        ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    }
    CRect view;
    GetViewRect(&view);
    if (m_viewMode == kSinglePictureView && m_singlePictureView.IsNavigatorShown() && view.PtInRect(point)) {
        // The navigator was drawn in the view's own coordinates.
        const bool onFitBox = m_singlePictureView.IsOnNavigatorPicture(point - view.TopLeft()) != FALSE;
        ::SetCursor(onFitBox ? LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kCellCursor))
                             : LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    }
    return CMltClientFrame::OnSetCursor(window, hitTest, message);
}
