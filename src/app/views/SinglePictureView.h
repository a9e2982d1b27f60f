#pragma once
// The single-picture view of the main window's browse area: the shown picture over the view, zoomed by the
// slider's position, with the navigator in its corner once the picture is larger than the view; the picture is
// dragged about by hand or by the navigator's marker, and the navigator's close corner fits it again. Its
// commands (the zoom, the actual size and fit, the previous and next picture, the full-screen viewer over the
// grid's list) are asked before the frame's own map; the frame asks it to paint and hands it the presses, moves and
// releases of the view's mouse.

#include "CmdTarget.h"
#include "DC.h"
#include "Wnd.h"

class CBitmapSlider;
class CCmdUI;
class CMltImageEntity;
class CSlideShowWnd;

// Sent to the window once the zoom slider's position (g_zoomSliderPos) changed, whoever changed it.
enum SinglePictureViewMessage : UINT {
    WM_ZOOM_CHANGED = WM_USER + 400,
};

// What the single-picture view asks of the window that holds it.
class ISinglePictureViewHost {
public:
    // The browse area's view (MainFrameView's codes).
    virtual int GetViewMode() const = 0;
    // The window the view paints in, takes the mouse for and sends the zoom's change to.
    virtual CWnd& FrameWindow() = 0;
    // The view's rectangle in the window's client coordinates.
    virtual RECT* GetViewRect(RECT* out) const = 0;
    // The strip of cells under the view.
    virtual void DrawStrip(CDC* dc) = 0;
    virtual CMltImageEntity& ShownPicture() = 0;
    // The slider whose position is the zoom in the picture views.
    virtual CBitmapSlider& ZoomSlider() = 0;
    // The face mark being drawn by hand (view coordinates); null while none is.
    virtual const CRect* FaceMark() const = 0;
    // A zoom step moves the picture from under the face name box.
    virtual void HideFaceNameBox() = 0;
    // Steps the list's current item by the count, by rows when asked.
    virtual void StepCurrentItem(int step, BOOL byRow) = 0;

protected:
    ~ISinglePictureViewHost() = default;
};

class CSinglePictureView : public CCmdTarget {
public:
    // The full-screen viewer is the window's own, opened over the grid's list.
    CSinglePictureView(ISinglePictureViewHost& host, CSlideShowWnd& fullScreenViewer)
        : m_host(host),
          m_fullScreenViewer(fullScreenViewer)
    {}

    // Draws the strip, then the view off-screen: the picture, the navigator when the picture scrolls, the
    // face mark.
    void Paint(CDC& dc);

    // Points relative to the view rectangle.
    BOOL IsOnShownPicture(CPoint point);
    BOOL IsNavigatorShown() const { return m_navigatorShown; }
    BOOL IsOnNavigator(CPoint point) const;
    // On the navigator's small picture, where the marker is taken.
    BOOL IsOnNavigatorPicture(CPoint point) const;

    // A left press on the view while the navigator shows: its close corner fits the picture, its small picture
    // centres the view there and drags the marker, the picture itself is dragged about.
    void PressWithNavigator(CPoint point);
    BOOL IsDragging() const { return m_panning || m_navigatorDragging; }
    BOOL IsPanning() const { return m_panning; }
    // The marker or the picture follows the pointer.
    void DragTo(CPoint point);
    // The button went up: the mouse is let go and the arrow comes back.
    void EndDrag();
    // The drag is forgotten; whoever holds the mouse lets it go.
    void AbandonDrag();

    // One step of the zoom in the picture views (the wheel, the keypad's + and -), within the slider's range.
    void StepZoom(int step);

protected:
    void OnZoomIn();
    void OnZoomOut();
    void OnActualSize();
    void OnFitToView();
    void OnUpdatePictureZoom(CCmdUI* ui);
    void OnPreviousPicture();
    void OnNextPicture();
    // The show takes a copy of the grid's list, so that later changes of the grid leave a running show alone.
    void OnFullScreen();

    DECLARE_MESSAGE_MAP()

private:
    void PaintNavigator(CDC& dc, const CRect& view, CMltImageEntity& picture);
    // The slider at the position, then the window told of the zoom's change.
    void ZoomTo(int position);
    // The zoom buttons' step of the slider, for the grid's cells as well as the picture.
    void MoveSliderBy(int step);
    void InvalidateView();

    ISinglePictureViewHost& m_host;
    CSlideShowWnd& m_fullScreenViewer;
    // Where the navigator is drawn, whether it shows, and its close corner (view coordinates).
    BOOL m_navigatorShown = FALSE;
    CRect m_navigatorRect;
    CRect m_navigatorPictureRect;
    CRect m_navigatorCloseRect;
    // The picture dragged about, the navigator's marker dragged, the pointer's last place.
    BOOL m_panning = FALSE;
    BOOL m_navigatorDragging = FALSE;
    CPoint m_lastDragPoint;
};
