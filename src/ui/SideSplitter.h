#pragma once
// The vertical bar between the main window's left pane and the view area (side 0), or between the view area and
// the right-hand panel (side 1). It is dragged sideways within limits; a click on its grip, a 120-pixel band in
// the middle, folds the neighbouring pane in or out.

#include "SplitterStatic.h"

// What a side splitter needs of the main window; the main window implements it.
class ICaptionEdges {
public:
    virtual ~ICaptionEdges() = default;
    // 0: the right edge of the left caption bar; 1: the left edge of the right caption bar; screen coordinates,
    // 0 when that bar has no window.
    virtual int GetCaptionEdge(int which) = 0;
};

class CSideSplitter : public CSplitterStatic {
public:
    explicit CSideSplitter(ICaptionEdges& frame) : m_frame(frame) {}

    // The grip follows: 57 for side 1, else 193.
    void SetSide(int side);
    UINT GetGripBitmap() const { return m_gripBitmap; }

    // The grip band of a bar with this client rectangle.
    static CRect GripRect(const CRect& client);

protected:
    LRESULT OnNcHitTest(CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    void Fold();
    void GripFromPosition();

    ICaptionEdges& m_frame;
    int m_side = 0;
    UINT m_gripBitmap = 193;
};
