#include "GridCtrl.h"

#include "DC.h"
#include "Gdi.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

constexpr int kGridTextMargin = 2;
constexpr int kGridWheelStep = 3; // rows of the default height per wheel notch

} // namespace

BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CGridCtrl::CGridCtrl(int rows, int columns, int fixedRows, int fixedColumns)
    : m_columnWidths(static_cast<std::size_t>(std::max(columns, 0)), 64),
      m_fixedRows(std::max(fixedRows, 0)),
      m_fixedColumns(std::max(fixedColumns, 0))
{
    for (int row = 0; row < rows; ++row)
        InsertRow();
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    if (!CWnd::Create(AfxRegisterWndClass(0), u"", style, rect, parent, id))
        return FALSE;
    UpdateScrollBar();
    return TRUE;
}

// --- Rows, columns and cells.

int CGridCtrl::InsertRow()
{
    m_rows.emplace_back(m_columnWidths.size());
    m_rowHeights.push_back(m_defaultRowHeight);
    UpdateScrollBar();
    if (m_hWnd)
        Invalidate();
    return GetRowCount() - 1;
}

void CGridCtrl::DeleteNonFixedRows()
{
    const auto kept = static_cast<std::size_t>(std::min(m_fixedRows, GetRowCount()));
    m_rows.resize(kept);
    m_rowHeights.resize(kept);
    m_scrollTop = 0;
    UpdateScrollBar();
    if (m_hWnd)
        Invalidate();
}

BOOL CGridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= GetColumnCount() || width < 0)
        return FALSE;
    m_columnWidths[static_cast<std::size_t>(col)] = width;
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int col) const
{
    return col < 0 || col >= GetColumnCount() ? 0 : m_columnWidths[static_cast<std::size_t>(col)];
}

BOOL CGridCtrl::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= GetRowCount() || height < 0)
        return FALSE;
    m_rowHeights[static_cast<std::size_t>(row)] = height;
    UpdateScrollBar();
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

int CGridCtrl::GetRowHeight(int row) const
{
    return row < 0 || row >= GetRowCount() ? 0 : m_rowHeights[static_cast<std::size_t>(row)];
}

const CGridCtrl::Cell* CGridCtrl::CellAt(int row, int col) const
{
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColumnCount())
        return nullptr;
    return &m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

CGridCtrl::Cell* CGridCtrl::CellAt(int row, int col)
{
    return const_cast<Cell*>(std::as_const(*this).CellAt(row, col));
}

void CGridCtrl::RedrawCell(int row, int col)
{
    CRect rect;
    if (m_hWnd && GetCellRect(row, col, &rect))
        InvalidateRect(&rect, FALSE);
}

BOOL CGridCtrl::SetItemText(int row, int col, const CString& text)
{
    Cell* cell = CellAt(row, col);
    if (!cell)
        return FALSE;
    cell->text = text;
    RedrawCell(row, col);
    return TRUE;
}

CString CGridCtrl::GetItemText(int row, int col) const
{
    const Cell* cell = CellAt(row, col);
    return cell ? cell->text : CString();
}

BOOL CGridCtrl::SetItemData(int row, int col, LPARAM data)
{
    Cell* cell = CellAt(row, col);
    if (!cell)
        return FALSE;
    cell->data = data;
    return TRUE;
}

LPARAM CGridCtrl::GetItemData(int row, int col) const
{
    const Cell* cell = CellAt(row, col);
    return cell ? cell->data : 0;
}

BOOL CGridCtrl::SetItemState(int row, int col, UINT state)
{
    Cell* cell = CellAt(row, col);
    if (!cell)
        return FALSE;
    cell->state = state;
    RedrawCell(row, col);
    return TRUE;
}

UINT CGridCtrl::GetItemState(int row, int col) const
{
    const Cell* cell = CellAt(row, col);
    return cell ? cell->state : 0;
}

BOOL CGridCtrl::SetItemBitmap(int row, int col, CBitmap* bitmap)
{
    Cell* cell = CellAt(row, col);
    if (!cell)
        return FALSE;
    cell->bitmap = bitmap;
    RedrawCell(row, col);
    return TRUE;
}

