// The mouse in the browse area, which the main window paints itself: selecting cells of the grid and the strip
// (click, Shift and Ctrl, the rubber band, double clicks into and out of the single picture), and in the
// single-picture view the navigator, dragging the picture about and the hand-drawn face mark; the drag of cells
// is MainFrameDrag.cpp's. Nothing happens while the shown list reloads, but the frame's own handling (its caption
// buttons) always runs.

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "MainFrameGeometry.h"
#include "PictureCatalog.h"

#include <algorithm>

namespace {

// The edit tool panel's buttons a double click on the editor's canvas presses, the first usable one.
constexpr UINT kEditButtonsForDoubleClick[]
    = {CEditToolPanel::kApplyId, CEditToolPanel::kRedoId, CEditToolPanel::kUndoId, CEditToolPanel::kCancelId};

bool MouseFlagsHoldControl(UINT flags)
{
    return (flags & MK_CONTROL) != 0;
}

bool MouseFlagsHoldShift(UINT flags)
{
    return (flags & MK_SHIFT) != 0;
}

CRect NormalisedDragRect(CPoint from, CPoint to)
{
    return {std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)};
}

} // namespace

// --- Left button.

void CMainFrame::OnLButtonDown(UINT flags, CPoint point)
{
    CancelPendingRenameEdit();
    if (g_viewLoaded) {
        const CWnd* hadFocus = GetFocus();
        SetFocus();
        // Taking the focus from the rename box commits the rename; that is all this press does.
        if (hadFocus && hadFocus == &m_renameEdit)
            return;
        const bool grid = m_viewMode == kThumbnailView;
        CRect cells;
        if (grid)
            GetThumbnailRect(&cells);
        else
            GetStripRect(&cells);
        CRect view;
        GetViewRect(&view);
        if (cells.PtInRect(point)) {
            PressOnCells(flags, point, cells);
            return;
        }
        if ((m_viewMode == kSinglePictureView || m_viewMode == kEditorView) && view.PtInRect(point)) {
            PressOnPicture(point - view.TopLeft());
            return;
        }
    }
    CMltClientFrame::OnLButtonDown(flags, point);
}

void CMainFrame::PressOnCells(UINT flags, CPoint point, const CRect& cells)
{
    if (!QuerySaveEditedPicture())
        return;
    SendMessage(info_bar::kSaveEditsMessage, 0, 0);
    const bool grid = m_viewMode == kThumbnailView;
    const BOOL control = MouseFlagsHoldControl(flags);
    const BOOL shift = MouseFlagsHoldShift(flags);
    const CPoint at = point - cells.TopLeft();
    if (g_thumbnailPanel.OnMouseSelect(at.x, at.y, control || shift, grid, shift, control && shift)) {
        if (g_thumbnailPanel.IsClickOnCaption()) {
            if (m_renameEdit.GetSafeHwnd())
                OpenRenameEditUnlessDoubleClick();
            return;
        }
        SetCapture();
        m_dragCandidate = TRUE;
        m_dragPressPoint = point;
        RepaintSelection();
        FollowCurrentItemInProperties();
        return;
    }
    if (!grid)
        return;
    m_bottomBar.SetTitle(CString());
    m_bottomBar.Invalidate(FALSE);
    // Empty space: a rubber band begins, even as a plain click (which has emptied the selection).
    m_rubberBandStart = at;
    m_thumbAreaPainter.m_rubberBand = CRect(at, CSize(0, 0));
    m_thumbAreaPainter.m_showRubberBand = TRUE;
    SetCapture();
}

void CMainFrame::RepaintSelection()
{
    CRect area;
    InvalidateRect(m_viewMode == kThumbnailView ? GetThumbnailRect(&area) : GetStripRect(&area), FALSE);
    InvalidateRect(GetViewRect(&area), FALSE);
    m_bottomBar.Invalidate(FALSE);
    UpdateInfoBar();
}

BOOL CMainFrame::IsOnShownPicture(CPoint point) const
{
    return m_pictureEntity.IsValid() && CRect(m_pictureEntity.m_drawRect).PtInRect(point);
}

