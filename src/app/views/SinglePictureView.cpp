/*
 * Paints the shown picture with its navigator and turns mouse presses and commands into scrolling,
 * zooming and list steps. Painting also records the navigator's rectangles, and the mouse methods
 * test against those, so hit tests follow the last paint. The zoom lives in two places,
 * g_zoomSliderPos and the host's slider, which the zoom methods here bring into step. A drag runs
 * from PressWithNavigator through DragTo to EndDrag, with two flags telling a dragged marker from
 * a dragged picture.
 */
#include "SinglePictureView.h"

#include "AppState.h"
#include "BitmapSlider.h"
#include "BrowseContextMenus.h"
#include "CatalogLookups.h"
#include "CmdUI.h"
#include "MainFrameGeometry.h"
#include "MainFrameView.h"
#include "MessageMap.h"
#include "MltImageEntity.h"
#include "OffscreenDC.h"
#include "ProgramCommandIds.h"
#include "SlideShowWnd.h"
#include "ThumbnailPanel.h"
#include "UiFont.h"

#include <algorithm>

namespace {

constexpr COLORREF kBackground = RGB(249, 249, 249);
constexpr UINT kNavigatorCloseBitmap = 449;

// The navigator: its inset from the view's right and bottom, its sides, the close corner and the frame inset.
constexpr int kNavigatorInset = 4;
constexpr int kNavigatorLong = 150;
constexpr int kNavigatorShort = 140;
constexpr int kNavigatorCloseSide = 16;
constexpr int kNavigatorFrameInset = 5;
constexpr int kNavigatorZoomRight = 40;
// Opacities out of 255: 64 lays about a quarter of the colour over what is there, 127 about half.
constexpr BYTE kNavigatorAlpha = 64;
constexpr BYTE kFaceMarkCoverAlpha = 127;

// The zoom position of a picture shown at its own size.
constexpr int kActualSizeZoom = 20;

// Covers the rectangle with the colour at a constant opacity.
void BlendColour(CDC& dc, const CRect& rect, COLORREF colour, BYTE alpha)
{
    if (rect.IsRectEmpty())
        return;
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap fill;
    fill.CreateCompatibleBitmap(&dc, rect.Width(), rect.Height());
    CBitmap* old = source.SelectObject(&fill);
    source.FillSolidRect(0, 0, rect.Width(), rect.Height(), colour);
    // The source's own alpha is not used, so the constant alpha alone sets the mix for the whole
    // rectangle.
    dc.AlphaBlend(rect.left, rect.top, rect.Width(), rect.Height(), &source, 0, 0, rect.Width(), rect.Height(),
        BLENDFUNCTION{AC_SRC_OVER, 0, alpha, 0});
    // fill is destroyed before source, so it has to be selected out first; a bitmap still held by
    // a device context cannot be deleted.
    source.SelectObject(old);
}

void FrameRect(CDC& dc, const CRect& rect, COLORREF colour)
{
    CPen pen(PS_SOLID, 1, colour);
    CPen* oldPen = dc.SelectObject(&pen);
    // With the null brush only the outline is drawn and the picture inside stays visible.
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(&rect);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// The pictures of the panel's list with their files: the catalogue's path, or the cell's own for a file the
// catalogue does not know yet (a folder shown before it was scanned).
std::vector<SlideShowPicture> ListedPictures(const CThumbnailPanel& panel)
{
    std::vector<SlideShowPicture> pictures;
    for (const int id : panel.GetViewPictureIds()) {
        CString path = GetPicturePath(id);
        if (path.IsEmpty())
            path = panel.GetPicturePath(id);
        // Each id gets an entry, even with an empty path, because OnFullScreen subtracts the size
        // of this list from the cell count to find the folder cells.
        pictures.push_back(SlideShowPicture{id, path});
    }
    return pictures;
}

} // namespace

// Several handlers serve two command ids. Each id needs its own update entry as well, since a map
// entry covers just the id it names.
BEGIN_MESSAGE_MAP(CSinglePictureView, CCmdTarget)
ON_COMMAND(command_ids::kPreviousPictureCommand, &CSinglePictureView::OnPreviousPicture)
ON_COMMAND(command_ids::kNextPictureCommand, &CSinglePictureView::OnNextPicture)
ON_COMMAND(command_ids::kActualSizeCommand, &CSinglePictureView::OnActualSize)
ON_COMMAND(command_ids::kActualSizeButtonCommand, &CSinglePictureView::OnActualSize)
ON_UPDATE_COMMAND_UI(command_ids::kActualSizeCommand, &CSinglePictureView::OnUpdatePictureZoom)
ON_UPDATE_COMMAND_UI(command_ids::kActualSizeButtonCommand, &CSinglePictureView::OnUpdatePictureZoom)
ON_COMMAND(command_ids::kFitToViewCommand, &CSinglePictureView::OnFitToView)
ON_COMMAND(command_ids::kFitToViewButtonCommand, &CSinglePictureView::OnFitToView)
ON_UPDATE_COMMAND_UI(command_ids::kFitToViewCommand, &CSinglePictureView::OnUpdatePictureZoom)
ON_UPDATE_COMMAND_UI(command_ids::kFitToViewButtonCommand, &CSinglePictureView::OnUpdatePictureZoom)
ON_COMMAND(command_ids::kZoomInCommand, &CSinglePictureView::OnZoomIn)
ON_COMMAND(command_ids::kZoomOutCommand, &CSinglePictureView::OnZoomOut)
ON_COMMAND(command_ids::kFullScreenCommand, &CSinglePictureView::OnFullScreen)
END_MESSAGE_MAP()

// --- Painting.

void CSinglePictureView::Paint(CDC& dc)
{
    // Drawn straight to dc before the size check, so the strip appears even when the view has no
    // room.
    m_host.DrawStrip(&dc);
    CRect view;
    m_host.GetViewRect(&view);
    if (view.IsRectEmpty())
        return;
    // The picture, the navigator and the face rectangle are placed relative to the view, as the mouse sees them.
    COffscreenDC offscreen(&dc, view);
    const CRect area(CPoint(), view.Size());
    offscreen.FillSolidRect(&area, kBackground);
    CMltImageEntity& picture = m_host.ShownPicture();
    picture.DrawZoomed(offscreen.GetSafeHdc(), &area, TRUE, FALSE);
    // A picture that could not be decoded leaves the scroll flags of the one before it.
    if (picture.IsValid() && (picture.m_needsHorizontalScroll || picture.m_needsVerticalScroll))
        PaintNavigator(offscreen, area, picture);
    else
        m_navigatorShown = FALSE;
    // The face mark comes last, over picture and navigator. Its red frame is drawn first and then
    // covered by the half-opaque fill, which softens frame and inside alike.
    if (const CRect* mark = m_host.FaceMark()) {
        FrameRect(offscreen, *mark, RGB(255, 0, 0));
        BlendColour(offscreen, *mark, kBackground, kFaceMarkCoverAlpha);
    }
}

// Draws the navigator from back to front: tinted box, small picture, close corner, zoom figure,
// frame. On the way it stores the rectangles that PressWithNavigator and the hit tests read.
void CSinglePictureView::PaintNavigator(CDC& dc, const CRect& view, CMltImageEntity& picture)
{
    SIZE pictureSize{};
    picture.GetImageSize(&pictureSize);
    const CSize boxSize = pictureSize.cy >= pictureSize.cx ? CSize(kNavigatorLong, kNavigatorShort)
                                                           : CSize(kNavigatorShort, kNavigatorLong);
    const CPoint bottomRight(view.right - kNavigatorInset, view.bottom - kNavigatorInset);
    // In a view of 300 by 200 the bottom right is (296, 196), so a box 140 wide and 150 high runs
    // from (156, 46) to that point.
    const CRect box(bottomRight.x - boxSize.cx, bottomRight.y - boxSize.cy, bottomRight.x, bottomRight.y);
    BlendColour(dc, box, kBackground, kNavigatorAlpha);

    RECT visible{};
    picture.DrawNavigator(dc.GetSafeHdc(), &box, &visible);
    // Kept because CentreOnNavigatorPoint takes points relative to the top left of this rectangle,
    // not of the view.
    m_navigatorPictureRect = visible;

    // Set before the bitmap is loaded, so the corner takes presses even if its image cannot be
    // loaded.
    m_navigatorCloseRect = CRect(box.right - kNavigatorCloseSide, box.top, box.right, box.top + kNavigatorCloseSide);
    CBitmap close;
    if (close.LoadBitmap(kNavigatorCloseBitmap)) {
        BITMAP info{};
        close.GetBitmap(&info);
        CDC source;
        source.CreateCompatibleDC(&dc);
        CBitmap* old = source.SelectObject(&close);
        dc.StretchBlt(m_navigatorCloseRect.left, m_navigatorCloseRect.top, m_navigatorCloseRect.Width(),
            m_navigatorCloseRect.Height(), &source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        source.SelectObject(old);
    }

    CString zoom;
    // The cast cuts the fraction off: a zoom of 0.456 is shown as 45.
    zoom.Format(u"%d", static_cast<int>(picture.GetZoom() * 100));
    CRect zoomText(box.left + kNavigatorFrameInset, box.top + kNavigatorFrameInset, box.right - kNavigatorZoomRight,
        box.top + kNavigatorFrameInset + kNavigatorCloseSide);
    CFont* oldFont = dc.SelectObject(&g_uiFont);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(RGB(255, 255, 255));
    dc.DrawText(zoom, &zoomText, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    dc.SelectObject(oldFont);

    CRect frame = box;
    frame.DeflateRect(kNavigatorFrameInset, kNavigatorFrameInset);
    FrameRect(dc, frame, RGB(0, 0, 0));
    m_navigatorRect = box;
    m_navigatorShown = TRUE;
}

// --- The mouse.

BOOL CSinglePictureView::IsOnShownPicture(CPoint point)
{
    const CMltImageEntity& picture = m_host.ShownPicture();
    return picture.IsValid() && CRect(picture.m_drawRect).PtInRect(point);
}

BOOL CSinglePictureView::IsOnNavigator(CPoint point) const
{
    // m_navigatorRect keeps its last value once the navigator has gone, so the flag has to be
    // asked too.
    return m_navigatorShown && m_navigatorRect.PtInRect(point);
}

BOOL CSinglePictureView::IsOnNavigatorPicture(CPoint point) const
{
    return m_navigatorPictureRect.PtInRect(point);
}

// Expects the navigator to be showing, since the stored rectangles are tested without asking the
// flag. The close corner is tested first, then the small picture; a press elsewhere on the
// navigator's box does nothing, so it never drags the picture underneath.
void CSinglePictureView::PressWithNavigator(CPoint point)
{
    CWnd& window = m_host.FrameWindow();
    if (m_navigatorCloseRect.PtInRect(point)) {
        g_zoomSliderPos = kFitZoom;
        m_host.ZoomSlider().SetPos(kFitZoom);
        InvalidateView();
    } else if (m_navigatorPictureRect.PtInRect(point)) {
        m_host.ShownPicture().CentreOnNavigatorPoint(
            point.x - m_navigatorPictureRect.left, point.y - m_navigatorPictureRect.top);
        m_navigatorDragging = TRUE;
        m_lastDragPoint = point;
        // With the capture held, moves and the release still arrive when the pointer leaves the
        // window.
        window.SetCapture();
        InvalidateView();
    } else if (!IsOnNavigator(point) && IsOnShownPicture(point)) {
        m_panning = TRUE;
        m_lastDragPoint = point;
        ::SetCursor(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(browse_ids::kGrabCursor)));
        window.SetCapture();
    }
}

void CSinglePictureView::DragTo(CPoint point)
{
    // Only the way since the last move counts. A move by (-10, -5) scrolls by (-10, -5) for the
    // marker and by (10, 5) for the picture itself.
    const CPoint moved = point - m_lastDragPoint;
    // The navigator's marker follows the pointer; a dragged picture moves with it, so its centre moves the other
    // way.
    if (m_navigatorDragging)
        m_host.ShownPicture().ScrollBy(moved.x, moved.y, TRUE);
    else
        m_host.ShownPicture().ScrollBy(-moved.x, -moved.y, FALSE);
    // Without this, each move would add the whole distance from the press again.
    m_lastDragPoint = point;
    InvalidateView();
}

void CSinglePictureView::EndDrag()
{
    // The flags are cleared first because ReleaseCapture sends WM_CAPTURECHANGED before it
    // returns, and its handler should find no drag running.
    AbandonDrag();
    ReleaseCapture();
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void CSinglePictureView::AbandonDrag()
{
    m_panning = FALSE;
    m_navigatorDragging = FALSE;
}

void CSinglePictureView::InvalidateView()
{
    CRect view;
    m_host.GetViewRect(&view);
    // No erase is asked for: Paint covers the whole view from its off-screen copy, and erasing
    // first would flicker.
    m_host.FrameWindow().InvalidateRect(&view, FALSE);
}

// --- The zoom.

void CSinglePictureView::StepZoom(int step)
{
    m_host.HideFaceNameBox();
    // At the end of the range the position stays put, yet the window is still told: from
    // kLargestZoom, a step of 1 gives kLargestZoom and one message.
    g_zoomSliderPos = std::clamp(m_host.ZoomSlider().GetPos() + step, kFitZoom, kLargestZoom);
    // Sent, not posted, so the handler has run and may have changed g_zoomSliderPos before the
    // slider is set from it below.
    m_host.FrameWindow().SendMessage(WM_ZOOM_CHANGED, 0, 0);
    // The editor's cut-outs may have held the zoom back.
    m_host.ZoomSlider().SetPos(g_zoomSliderPos);
}

// Takes the position as it is, without a clamp, so callers pass one within the slider's range.
// Both copies of the position are set before the window hears of it.
void CSinglePictureView::ZoomTo(int position)
{
    g_zoomSliderPos = position;
    m_host.ZoomSlider().SetPos(g_zoomSliderPos);
    m_host.FrameWindow().SendMessage(WM_ZOOM_CHANGED, 0, 0);
}

void CSinglePictureView::MoveSliderBy(int step)
{
    // The slider's own scroll message carries the step on, to the grid's cells as well as to the picture.
    CBitmapSlider& slider = m_host.ZoomSlider();
    slider.SetPos(slider.GetPos() + step);
    // The position is read back from the slider, so the message carries what the slider took. It
    // is posted, so the zoom itself changes only after the command has returned.
    m_host.FrameWindow().PostMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, slider.GetPos()), 0);
}

void CSinglePictureView::OnZoomIn()
{
    MoveSliderBy(1);
}

void CSinglePictureView::OnZoomOut()
{
    MoveSliderBy(-1);
}

void CSinglePictureView::OnActualSize()
{
    const CMltImageEntity& picture = m_host.ShownPicture();
    if (!picture.IsValid())
        return;
    SIZE size{};
    picture.GetImageSize(&size);
    CRect view;
    m_host.GetViewRect(&view);
    // The picture is drawn with a margin on both sides, so that room is taken off before
    // comparing.
    const int inset = 2 * CMltImageEntity::kAreaInset;
    // A picture larger than the view is shown at its own size; a smaller one is at its own size when fitted.
    const bool larger = size.cx > view.Width() - inset || size.cy > view.Height() - inset;
    // One side too long is enough. In a view of 300 by 200, a picture of 1600 by 1200 goes to
    // kActualSizeZoom and one of 100 by 80 to kFitZoom.
    ZoomTo(larger ? kActualSizeZoom : kFitZoom);
}

void CSinglePictureView::OnFitToView()
{
    ZoomTo(kFitZoom);
}

void CSinglePictureView::OnUpdatePictureZoom(CCmdUI* ui)
{
    // Any view but the grid qualifies, so the editor offers these commands as well.
    ui->Enable(m_host.GetViewMode() != kThumbnailView && m_host.ShownPicture().IsValid());
}

// --- Stepping through the list.

void CSinglePictureView::OnPreviousPicture()
{
    m_host.StepCurrentItem(-1, FALSE);
}

void CSinglePictureView::OnNextPicture()
{
    m_host.StepCurrentItem(1, FALSE);
}

void CSinglePictureView::OnFullScreen()
{
    // Nothing happens for an empty panel, or while the viewer's window exists, so a repeated
    // command cannot open it twice.
    if (g_thumbnailPanel.GetPageCount() <= 0 || m_fullScreenViewer.GetSafeHwnd())
        return;
    std::vector<SlideShowPicture> pictures = ListedPictures(g_thumbnailPanel);
    // Folder cells lead the list and are not shown.
    const int folderCells = g_thumbnailPanel.GetViewCellCount() - static_cast<int>(pictures.size());
    if (m_fullScreenViewer.Open(std::move(pictures), g_thumbnailPanel.GetSelectedIndex() - folderCells))
        m_fullScreenViewer.ShowWindow(SW_SHOW);
}