CBitmap* CGridCtrl::GetItemBitmap(int row, int col) const
{
    const Cell* cell = CellAt(row, col);
    return cell ? cell->bitmap : nullptr;
}

void CGridCtrl::SetGridBkColor(COLORREF colour)
{
    m_gridBkColor = colour;
    if (m_hWnd)
        Invalidate();
}

void CGridCtrl::SetDefaultCellBkColor(COLORREF colour)
{
    m_cellBkColor = colour;
    if (m_hWnd)
        Invalidate();
}

// --- Geometry.

int CGridCtrl::FixedRowsHeight() const
{
    const auto fixed = std::min(m_fixedRows, GetRowCount());
    return std::accumulate(m_rowHeights.begin(), m_rowHeights.begin() + fixed, 0);
}

int CGridCtrl::ScrollingRowsHeight() const
{
    const auto fixed = std::min(m_fixedRows, GetRowCount());
    return std::accumulate(m_rowHeights.begin() + fixed, m_rowHeights.end(), 0);
}

BOOL CGridCtrl::GetCellRect(int row, int col, LPRECT rect) const
{
    if (!CellAt(row, col))
        return FALSE;
    int top = std::accumulate(m_rowHeights.begin(), m_rowHeights.begin() + row, 0);
    if (row >= m_fixedRows)
        top -= m_scrollTop;
    const int left = std::accumulate(m_columnWidths.begin(), m_columnWidths.begin() + col, 0);
    *rect = CRect(left, top, left + GetColumnWidth(col), top + GetRowHeight(row));
    return TRUE;
}

CCellID CGridCtrl::GetCellFromPt(CPoint point) const
{
    int foundCol = -1;
    int left = 0;
    for (int col = 0; col < GetColumnCount() && foundCol < 0; ++col) {
        const int right = left + GetColumnWidth(col);
        if (point.x >= left && point.x < right)
            foundCol = col;
        left = right;
    }
    if (foundCol < 0)
        return {};
    const int fixedHeight = FixedRowsHeight();
    int top = 0;
    for (int row = 0; row < GetRowCount(); ++row) {
        if (row == m_fixedRows)
            top -= m_scrollTop;
        const int bottom = top + GetRowHeight(row);
        // A scrolled row under the fixed ones is hidden there.
        const bool hidden = row >= m_fixedRows && point.y < fixedHeight;
        if (!hidden && point.y >= top && point.y < bottom)
            return {row, foundCol};
        top = bottom;
    }
    return {};
}

// --- Selection.

void CGridCtrl::SelectCell(CCellID cell, bool addToSelection)
{
    if (!CellAt(cell.row, cell.col))
        return;
    if (!addToSelection) {
        for (const CCellID& selected : GetSelectedCells()) {
            if (selected != cell)
                SetItemState(selected.row, selected.col, GetItemState(selected.row, selected.col) & ~kStateSelected);
        }
    }
    SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | kStateSelected);
}

std::vector<CCellID> CGridCtrl::GetSelectedCells() const
{
    std::vector<CCellID> selected;
    for (int row = 0; row < GetRowCount(); ++row) {
        for (int col = 0; col < GetColumnCount(); ++col) {
            if (GetItemState(row, col) & kStateSelected)
                selected.push_back({row, col});
        }
    }
    return selected;
}

// --- Scrolling.

void CGridCtrl::AllowVerticalScrollBar(bool allow)
{
    m_verticalBarAllowed = allow;
    UpdateScrollBar();
}

void CGridCtrl::UpdateScrollBar()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int page = std::max(client.Height() - FixedRowsHeight(), 0);
    const int content = ScrollingRowsHeight();
    m_scrollTop = std::clamp(m_scrollTop, 0, std::max(content - page, 0));
    if (!m_verticalBarAllowed) {
        ShowScrollBar(SB_VERT, FALSE);
        return;
    }
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(content - 1, 0);
    info.nPage = static_cast<UINT>(page);
    info.nPos = m_scrollTop;
    SetScrollInfo(SB_VERT, &info, TRUE);
}