void CMainFrame::PressOnPicture(CPoint point)
{
    const bool onNavigator = m_navigatorShown && m_navigatorRect.PtInRect(point);
    if (m_viewMode == kSinglePictureView && g_showFaceBoxes && !onNavigator) {
        if (IsOnShownPicture(point)) {
            m_faceDragStart = point;
            m_faceDragRect = CRect(point, CSize(0, 0));
            m_draggingFaceRect = TRUE;
            SetCapture();
        }
        return;
    }
    // Without the navigator a press belongs to the editor's canvas tools.
    if (!m_navigatorShown) {
        if (m_viewMode == kEditorView && m_editor.PressOnCanvas(point))
            SetCapture();
        return;
    }
    CRect view;
    GetViewRect(&view);
    if (m_navigatorCloseRect.PtInRect(point)) {
        g_zoomSliderPos = kFitZoom;
        m_thumbSlider.SetPos(kFitZoom);
        InvalidateRect(&view, FALSE);
    } else if (m_navigatorPictureRect.PtInRect(point)) {
        m_pictureEntity.CentreOnNavigatorPoint(
            point.x - m_navigatorPictureRect.left, point.y - m_navigatorPictureRect.top);
        m_navigatorDragging = TRUE;
        m_lastDragPoint = point;
        SetCapture();
        InvalidateRect(&view, FALSE);
    } else if (!onNavigator && IsOnShownPicture(point)) {
        m_panning = TRUE;
        m_lastDragPoint = point;
        ::SetCursor(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(browse_ids::kGrabCursor)));
        SetCapture();
    }
}

void CMainFrame::OnMouseMove(UINT flags, CPoint point)
{
    if (g_viewLoaded) {
        BeginPictureDragPastThreshold(point);
        CRect view;
        GetViewRect(&view);
        if (g_thumbDragActive) {
            TrackPictureDrag(point);
        } else if (m_thumbAreaPainter.m_showRubberBand) {
            CRect grid;
            GetThumbnailRect(&grid);
            const CPoint current = point - grid.TopLeft();
            g_thumbnailPanel.SelectInRect(NormalisedDragRect(m_rubberBandStart, current),
                MouseFlagsHoldControl(flags) || MouseFlagsHoldShift(flags));
            m_thumbAreaPainter.m_rubberBand = NormalisedDragRect(m_rubberBandStart, current);
            InvalidateRect(&view, FALSE);
            m_bottomBar.Invalidate(FALSE);
            UpdateInfoBar();
        } else if (m_draggingFaceRect) {
            const CPoint at = point - view.TopLeft();
            if (IsOnShownPicture(at)) {
                m_faceDragRect = NormalisedDragRect(m_faceDragStart, at);
                InvalidateRect(&view, FALSE);
            }
        } else if (m_editor.IsDraggingOnCanvas()) {
            m_editor.MoveOnCanvas(point - view.TopLeft());
        } else if (m_navigatorDragging || m_panning) {
            const CPoint at = point - view.TopLeft();
            const CPoint moved = at - m_lastDragPoint;
            // The navigator's marker follows the pointer; a dragged picture moves with it, so its centre moves
            // the other way.
            if (m_navigatorDragging)
                m_pictureEntity.ScrollBy(moved.x, moved.y, TRUE);
            else
                m_pictureEntity.ScrollBy(-moved.x, -moved.y, FALSE);
            m_lastDragPoint = at;
            InvalidateRect(&view, FALSE);
        } else {
            TrackFaceNameBox(point - view.TopLeft());
        }
    }
    CMltClientFrame::OnMouseMove(flags, point);
}

void CMainFrame::OnLButtonUp(UINT flags, CPoint point)
{
    if (g_viewLoaded) {
        if (m_dragCandidate) {
            ReleasePictureDrag(point);
            return;
        }
        if (m_thumbAreaPainter.m_showRubberBand) {
            m_thumbAreaPainter.m_showRubberBand = FALSE;
            ReleaseCapture();
            CRect grid;
            InvalidateRect(GetThumbnailRect(&grid), FALSE);
            UpdateInfoBar();
        } else if (m_draggingFaceRect) {
            EndFaceMark();
        } else if (m_editor.IsDraggingOnCanvas()) {
            m_editor.ReleaseOnCanvas();
            ReleaseCapture();
        } else if (m_panning || m_navigatorDragging) {
            m_panning = FALSE;
            m_navigatorDragging = FALSE;
            ReleaseCapture();
            ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
        }
    } else {
        AbandonMouseDrags();
    }
    CMltClientFrame::OnLButtonUp(flags, point);
}

void CMainFrame::AbandonMouseDrags()
{
    // A reload began between the press and its release: the list under the press is gone, but the mouse must not
    // stay held.
    const bool dragging = m_dragCandidate || m_thumbAreaPainter.m_showRubberBand || m_draggingFaceRect || m_panning
        || m_navigatorDragging;
    if (g_thumbDragActive)
        EndPictureDrag();
    m_dragCandidate = FALSE;
    g_thumbDragActive = 0;
    g_dragOverGrid = 0;
    m_thumbAreaPainter.m_showRubberBand = FALSE;
    m_draggingFaceRect = FALSE;
    m_panning = FALSE;
    m_navigatorDragging = FALSE;
    if (dragging && GetCapture() == this)
        ReleaseCapture();
}

void CMainFrame::EndFaceMark()
{
    const CRect mark = m_faceDragRect;
    m_draggingFaceRect = FALSE;
    m_faceDragRect.SetRectEmpty();
    ReleaseCapture();
    // A press and release at one point marks nothing.
    if (!mark.IsRectEmpty())
        StoreHandDrawnFace(mark);
    CRect view;
    InvalidateRect(GetViewRect(&view), FALSE);
}

