#pragma once
// A grid of cells in rows and columns, painted by the window itself. A cell holds a text, a number for its
// owner, state bits and a bitmap it does not own. The first rows and columns may be fixed: fixed rows stay at
// the top while the others scroll, fixed cells get a raised edge. Rows scroll by pixels with the vertical bar
// and the wheel; columns do not scroll. A derived grid draws its cells its own way by overriding DrawCell.
//
// Every operation belongs to the user-interface thread.

#include "Wnd.h"

#include <compare>
#include <vector>

class CBitmap;

struct CCellID {
    int row = -1;
    int col = -1;

    bool IsValid() const { return row >= 0 && col >= 0; }
    auto operator<=>(const CCellID&) const = default;
};

class CGridCtrl : public CWnd {
public:
    // Cell state bits.
    static constexpr UINT kStateFocused = 0x1;
    static constexpr UINT kStateSelected = 0x2;
    static constexpr UINT kStateDropHighlighted = 0x4;

    CGridCtrl(int rows = 0, int columns = 0, int fixedRows = 0, int fixedColumns = 0);

    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL);

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_columnWidths.size()); }
    int GetFixedRowCount() const { return m_fixedRows; }

    // Appends a row of empty cells at the default height; its index.
    int InsertRow();
    // Removes every row below the fixed ones.
    void DeleteNonFixedRows();

    // The setters answer FALSE for a cell, row or column outside the grid, and repaint what they changed.
    BOOL SetColumnWidth(int col, int width);
    int GetColumnWidth(int col) const;
    BOOL SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;
    // The height of the rows inserted from now on.
    void SetDefaultRowHeight(int height) { m_defaultRowHeight = height; }

    BOOL SetItemText(int row, int col, const CString& text);
    CString GetItemText(int row, int col) const;
    BOOL SetItemData(int row, int col, LPARAM data);
    LPARAM GetItemData(int row, int col) const;
    BOOL SetItemState(int row, int col, UINT state);
    UINT GetItemState(int row, int col) const;
    BOOL SetItemBitmap(int row, int col, CBitmap* bitmap);
    CBitmap* GetItemBitmap(int row, int col) const;

    // The colour where no cell is, and behind the cells that have no colour of their own.
    void SetGridBkColor(COLORREF colour);
    void SetDefaultCellBkColor(COLORREF colour);

    // The cell under a client point, fixed cells included; an invalid cell where there is none.
    CCellID GetCellFromPt(CPoint point) const;
    // The cell's rectangle in client coordinates; FALSE outside the grid.
    BOOL GetCellRect(int row, int col, LPRECT rect) const;

    // Selects the cell: alone, or added to the cells selected before.
    void SelectCell(CCellID cell, bool addToSelection);
    // The selected cells, by row, then by column.
    std::vector<CCellID> GetSelectedCells() const;

    // Whether the vertical bar may show when the rows are taller than the window.
    void AllowVerticalScrollBar(bool allow);

protected:
    // Paints one cell. The default fills its background (a highlight when selected), centres its bitmap and
    // writes its text on one line; fixed cells get a raised edge.
    virtual void DrawCell(CDC* dc, int row, int col, const CRect& rect);

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    struct Cell {
        CString text;
        LPARAM data = 0;
        UINT state = 0;
        CBitmap* bitmap = nullptr;
    };

    const Cell* CellAt(int row, int col) const;
    Cell* CellAt(int row, int col);
    void RedrawCell(int row, int col);
    int FixedRowsHeight() const;
    int ScrollingRowsHeight() const;
    // Keeps the scroll position within the rows and tells the bar.
    void UpdateScrollBar();
    void ScrollTo(int position);

    std::vector<std::vector<Cell>> m_rows;
    std::vector<int> m_rowHeights;
    std::vector<int> m_columnWidths;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    int m_defaultRowHeight = 20;
    int m_scrollTop = 0; // pixels of the scrolling rows above the window
    bool m_verticalBarAllowed = true;
    COLORREF m_gridBkColor = RGB(255, 255, 255);
    COLORREF m_cellBkColor = RGB(255, 255, 255);
};
