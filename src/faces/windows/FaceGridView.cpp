/*
 * Paints a scrolling grid of face crops and tells which face lies under a point. The constructor
 * loads the process-wide face list and the destructor clears it; in between, the list is read
 * under its read lock, mostly as a copy. A face is known by its index, row times columns plus
 * column, which painting, hit testing and the selection flags share. OnDraw requests the crops it
 * needs and draws what is ready, and the loader's callback repaints when more arrive. The column
 * count must be set before OnInitialUpdate, which works out the scroll height from it.
 */
#include "FaceGridView.h"

#include "DC.h"
#include "Gdi.h"
#include "PictureCatalog.h"

#include <algorithm>

namespace {

// A crop's square lies 5 pixels right of the centred column and 15 pixels below the row's top.
constexpr int kCropShiftX = 5;
constexpr int kCropTop = 15;
// The rows above this band of a row hit nothing.
constexpr int kHitBandTop = 9;
constexpr COLORREF kGridBackground = RGB(255, 255, 255);
constexpr COLORREF kCropWaiting = RGB(238, 238, 238);
constexpr COLORREF kWhite = RGB(255, 255, 255);

int CeilDiv(int count, int per)
{
    // Rounds up, so that a part-filled last row counts: 10 faces in 4 columns need 3 rows.
    return per > 0 ? (count + per - 1) / per : 0;
}

} // namespace

IMPLEMENT_DYNAMIC(CFaceGridView, CScrollView)

BEGIN_MESSAGE_MAP(CFaceGridView, CScrollView)
ON_WM_ERASEBKGND()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

CFaceGridView::CFaceGridView(const Geometry& geometry, int lastSearchOnly)
    : m_rowHeight(geometry.rowHeight),
      m_geometry(geometry),
      m_catalog(std::make_unique<CPictureCatalog>())
{
    m_catalog->LoadFaceList(lastSearchOnly);
    m_faceCount = static_cast<int>(SnapshotFaceList().size());
    m_selected.assign(static_cast<std::size_t>(m_faceCount), 0);
    m_crops = std::make_unique<CFaceCropLoader>([this] {
        // The callback can come while the view has no window, and then there is nothing to
        // repaint.
        if (GetSafeHwnd())
            Repaint();
    });
}

CFaceGridView::~CFaceGridView()
{
    // The worker goes first: its repaint calls must not outlive the view.
    m_crops.reset();
    CPictureCatalog::ClearFaceList();
}

bool CFaceGridView::SetColumnCount(int columns)
{
    // Zero is refused because the column count is a divisor in CropCorner; the old value stays.
    if (columns < 1)
        return false;
    m_columns = columns;
    return true;
}

bool CFaceGridView::SetVisibleRowCount(int rows)
{
    if (rows < 1)
        return false;
    m_visibleRows = rows;
    return true;
}

bool CFaceGridView::SetThumbnailSize(int width, int height)
{
    if (width < 1 || height < 1)
        return false;
    m_thumbWidth = width;
    m_thumbHeight = height;
    return true;
}

std::vector<FaceListRecord> CFaceGridView::SnapshotFaceList()
{
    const CFaceListReadLock lock;
    // The copy is complete before the lock is released, so callers can take their time over it
    // without holding up a writer.
    return {g_faceList.begin(), g_faceList.end()};
}

void CFaceGridView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    const int rows = CeilDiv(m_faceCount, m_columns);
    SetScrollSizes(MM_TEXT, CSize(m_columns * m_cellWidth, rows * m_rowHeight), CSize(0, m_geometry.pageHeight));
}

