/*
 * Fills the background first, lets the thumbnail panel draw its cells over it, and puts the rubber
 * band on top.
 */
#include "ThumbAreaPainter.h"

BOOL CThumbAreaPainter::Paint(HDC dc, RECT area, COLORREF background, BOOL strip)
{
    CDC* target = CDC::FromHandle(dc);
    CBrush backgroundBrush(background);
    target->FillRect(&area, &backgroundBrush);
    if (strip)
        m_cells.DrawStrip(dc, &area);
    else
        m_cells.DrawGrid(dc, &area);

    if (m_showRubberBand) {
        CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
        CPen* oldPen = target->SelectObject(&dotted);
        // Rectangle fills with the selected brush; the null brush keeps the thumbnails inside the
        // band visible.
        CGdiObject* oldBrush = target->SelectStockObject(NULL_BRUSH);
        target->Rectangle(&m_rubberBand);
        target->SelectObject(oldBrush);
        target->SelectObject(oldPen);
    }
    return TRUE;
}

void CThumbAreaPainter::PaintThumbs(HDC dc, RECT cell)
{
    m_cells.RedrawCellAt(dc, &cell);
}
