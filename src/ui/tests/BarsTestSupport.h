#pragma once
// A stand-in for the main window around the bars under test: a frame at a known place on the screen that
// answers the bars' questions and counts the layout requests (WM_SIZE 0, 0) they send it.

#include "BottomBar.h"
#include "SideSplitter.h"

namespace mlt::test {

// Where the tests put the stand-in frame on the screen.
inline const CRect kFrameOnScreen(100, 50, 900, 650);

class CStandInBarFrame : public CWnd, public ICaptionEdges, public ISelectedPictureCount {
public:
    // A borderless frame covering the screen rectangle, so its client and window rectangles agree.
    BOOL Create(const CRect& screenRect);

    int GetCaptionEdge(int which) override { return which == 0 ? leftCaptionEdge : which == 1 ? rightCaptionEdge : 0; }
    int GetSelectedPictureCount() override { return selectedPictures; }

    int leftCaptionEdge = 0;
    int rightCaptionEdge = 0;
    int selectedPictures = 0;
    int layoutRequests = 0;

protected:
    void OnSize(UINT type, int cx, int cy);

    DECLARE_MESSAGE_MAP()
};

// The window's rectangle in its parent's client coordinates.
CRect RectInParent(const CWnd& window);

} // namespace mlt::test