void CGridCtrl::ScrollTo(int position)
{
    const int before = m_scrollTop;
    m_scrollTop = position;
    UpdateScrollBar();
    if (m_scrollTop != before)
        Invalidate();
}

void CGridCtrl::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    CRect client;
    GetClientRect(&client);
    const int page = std::max(client.Height() - FixedRowsHeight(), 1);
    switch (code) {
    case SB_LINEUP:
        ScrollTo(m_scrollTop - m_defaultRowHeight);
        break;
    case SB_LINEDOWN:
        ScrollTo(m_scrollTop + m_defaultRowHeight);
        break;
    case SB_PAGEUP:
        ScrollTo(m_scrollTop - page);
        break;
    case SB_PAGEDOWN:
        ScrollTo(m_scrollTop + page);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        ScrollTo(static_cast<int>(position));
        break;
    case SB_TOP:
        ScrollTo(0);
        break;
    case SB_BOTTOM:
        ScrollTo(ScrollingRowsHeight());
        break;
    default:
        break;
    }
}

BOOL CGridCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    ScrollTo(m_scrollTop - delta * kGridWheelStep * m_defaultRowHeight / WHEEL_DELTA);
    return TRUE;
}

void CGridCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    UpdateScrollBar();
}

// --- Painting.

BOOL CGridCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE; // OnPaint covers the whole client area
}

void CGridCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_gridBkColor);
    CFont* previousFont = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
    const int fixedHeight = FixedRowsHeight();
    // The rows' tops in one pass, as GetCellRect places them: a sum over the rows above each cell would make a
    // paint quadratic in the rows.
    std::vector<int> rowTops(m_rowHeights.size());
    int top = 0;
    for (std::size_t row = 0; row < m_rowHeights.size(); ++row) {
        rowTops[row] = static_cast<int>(row) >= m_fixedRows ? top - m_scrollTop : top;
        top += m_rowHeights[row];
    }
    // The scrolling rows first, so that the fixed rows cover what scrolled under them.
    for (int row = GetRowCount() - 1; row >= 0; --row) {
        const int rowTop = rowTops[static_cast<std::size_t>(row)];
        const int rowBottom = rowTop + GetRowHeight(row);
        if (rowBottom <= 0 || rowTop >= client.bottom || (row >= m_fixedRows && rowBottom <= fixedHeight))
            continue;
        int left = 0;
        for (int col = 0; col < GetColumnCount(); left += GetColumnWidth(col), ++col) {
            const CRect rect(left, rowTop, left + GetColumnWidth(col), rowBottom);
            if (rect.left >= client.right)
                continue;
            dc.SaveDC();
            if (row >= m_fixedRows)
                dc.IntersectClipRect(0, fixedHeight, client.right, client.bottom);
            DrawCell(&dc, row, col, rect);
            dc.RestoreDC(-1);
        }
    }
    if (previousFont)
        dc.SelectObject(previousFont);
}

void CGridCtrl::DrawCell(CDC* dc, int row, int col, const CRect& rect)
{
    const Cell& cell = *CellAt(row, col);
    const bool fixed = row < m_fixedRows || col < m_fixedColumns;
    const bool selected = !fixed && (cell.state & kStateSelected);
    dc->FillSolidRect(&rect, selected ? GetSysColor(COLOR_HIGHLIGHT) : m_cellBkColor);
    if (fixed)
        dc->Draw3dRect(&rect, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
    if (cell.bitmap) {
        BITMAP info{};
        cell.bitmap->GetBitmap(&info);
        CDC memory;
        memory.CreateCompatibleDC(dc);
        CBitmap* previous = memory.SelectObject(cell.bitmap);
        dc->BitBlt(rect.left + (rect.Width() - info.bmWidth) / 2, rect.top + (rect.Height() - info.bmHeight) / 2,
            info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(previous);
    }
    if (cell.text.IsEmpty())
        return;
    CRect textRect = rect;
    textRect.DeflateRect(kGridTextMargin, 0);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
    CString text = cell.text;
    dc->DrawText(text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}