int CFaceGridView::HitTest(int x, int y) const
{
    const CPoint scroll = GetScrollPosition();
    // Across, the client x decides: the grid never scrolls sideways.
    const int inColumn = m_cellWidth > 0 ? x % m_cellWidth : -1;
    // Only the thumbnail's width in the middle of a cell counts: with a cell of 120 and a
    // thumbnail of 100, positions 10 to 110 hit.
    if (inColumn < (m_cellWidth - m_thumbWidth) / 2 || inColumn > (m_cellWidth + m_thumbWidth) / 2)
        return -1;
    const int inRow = m_rowHeight > 0 ? (y + scroll.y) % m_rowHeight : -1;
    if (inRow <= kHitBandTop || inRow > m_thumbHeight + m_geometry.hitBandBelowThumb)
        return -1;
    const int column = (x + scroll.x) / m_cellWidth;
    const int row = (y + scroll.y) / m_rowHeight;
    std::size_t faceCount = 0;
    {
        const CFaceListReadLock lock;
        faceCount = g_faceList.size();
    }
    const int count = static_cast<int>(faceCount);
    // Empty cells after the last face miss: with 10 faces in 4 columns, column 2 of row 2 would be
    // index 10.
    if (column + row * m_columns >= count)
        return -1;
    const int rows = CeilDiv(count, m_columns);
    // A point right of the last column counts as that column: column 4 of row 0 in a 4-column grid
    // gives index 3.
    return std::min(column, m_columns - 1) + m_columns * std::min(row, rows - 1);
}

int CFaceGridView::FaceIdAt(int index) const
{
    if (index < 0)
        return -1;
    const CFaceListReadLock lock;
    // Checked under the same lock as the access below, since the list may have become shorter
    // since the index was found.
    if (static_cast<std::size_t>(index) >= g_faceList.size())
        return -1;
    return std::next(g_faceList.begin(), index)->faceId;
}

bool CFaceGridView::IsSelected(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_selected.size() && m_selected[index];
}

void CFaceGridView::SetSelected(int index, bool selected)
{
    if (index >= 0 && static_cast<std::size_t>(index) < m_selected.size())
        m_selected[index] = selected ? 1 : 0;
}

void CFaceGridView::SelectOnly(int index)
{
    // A miss from HitTest (-1) therefore just clears the selection, as SetSelected ignores indexes
    // out of range.
    ClearSelection();
    SetSelected(index, true);
}

void CFaceGridView::ClearSelection()
{
    std::fill(m_selected.begin(), m_selected.end(), 0);
}

void CFaceGridView::ResetCellState()
{
    // For use after the face list has changed. Indexes may then mean other faces, so the whole
    // selection is dropped; the scroll size is not touched here.
    m_faceCount = static_cast<int>(SnapshotFaceList().size());
    m_selected.assign(static_cast<std::size_t>(m_faceCount), 0);
}

void CFaceGridView::Repaint()
{
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

CPoint CFaceGridView::CropCorner(int index) const
{
    // Gives client coordinates. With 4 columns, cells of 120 by 150, a thumbnail width of 100 and
    // a scroll of 50, index 5 is column 1, row 1: x is 120 + 10 + 5 = 135, y is 150 - 50 + 15 =
    // 115.
    const int column = index % m_columns;
    const int row = index / m_columns;
    return {m_cellWidth * column + (m_cellWidth - m_thumbWidth) / 2 + kCropShiftX,
        m_rowHeight * row - GetScrollPosition().y + kCropTop};
}

void CFaceGridView::StartDragWhenFar(UINT flags, CPoint point, int pressedIndex)
{
    // An exact comparison, so a move with Ctrl, Shift or another button held starts no drag.
    if (flags != MK_LBUTTON)
        return;
    const int distance = m_geometry.dragDistance;
    // The distance itself is still too short: with 5, a drag starts at 6 pixels on either axis.
    if (std::abs(point.x - m_pressPoint.x) > distance || std::abs(point.y - m_pressPoint.y) > distance) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_FACE_DRAG_START, 0, pressedIndex);
    }
}

void CFaceGridView::DrawCrop(CDC& dc, const FaceListRecord& face, const CRect& area) const
{
    // The shared pointer keeps the crop alive while it is drawn, even if the worker drops it from
    // the loader meanwhile.
    const std::shared_ptr<CThumbnailImage> crop = m_crops->Find(face.faceId);
    if (!crop || !crop->Draw(dc.GetSafeHdc(), &area, FALSE))
        dc.FillSolidRect(&area, kCropWaiting);
}

