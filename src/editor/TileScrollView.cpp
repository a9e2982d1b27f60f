/*
 * Turns paint, size, wheel and click messages into calls on the chooser's virtual methods and does
 * the cell arithmetic for it. Painting drives the layout: OnDraw has the chooser place its tiles
 * for the current width, sets the scroll sizes from m_extent and then draws. LayOutCells must have
 * set the columns before CellTile can give places for that width. Clicks and test queries use the
 * places the last layout left behind.
 */
#include "TileScrollView.h"

#include "DC.h"
#include "FileSystem.h"

#include <algorithm>

namespace {

constexpr int kEmptyTileScroll = 100;

} // namespace

IMPLEMENT_DYNAMIC(CTileScrollView, CScrollView)

BEGIN_MESSAGE_MAP(CTileScrollView, CScrollView)
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_ERASEBKGND()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CTileScrollView::CTileScrollView(int cell, int tile, int margin) : m_cell(cell), m_tile(tile), m_margin(margin) {}

void CTileScrollView::LayOutCells(int clientWidth, int count)
{
    // At least one column keeps the divisions here and in CellTile valid in a view narrower than a
    // cell. Rows round up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
    m_columns = std::max(1, clientWidth / m_cell);
    const int rows = (count + m_columns - 1) / m_columns;
    m_extent = CSize(m_columns * m_cell + m_margin, rows * m_cell + m_margin);
}

CRect CTileScrollView::CellTile(int cell) const
{
    const CPoint origin(m_margin + m_cell * (cell % m_columns), m_margin + m_cell * (cell / m_columns));
    return CRect(origin, CSize(m_tile, m_tile));
}

BOOL CTileScrollView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    const int position = GetScrollPosition().y;
    // Without a vertical scroll bar the limit is 0, so a downward turn is swallowed below.
    const int limit = (GetStyle() & WS_VSCROLL) ? GetScrollLimit(SB_VERT) : 0;
    // Taken and dropped: a turn past the page's end must not scroll sideways nor reach the windows behind.
    if ((delta > 0 && position <= 0) || (delta < 0 && position >= limit))
        return TRUE;
    return CScrollView::OnMouseWheel(flags, delta, point);
}

void CTileScrollView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    SetScrollSizes(MM_TEXT, CSize(1, kEmptyTileScroll));
}

void CTileScrollView::OnSize(UINT type, int cx, int cy)
{
    CScrollView::OnSize(type, cx, cy);
    // The extent is still that of the last layout; OnDraw works out the columns for the new width.
    SetScrollSizes(MM_TEXT, HasTiles() ? m_extent : CSize(kEmptyTileScroll, kEmptyTileScroll));
}

BOOL CTileScrollView::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    return TRUE;
}

void CTileScrollView::OnDraw(CDC* dc)
{
    if (!HasTiles())
        return;
    CRect client;
    GetClientRect(&client);
    LayoutTiles(client.Width());
    SetScrollSizes(MM_TEXT, m_extent);
    DrawTiles(dc);
}

void CTileScrollView::OnLButtonDown(UINT flags, CPoint point)
{
    // Tiles are placed in content coordinates, so the scroll offset is added first. Results 0 and
    // 2 change no choice and announce nothing.
    if (SelectTileAt(point + GetScrollPosition()) == 1)
        OnTileChosen();
    CScrollView::OnLButtonDown(flags, point);
}

std::vector<TestControlItem> CTileScrollView::GetTestControlItems(bool selectedOnly) const
{
    std::vector<TestControlItem> items;
    const CPoint scroll = GetScrollPosition();
    for (const TileFacts& tile : DescribeTiles()) {
        if (selectedOnly && !tile.chosen)
            continue;
        // Content places become client places; an empty one marks a tile off the page and is
        // passed on unshifted.
        CRect place = tile.place;
        if (!place.IsRectEmpty())
            place.OffsetRect(-scroll.x, -scroll.y);
        items.push_back({PathFileName(tile.path), place, tile.chosen});
    }
    return items;
}
