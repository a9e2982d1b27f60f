#pragma once
// The progress popup's bar: a child window laid over a host control and drawn from one bitmap of nine equal
// segments (left cap, track before the bar, bar start, middle mark, bar body, bar end, track after the bar,
// empty track, right cap). It follows its host (a 500 ms timer) and redraws when its segments move.

#include "Static.h"

#include <memory>

class CStatusProgressBar : public CStatic {
public:
    // Made at once over the host, in the host's parent; bitmap null takes the default nine segments. The
    // status-bar, text, vertical and reverse forms of the bar are not used by this program and not made.
    CStatusProgressBar(CWnd* host, int upper, CBitmap* bitmap = nullptr);
    ~CStatusProgressBar() override;

    void SetRange(int lower, int upper, int step, BOOL resample, BOOL redraw);
    // Clamped to the range and never below the start; returns the previous position.
    int SetPos(int position, BOOL redraw);
    int StepIt(BOOL redraw);

    // The bar's right edge E and left edge S in pixels of its client area.
    int GetRightEdge() const { return m_right; }
    int GetLeftEdge() const { return m_left; }

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnTimer(UINT_PTR id);

    DECLARE_MESSAGE_MAP()

private:
    void PrepareSegments(int height);
    // Follows the host, recomputes the segments and repaints what changed.
    void Layout();
    bool ComputeSegments();
    void PaintSegments();
    void DrawSegment(CDC& dc, CDC& segments, int index, int x);
    int Clamp(int position) const;

    int m_lower = 0;
    int m_upper = 100;
    int m_step = 1;
    int m_left = 0; // S
    int m_start = 0;
    int m_right = 0; // E
    int m_position = 0;
    int m_track = 0; // T
    int m_segmentWidth = 0;
    int m_segmentHeight = 0;
    CRect m_barRect;
    CBitmap m_source; // the nine segments as given
    CBitmap m_segments; // stretched to the bar's height
    CBitmap m_offscreen; // the bar's picture, kept between paints
    CWnd* m_host = nullptr;
};
