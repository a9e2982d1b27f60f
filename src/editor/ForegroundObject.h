#pragma once
// One cut-out foreground on the editing canvas: the picture region around the user's rectangle with its cut
// (the source segmenter), the washed preview at the cut-out's unscaled size (the display segmenter), the rendering
// at the size shown on the canvas (the rendered segmenter), the foreground's outline, and the object's place,
// scale, selection and frame on the canvas. The main window keeps a list of them, moves and sizes their frames,
// and draws them; all calls but the creation come from the user-interface thread.
//
// Sizes: the display picture and the source mask are width x height; the rendered picture and its mask are
// trunc(width * scale) x trunc(height * scale) after RebuildCutout.

#include "ForegroundSegmenter.h"
#include "PixelGrid.h"
#include "WinTypes.h"

#include <vector>

class CDC;

// Where a point lies on a frame: the codes of CForegroundObject::HitTest.
enum FrameHitCode : int {
    kHitOutside = 0, // beyond the frame grown by 5 pixels
    kHitBody = 1, // within the frame shrunk by 5 pixels
    kHitLeft = 2,
    kHitRight = 3,
    kHitTop = 4,
    kHitBottom = 5,
    kHitTopLeft = 6,
    kHitTopRight = 7,
    kHitBottomRight = 8,
    kHitBottomLeft = 9,
};

// The foreground pixels (mask value not above 0.5) with a background or missing neighbour to the left, right,
// above or below, in raster order, y from the top: the border of the foreground, not a traced contour.
std::vector<POINT> ForegroundBorder(const PixelGrid<float>& mask);

class CForegroundObject {
public:
    CForegroundObject();
    CForegroundObject(const CForegroundObject&) = delete;
    CForegroundObject& operator=(const CForegroundObject&) = delete;
    virtual ~CForegroundObject();

    // Cuts the foreground out of a picture region with the user's rectangle (region pixels, y from the top): the
    // source segmenter cuts it, the display segmenter gets the preview, the sizes and the outline follow. A
    // refused cut leaves the object without a cut-out.
    CutResult CutOut(const CxImage& region, const RECT& rect);
    bool HasCutOut() const { return m_display.IsValid(); }

    // The frame band hit by the point: 5 pixels on each side of the rectangle's edges, the body within.
    static int HitTest(const RECT& rect, int x, int y);
    // HitTest on the frame; kHitOutside without a cut-out.
    int HitTestFrame(int x, int y) const;
    // Whether the point lies in the frame grown by 5 pixels; never without a cut-out.
    bool PtInFrame(int x, int y) const;

    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }

    // The rectangle of the rendered cut-out on the canvas.
    RECT GetImageRect() const;
    // The bounding box of at least four points that all lie in the display picture; false otherwise.
    bool GetPointsBounds(const std::vector<POINT>& points, RECT& box) const;
    // The outline's bounding box on the canvas; the image rectangle and false when there is no outline or its
    // bounds are not valid.
    bool GetOutlineRect(RECT& rect) const;

    // The new size on the canvas: the cut-out is rendered anew at that size divided by the scale, and its outline
    // traced again; the caller follows with RebuildCutout. False, and nothing changes, below 5 pixels either way
    // or when the rendering failed (a size beyond the picture library's, no memory).
    bool Resize(int newWidth, int newHeight);
    // The outline from the source mask; false, with no outline, when it would have fewer than three points (or
    // there is no memory for it).
    bool TraceOutline();
    void FreeOutline() { m_outline.clear(); }
    // Renders the cut-out at the canvas scale and takes the frame's place as the object's position. False
    // without a cut-out or when the rendering failed.
    bool RebuildCutout();
    // The first step of drawing a rendering: the rendered picture's background pixels become white, the blit's
    // transparent colour. False, and nothing changes, when the rendered mask does not cover the rendered picture.
    bool WhitenBackground();
    // Paints the rendered cut-out stretched into the frame, its whitened background (and any pure white of the
    // foreground) left out, and outlines the frame: red when selected, light blue otherwise. False, with nothing
    // painted, when the rendered mask does not cover the rendered picture; the user hears of that once.
    bool Draw(CDC* dc);
    // The outline, one pixel a point at the canvas scale from the origin, in runs of five points that are black
    // and white in turn, the first white when asked; nothing below two points.
    void DrawOutline(CDC& dc, POINT origin, bool startWhite) const;

    int Id() const { return m_id; }
    void SetId(int id) { m_id = id; }
    float Scale() const { return m_scale; }
    void SetScale(float scale) { m_scale = scale; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int InitialWidth() const { return m_initialWidth; }
    int InitialHeight() const { return m_initialHeight; }
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    void SetPosition(int left, int top);
    bool IsInTouchUp() const { return m_inTouchUp; }
    void SetInTouchUp(bool inTouchUp) { m_inTouchUp = inTouchUp; }
    const RECT& Frame() const { return m_frame; }
    void SetFrame(const RECT& frame) { m_frame = frame; }
    const RECT& SavedFrame() const { return m_savedFrame; }
    // Empty when there is none.
    const std::vector<POINT>& Outline() const { return m_outline; }

    CForegroundSegmenter& Display() { return m_display; }
    CForegroundSegmenter& Source() { return m_source; }
    const CForegroundSegmenter& Rendered() const { return m_rendered; }

private:
    CForegroundSegmenter m_display; // the washed preview at the unscaled size
    CForegroundSegmenter m_source; // the region, its engine and its mask at the unscaled size
    CForegroundSegmenter m_rendered; // the washed picture and its mask at the size shown
    int m_id = 0;
    float m_scale = 1.0f; // the zoom it is shown at
    int m_width = 0;
    int m_height = 0;
    int m_initialWidth = 0;
    int m_initialHeight = 0;
    int m_left = 0;
    int m_top = 0;
    bool m_selected = false;
    bool m_inTouchUp = false; // while the touch-up dialog works on it
    bool m_drawErrorShown = false; // a failing paint comes back with every repaint; its box must not
    bool m_renderedWhitened = false; // every repaint draws the same rendering until RebuildCutout makes a new one
    RECT m_frame{}; // drawn into and hit-tested, in canvas coordinates
    RECT m_savedFrame{}; // the frame at the last RebuildCutout
    std::vector<POINT> m_outline; // in unscaled cut-out pixels, y from the top
};
