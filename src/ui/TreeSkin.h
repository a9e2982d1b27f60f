#pragma once
// What the program's painted trees share: the row bands of bitmaps 769, 767 and 771, the expand buttons and
// check boxes drawn with SRCAND beside an item, and painting a tree through an off-screen bitmap.

#include "CommCtrl.h"
#include "DC.h"
#include "Gdi.h"

#include <functional>

class CTreeCtrl;

// The row band drawn behind an item; the values are the design's row kinds.
enum class TreeRowKind { Hot = 1, HotSelected = 2, Selected = 3 };

// The three row bitmaps of a tree. Only their column at x = 5 (rows 0 to 21) and their five-pixel caps are used.
class CTreeRowBands {
public:
    CTreeRowBands();

    // The column at x = 5 stretched over the whole row.
    void DrawBand(CDC* dc, const CRect& row, TreeRowKind kind);
    // A rounded band: the left five columns, the middle column stretched, the right five columns.
    void DrawCappedBand(CDC* dc, const CRect& row, TreeRowKind kind);

private:
    struct Band {
        CBitmap bitmap;
        CSize size;
    };
    Band& BandOf(TreeRowKind kind);

    Band m_hot;
    Band m_hotSelected;
    Band m_selected;
};

// A bitmap loaded at construction with its size, for the buttons and check boxes beside an item.
class CTreeGlyph {
public:
    explicit CTreeGlyph(UINT bitmapId);

    // Drawn with SRCAND at its own size, its right edge 2 pixels left of x.
    void DrawLeftOf(CDC* dc, int x, int top);
    int Width() const { return m_size.cx; }

private:
    CBitmap m_bitmap;
    CSize m_size;
};

// The off-screen bitmap of a painted tree, kept from paint to paint while the client size stays: a new bitmap
// for every paint costs more than drawing a screenful of rows.
class CTreeCanvas {
public:
    // The tree's WM_PAINT: draw(memory DC) paints into the bitmap, with the tree's font and a transparent
    // background mode; the bitmap is then copied to the window.
    void Paint(CTreeCtrl& tree, const std::function<void(CDC* dc, const CRect& client)>& draw);

private:
    CBitmap m_bitmap;
    CSize m_size;
};

// The tree's hot tracking on WM_MOUSEMOVE: asks for WM_MOUSELEAVE once, and repaints when the item under the
// point differs from the hot one.
void TrackHotItem(CTreeCtrl& tree, CPoint point, BOOL& tracking, HTREEITEM& hotItem);
