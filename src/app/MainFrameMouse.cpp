// The mouse in the browse area, which the main window paints itself: selecting cells of the grid and the strip
// (click, Shift and Ctrl, the rubber band, double clicks into and out of the single picture), and in the
// single-picture view the hand-drawn face mark, handing the navigator and the dragged picture to the view; the
// drag of cells is MainFrameDrag.cpp's. Nothing happens while the shown list reloads, but the frame's own
// handling (its caption buttons) always runs.

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "MainFrameGeometry.h"
#include "PictureCatalog.h"

#include <algorithm>

namespace {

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
    m_renameCommands.CancelPendingEdit();
    if (g_viewLoaded) {
        const CWnd* hadFocus = GetFocus();
        SetFocus();
        // Taking the focus from the rename box commits the rename; that is all this press does.
        if (hadFocus && hadFocus == &m_renameCommands.Edit())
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
            m_renameCommands.OpenEditUnlessDoubleClick();
            return;
        }
        SetCapture();
        m_dragCommands.Press(point);
        RepaintSelection();
        m_folderCommands.FollowCurrentItemInProperties();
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

void CMainFrame::PressOnPicture(CPoint point)
{
    if (m_viewMode == kSinglePictureView && g_showFaceBoxes && !m_singlePictureView.IsOnNavigator(point)) {
        if (m_singlePictureView.IsOnShownPicture(point))
            m_faceNameCommands.BeginFaceMark(point);
        return;
    }
    // Without the navigator a press belongs to the editor's canvas tools.
    if (!m_singlePictureView.IsNavigatorShown()) {
        if (m_viewMode == kEditorView && m_editorCommands.Editor().PressOnCanvas(point))
            SetCapture();
        return;
    }
    m_singlePictureView.PressWithNavigator(point);
}

void CMainFrame::OnMouseMove(UINT flags, CPoint point)
{
    if (g_viewLoaded) {
        m_dragCommands.BeginPastThreshold(point);
        CRect view;
        GetViewRect(&view);
        if (g_thumbDragActive) {
            m_dragCommands.Track(point);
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
        } else if (m_faceNameCommands.IsMarkingFace()) {
            const CPoint at = point - view.TopLeft();
            if (m_singlePictureView.IsOnShownPicture(at)) {
                m_faceNameCommands.TrackFaceMark(at);
                InvalidateRect(&view, FALSE);
            }
        } else if (m_editorCommands.Editor().IsDraggingOnCanvas()) {
            m_editorCommands.Editor().MoveOnCanvas(point - view.TopLeft());
        } else if (m_singlePictureView.IsDragging()) {
            m_singlePictureView.DragTo(point - view.TopLeft());
        } else {
            m_faceNameCommands.TrackFaceNameBox(point - view.TopLeft());
        }
    }
    CMltClientFrame::OnMouseMove(flags, point);
}

void CMainFrame::OnLButtonUp(UINT flags, CPoint point)
{
    if (g_viewLoaded) {
        if (m_dragCommands.IsPressed()) {
            m_dragCommands.Release(point);
            return;
        }
        if (m_thumbAreaPainter.m_showRubberBand) {
            m_thumbAreaPainter.m_showRubberBand = FALSE;
            ReleaseCapture();
            CRect grid;
            InvalidateRect(GetThumbnailRect(&grid), FALSE);
            UpdateInfoBar();
        } else if (m_faceNameCommands.IsMarkingFace()) {
            m_faceNameCommands.EndFaceMark();
        } else if (m_editorCommands.Editor().IsDraggingOnCanvas()) {
            m_editorCommands.Editor().ReleaseOnCanvas();
            ReleaseCapture();
        } else if (m_singlePictureView.IsDragging()) {
            m_singlePictureView.EndDrag();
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
    const bool dragging = m_dragCommands.IsPressed() || m_thumbAreaPainter.m_showRubberBand
        || m_faceNameCommands.IsMarkingFace() || m_singlePictureView.IsDragging();
    m_dragCommands.Abandon();
    g_dragOverGrid = 0;
    m_thumbAreaPainter.m_showRubberBand = FALSE;
    m_faceNameCommands.AbandonFaceMark();
    m_singlePictureView.AbandonDrag();
    if (dragging && GetCapture() == this)
        ReleaseCapture();
}

// --- Double click.

void CMainFrame::OnLButtonDblClk(UINT flags, CPoint point)
{
    m_renameCommands.CancelPendingEdit();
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
            m_editorCommands.PressFirstEditButtonOrLeave();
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
            m_contextMenuPending = m_singlePictureView.IsOnShownPicture(point - view.TopLeft());
        } else if (m_viewMode == kEditorView && view.PtInRect(point)) {
            const CPictureEditor::CanvasMenu menu = m_editorCommands.Editor().MenuAt(point - view.TopLeft());
            if (menu == CPictureEditor::CanvasMenu::Picture)
                m_contextMenuPending = TRUE;
            else
                m_canvasMenu = menu;
        }
    }
    CMltClientFrame::OnRButtonDown(flags, point);
}
