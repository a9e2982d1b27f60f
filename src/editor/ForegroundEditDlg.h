#pragma once
// The touch-up of a cut-out: a window laid over the cut-out on the canvas in which the user corrects the cut by
// strokes, the left button marking foreground, the right button background. Each stroke refines the cut once
// when its button is released, on a worker, so that the window stays responsive; the dialog then shows the new
// cut and the cut-out on the canvas is rebuilt with its new outline. A new stroke stops the refinement under way
// (its marks count in the next one), and so does closing. Modal; it ends with its close box (its Cancel).

#include "Dialog.h"
#include "ForegroundObject.h"
#include "SegmenterWorker.h"

#include <vector>

class CForegroundEditDlg : public CDialog {
public:
    static constexpr UINT IDD = 533;
    // The caption's height above the client area, which lies over the cut-out.
    static constexpr int kCaptionHeight = 32;

    // The cut-out and where it is drawn on the screen; the cut-out must outlive the dialog.
    CForegroundEditDlg(CForegroundObject* object, const CRect& screenFrame, CWnd* parent = nullptr);

    // A point of the client area in pixels of the cut-out's source picture: the client area shows the cut-out at
    // its scale and current size, the source has its initial size.
    static POINT ToSourcePixel(CPoint client, float scale, int width, int height, int initialWidth, int initialHeight);

    // The points of the stroke under way, in source pixels.
    const std::vector<POINT>& StrokePoints() const { return m_points; }
    // A stroke's refinement is under way.
    bool IsRefining() const { return m_refiner.IsBusy(); }

protected:
    BOOL OnInitDialog() override;
    // Stops the refinement under way first.
    void OnCancel() override;
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    void BeginStroke(CPoint point, bool background);
    // The stroke's end: the cut refined with its points, the preview and the cut-out on the canvas made anew.
    void ApplyStrokes(bool background);
    // The preview and the cut-out on the canvas made anew from the cut as it stands.
    void ShowCut();
    POINT ToSource(CPoint client) const;

    CForegroundObject* m_object;
    CRect m_screenFrame;
    bool m_leftStroke = false;
    bool m_rightStroke = false;
    std::vector<POINT> m_points;
    CPoint m_lastPoint;
    // Last: it stops its thread before anything that thread's hand-back uses goes.
    CSegmenterWorker m_refiner;
};
