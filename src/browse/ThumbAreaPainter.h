#pragma once
// Paints the main window's thumbnail area: the background, the thumbnails (drawn by the thumbnail panel) and,
// while the user drags a selection, the dotted rubber band.

#include "DC.h"

// What the painter needs of the thumbnail panel; the panel implements it.
class IThumbnailCells {
public:
    virtual ~IThumbnailCells() = default;
    // The visible rows of the thumbnail view, for the given client rectangle.
    virtual void DrawGrid(HDC dc, RECT* area) = 0;
    // The one-row strip of small thumbnails centred on the selected item.
    virtual void DrawStrip(HDC dc, RECT* area) = 0;
    // The visible cell whose rectangle equals the given one.
    virtual void RedrawCellAt(HDC dc, RECT* cell) = 0;
};

class CThumbAreaPainter {
public:
    explicit CThumbAreaPainter(IThumbnailCells& cells) : m_cells(cells) {}
    virtual ~CThumbAreaPainter() = default;

    // Background, then the strip (strip set) or the grid, then the rubber band while it is shown. Always TRUE.
    BOOL Paint(HDC dc, RECT area, COLORREF background, BOOL strip);
    void PaintThumbs(HDC dc, RECT cell);

    // Written by the main window while the user drags a selection.
    CRect m_rubberBand;
    BOOL m_showRubberBand = FALSE;

private:
    IThumbnailCells& m_cells;
};