void CMainFrame::StoreHandDrawnFace(CRect mark)
{
    // Finding the face in the mark runs the whole face chain on the user-interface thread: it takes a moment.
    const HCURSOR previous = ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
    m_pictureEntity.WindowRectToImage(&mark);
    if (m_pictureEntity.ExtractFaceFeature(mark.left, mark.top, mark.right, mark.bottom)) {
        const FaceToStore face{mark, {m_pictureEntity.m_cropBuffer, static_cast<size_t>(m_pictureEntity.m_cropLength)},
            {m_pictureEntity.m_featureBuffer, static_cast<size_t>(m_pictureEntity.m_featureLength)}};
        g_mainCatalog->AddFace(m_pictureEntity.m_pictureId, face);
    }
    ::SetCursor(previous);
}

// --- Double click.

void CMainFrame::OnLButtonDblClk(UINT flags, CPoint point)
{
    CancelPendingRenameEdit();
    SetFocus();
    CRect area;
    switch (m_viewMode) {
    case kThumbnailView:
        if (CRect(*GetThumbnailRect(&area)).PtInRect(point)) {
            DoubleClickOnGrid(point, area);
            return;
        }
        break;
    case kSinglePictureView:
        if (CRect(*GetViewRect(&area)).PtInRect(point)) {
            SendMessage(WM_COMMAND, command_ids::kShowThumbnailsCommand, 0);
            return;
        }
        break;
    case kEditorView:
        if (CRect(*GetViewRect(&area)).PtInRect(point)) {
            PressFirstEditButtonOrLeave();
            return;
        }
        break;
    default:
        SendMessage(WM_COMMAND, command_ids::kShowThumbnailsCommand, 0);
        return;
    }
    CMltClientFrame::OnLButtonDblClk(flags, point);
}

void CMainFrame::DoubleClickOnGrid(CPoint point, const CRect& grid)
{
    SendMessage(info_bar::kSaveEditsMessage, 0, 0);
    const CPoint at = point - grid.TopLeft();
    if (!g_thumbnailPanel.OnMouseSelect(at.x, at.y, FALSE, TRUE, FALSE, FALSE))
        return;
    if (!g_thumbnailPanel.GetClickedFolder()) {
        SendMessage(WM_COMMAND, command_ids::kShowSinglePictureCommand, 0);
        return;
    }
    // The reload of the sub-folder stores the selected index with the way back, so that going back selects
    // this folder cell again.
    m_historyCommands.UpdateHistoryButtons(FALSE, TRUE);
    m_folderPane.OpenSubfolder(g_thumbnailPanel.GetClickedCaption());
}

void CMainFrame::PressFirstEditButtonOrLeave()
{
    for (const UINT id : kEditButtonsForDoubleClick) {
        CWnd* button = m_editToolPanel.GetSafeHwnd() ? m_editToolPanel.GetDlgItem(id) : nullptr;
        if (button && button->IsWindowVisible() && button->IsWindowEnabled()) {
            m_editToolPanel.SendMessage(
                WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
            return;
        }
    }
    SendMessage(WM_COMMAND, command_ids::kReturnFromEditorCommand, 0);
}

// --- Right button; its release shows the menus (MainFrameContextMenus.cpp).

void CMainFrame::OnRButtonDown(UINT flags, CPoint point)
{
    if (g_viewLoaded) {
        CRect grid;
        GetThumbnailRect(&grid);
        CRect view;
        GetViewRect(&view);
        if (m_viewMode == kThumbnailView && grid.PtInRect(point)) {
            SendMessage(info_bar::kSaveEditsMessage, 0, 0);
            const CPoint at = point - grid.TopLeft();
            const BOOL hit
                = g_thumbnailPanel.OnMouseSelect(at.x, at.y, MouseFlagsHoldControl(flags), TRUE, FALSE, FALSE);
            InvalidateRect(&grid, FALSE);
            if (hit) {
                m_contextMenuPending = TRUE;
            } else {
                UpdateInfoBar();
                m_bottomBar.SetTitle(CString());
                m_bottomBar.Invalidate(FALSE);
            }
        } else if (m_viewMode == kSinglePictureView && view.PtInRect(point)) {
            m_contextMenuPending = IsOnShownPicture(point - view.TopLeft());
        } else if (m_viewMode == kEditorView && view.PtInRect(point)) {
            const CPictureEditor::CanvasMenu menu = m_editor.MenuAt(point - view.TopLeft());
            if (menu == CPictureEditor::CanvasMenu::Picture)
                m_contextMenuPending = TRUE;
            else
                m_canvasMenu = menu;
        }
    }
    CMltClientFrame::OnRButtonDown(flags, point);
}
