#pragma once
// The ground both tile choosers of the tool panel stand on: a white, scrolled page of small pictures laid out in
// cells, as many columns as the width holds, and a click that may make a tile the chosen one. A chooser keeps its
// own tiles and says which of them lie on the page, how they are drawn and hit, and what a new choice tells.

#include "ScrollView.h"
#include "TestControlItems.h"

#include <vector>

class CTileScrollView : public CScrollView, public ITestControlItems {
    DECLARE_DYNAMIC(CTileScrollView)

public:
    // Places the shown tiles for a client width; FALSE without tiles.
    virtual BOOL LayoutTiles(int clientWidth) = 0;
    CSize GetExtent() const { return m_extent; }
    // The tile under the point (content coordinates) becomes the chosen one: 1, or 2 when it already was; 0 on no
    // tile.
    virtual int SelectTileAt(CPoint point) = 0;

    // Scroll sizes of an empty view.
    void OnInitialUpdate() override;

    // ITestControlItems: the tiles by their file's name, with their places while shown.
    std::vector<TestControlItem> GetTestControlItems(bool selectedOnly) const override;

protected:
    // Cells of `cell` pixels hold tiles of `tile` pixels; `margin` pixels lie before the first row and column and
    // after the last.
    CTileScrollView(int cell, int tile, int margin);

    virtual bool HasTiles() const = 0;
    // What the tests are told of the tiles: each one's file, its place in the content (empty while it is not on
    // the page) and whether it is the chosen one.
    struct TileFacts {
        CString path;
        CRect place;
        bool chosen = false;
    };
    virtual std::vector<TileFacts> DescribeTiles() const = 0;
    virtual void DrawTiles(CDC* dc) = 0;
    // A click made another tile the chosen one.
    virtual void OnTileChosen() = 0;

    // The columns that fit the client width (at least one), and the extent of `count` tiles in them.
    void LayOutCells(int clientWidth, int count);
    // Where the tile of the cell with this number, counted row by row, lies.
    CRect CellTile(int cell) const;

    void OnDraw(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    // A turn towards the top while at the top, or towards the bottom while at the end, goes nowhere; any other
    // scrolls the page.
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    const int m_cell;
    const int m_tile;
    const int m_margin;
    int m_columns = 1;
    CSize m_extent;
};