void CFaceGridView::DrawSelectionFrame(CDC& dc, int x, int y, COLORREF colour) const
{
    const int w = m_thumbWidth;
    const int h = m_thumbHeight;
    CPen outer(PS_SOLID, 2, colour);
    CPen* old = dc.SelectObject(&outer);
    dc.MoveTo(x, y);
    dc.LineTo(x + w, y);
    dc.LineTo(x + w, y + h);
    dc.LineTo(x, y + h);
    dc.LineTo(x, y - 1);
    CPen inner(PS_SOLID, 1, kWhite);
    dc.SelectObject(&inner);
    dc.MoveTo(x + 1, y + 1);
    dc.LineTo(x + w - 2, y + 1);
    dc.LineTo(x + w - 2, y + h - 2);
    dc.LineTo(x + 1, y + h - 2);
    // LineTo leaves out its end point, so the last stroke runs one pixel further to close the
    // corner.
    dc.LineTo(x + 1, y);
    // A pen must not be deleted while it is selected, so the old one goes back before both pens
    // are destroyed.
    dc.SelectObject(old);
}

void CFaceGridView::RequestCrops(const std::vector<FaceListRecord>& faces, int firstRow) const
{
    // The visible rows (and a partly visible one) first, then the page below.
    const std::size_t first = static_cast<std::size_t>(std::max(firstRow, 0) * m_columns);
    // With 3 visible rows and 4 columns this asks for up to 32 faces, 8 rows from the first
    // visible one.
    const std::size_t end
        = std::min(faces.size(), first + static_cast<std::size_t>((2 * m_visibleRows + 2) * m_columns));
    std::vector<FaceCropRange> wanted;
    for (std::size_t i = first; i < end; ++i)
        wanted.push_back({faces[i].faceId, faces[i].cropOffset, faces[i].cropLength});
    m_crops->Request(wanted);
}

void CFaceGridView::OnDraw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    const CPoint scroll = GetScrollPosition();
    CDC buffer;
    buffer.CreateCompatibleDC(dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, client.Width(), client.Height());
    CBitmap* oldBitmap = buffer.SelectObject(&bitmap);
    buffer.FillSolidRect(&client, kGridBackground);

    const std::vector<FaceListRecord> faces = SnapshotFaceList();
    const int firstRow = m_rowHeight > 0 ? scroll.y / m_rowHeight : 0;
    // A partly visible row below the last whole one is painted too.
    const int lastRow = firstRow + m_visibleRows;
    RequestCrops(faces, firstRow);
    const std::size_t first = static_cast<std::size_t>(firstRow * m_columns);
    // With 4 columns, first row 2 and 3 visible rows, indexes 8 to 23 are painted, cut off at the
    // number of faces.
    const std::size_t end = std::min(faces.size(), static_cast<std::size_t>((lastRow + 1) * m_columns));
    for (std::size_t i = first; i < end; ++i) {
        const int index = static_cast<int>(i);
        const CPoint corner = CropCorner(index);
        DrawFace(buffer, index, faces[i], corner.x, corner.y);
    }
    // The view's device context is shifted by the scroll position, so the client's corner lies at
    // (scroll.x, scroll.y) there, while the buffer starts at 0.
    dc->BitBlt(scroll.x, scroll.y, client.Width(), client.Height(), &buffer, 0, 0, SRCCOPY);
    buffer.SelectObject(oldBitmap);
}

BOOL CFaceGridView::OnEraseBkgnd(CDC*)
{
    // OnDraw covers the whole client area from its buffer; erasing first would make the grid
    // flicker.
    return TRUE;
}

// The thumb's position as the bar holds it, in full: a grid taller than 65,535 pixels lands where it was dragged.
void CFaceGridView::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (code != SB_THUMBTRACK) {
        CScrollView::OnVScroll(code, position, bar);
        return;
    }
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    const int track = GetScrollInfo(SB_VERT, &info, SIF_TRACKPOS) ? info.nTrackPos : static_cast<int>(position);
    // The low byte is the horizontal code, and 0xFF there means no sideways scrolling; the high
    // byte carries the vertical one.
    OnScroll(MAKEWORD(0xFF, SB_THUMBTRACK), static_cast<UINT>(track));
    SetScrollPos(SB_VERT, track);
}
