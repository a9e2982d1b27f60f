#include "ThumbnailPanel.h"

#include "AppState.h"
#include "BrowseState.h"
#include "DC.h"
#include "PictureCatalog.h"
#include "StatusSettings.h"
#include "StringTable.h"
#include "WindowMessages.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

// Paints and hit-tests a browser of thumbnail cells and answers questions about its lists and its
// current item. A grid paint turns the scroll offset into m_firstIndex, a strip paint the selected
// index; page walks and grid hit tests then rely on that index and on the rectangles the cells
// were last drawn at, so a paint must come before them. m_gridActive decides whether the view list
// or the mosaic is browsed. Each list has its own lock, paints hold both, and some methods call
// others with a lock already held, so the locks must be re-entrant.
CThumbnailPanel g_thumbnailPanel;

namespace {

constexpr std::size_t kMapBuckets = 1024;
// One above the counter's initial value, so the first id handed out and the first one after a wrap
// are the same.
constexpr int kFirstFolderCellId = 0x1000000;
constexpr COLORREF kGridBackground = RGB(249, 249, 249);
// Half the gap a drag opens in the drop row.
constexpr int kDropShift = 8;
// The size slider's position from which the visible pictures are decoded large.
constexpr int kLargeThumbnailSlider = 25;
constexpr int kStripTop = 5;
constexpr UINT kPixelsText = 41226;

// Rounds up for a positive divisor: 7 by 3 gives 3, 6 by 3 gives 2, 0 gives 0. A zero divisor is
// the caller's to exclude.
int CeilDiv(int value, int divisor)
{
    return value / divisor + (value % divisor > 0 ? 1 : 0);
}

// The grid methods divide by the cell size, so they leave early until both sides are positive.
bool HasLayout()
{
    return g_cellSize.cx > 0 && g_cellSize.cy > 0;
}

} // namespace

CThumbnailPanel::CThumbnailPanel()
{
    // reserve counts elements, not buckets: each map takes this many cells before it has to
    // rehash.
    m_viewMap.reserve(kMapBuckets);
    m_mosaicMap.reserve(kMapBuckets);
}

CThumbnailPanel::~CThumbnailPanel()
{
    Shutdown();
}

// The threads end before the lists are emptied, and no list lock is held while waiting for them,
// since they take those locks themselves. The destructor calls this again, so a second run has to
// cope with stopped threads and empty lists.
void CThumbnailPanel::Shutdown()
{
    StopLoaders();
    StopCacheTrimmer();
    {
        // The maps hold bare pointers into the list's cells, so list and maps are emptied under
        // one lock; nobody can then look up a cell that is gone.
        std::lock_guard lock(m_viewListLock);
        m_viewList.clear();
        m_viewMap.clear();
        m_pathMap.clear();
    }
    std::lock_guard lock(m_mosaicLock);
    m_mosaicList.clear();
    m_mosaicMap.clear();
}

int CThumbnailPanel::NextFolderCellId()
{
    // Past the largest id the counter starts again rather than overflowing into the negative.
    int expected = m_nextFolderCellId.load();
    int next = 0;
    // When another thread took an id in between, the exchange fails and reloads expected, so next
    // is worked out afresh. Two callers therefore never get the same id from one counter value.
    do {
        next = expected == std::numeric_limits<int>::max() ? kFirstFolderCellId : expected + 1;
    } while (!m_nextFolderCellId.compare_exchange_weak(expected, next));
    return next;
}

bool CThumbnailPanel::ShowsUncataloguedFile(const CString& path)
{
    std::lock_guard lock(m_viewListLock);
    return m_pathMap.contains(path);
}

// Takes over the caller's share of the cell. The map keeps only a bare pointer, valid as long as
// the list holds the cell; a second cell with the same id replaces the first in the map, though
// both stay in the list.
void CThumbnailPanel::AppendViewCell(CellPtr cell)
{
    std::lock_guard lock(m_viewListLock);
    if (cell->m_kind == CThumbnailCell::kFolderKind)
        m_pathMap[cell->m_path] = cell->m_pictureId;
    m_viewMap[cell->m_pictureId] = cell.get();
    if (m_selectedIndex == -1) {
        // Takes m_viewListLock a second time on this thread.
        TakeCurrentItem(*cell);
        m_selectedIndex = 0;
    }
    // Has to come last: the move leaves cell null, and the lines above still read it.
    m_viewList.push_back(std::move(cell));
}

// Copies the fields instead of keeping the cell, so the current item outlives a cell that leaves
// the list.
void CThumbnailPanel::TakeCurrentItem(const CThumbnailCell& cell)
{
    std::lock_guard lock(m_viewListLock);
    m_current.sourceHeight = cell.m_sourceHeight;
    m_current.sourceWidth = cell.m_sourceWidth;
    m_current.dateText = cell.m_dateText;
    m_current.path = cell.m_path;
    m_current.personNames = cell.GetPersonNames();
    m_current.pictureId = cell.m_pictureId;
    m_current.tagsText = cell.m_tagsText;
    m_current.place = cell.m_place;
    m_current.description = cell.m_description;
    m_currentKind = cell.m_kind;
}

// --- Walking the lists.

CThumbnailPanel::CellPtr CThumbnailPanel::ViewCellAt(int index) const
{
    // The range test and the read share one lock, so the list cannot shrink between them. The
    // caller gets a share of its own, which keeps the cell alive after the lock is released.
    std::lock_guard lock(m_viewListLock);
    return index >= 0 && index < static_cast<int>(m_viewList.size()) ? m_viewList[index] : nullptr;
}

CThumbnailPanel::CellPtr CThumbnailPanel::MosaicCellAt(int index) const
{
    std::lock_guard lock(m_mosaicLock);
    return index >= 0 && index < static_cast<int>(m_mosaicList.size()) ? m_mosaicList[index] : nullptr;
}

CThumbnailPanel::CellPtr CThumbnailPanel::ActiveCellAt(int index) const
{
    return m_gridActive ? ViewCellAt(index) : MosaicCellAt(index);
}

int CThumbnailPanel::GetViewCellCount() const
{
    std::lock_guard lock(m_viewListLock);
    return static_cast<int>(m_viewList.size());
}

int CThumbnailPanel::GetDecodedCellCount() const
{
    std::lock_guard lock(m_viewListLock);
    return static_cast<int>(
        std::count_if(m_viewList.begin(), m_viewList.end(), [](const CellPtr& cell) { return cell->IsLoaded(); }));
}

int CThumbnailPanel::GetMosaicCellCount() const
{
    std::lock_guard lock(m_mosaicLock);
    return static_cast<int>(m_mosaicList.size());
}

// The number is a snapshot: a list loader may append right after it. Callers that index by it
// later still need the range check of ActiveCellAt.
int CThumbnailPanel::ActiveCount() const
{
    return m_gridActive ? GetViewCellCount() : GetMosaicCellCount();
}

std::vector<CThumbnailPanel::CellPlace> CThumbnailPanel::GetCellPlaces() const
{
    const std::vector<CellPtr>& list = m_gridActive ? m_viewList : m_mosaicList;
    std::lock_guard lock(m_gridActive ? m_viewListLock : m_mosaicLock);
    const int first = std::max(0, m_firstIndex.load());
    // DrawGrid paints two rows more than fit. With 4 rows, 5 columns and first at 10, the indices
    // 10 to 39 were placed; a rectangle kept by a cell outside them may stem from an earlier
    // paint, so it is reported empty.
    const int placed = first + (m_rows + 2) * m_columns;
    std::vector<CellPlace> places;
    places.reserve(list.size());
    for (int index = 0; index < static_cast<int>(list.size()); ++index) {
        const CThumbnailCell& cell = *list[index];
        const bool shown = index >= first && index < placed;
        places.push_back({cell.m_path, cell.m_pictureId, shown ? cell.GetCellRect() : RECT{}});
    }
    return places;
}

// Copies shares of the cells, so the caller can walk them without holding the lock.
std::vector<CThumbnailPanel::CellPtr> CThumbnailPanel::VisibleCells() const
{
    const std::vector<CellPtr>& list = m_gridActive ? m_viewList : m_mosaicList;
    std::lock_guard lock(m_gridActive ? m_viewListLock : m_mosaicLock);
    const int first = std::max(0, m_firstIndex.load());
    const int count = static_cast<int>(list.size());
    const int end = std::min(count, first + (m_rows + 2) * m_columns);
    // Covers an empty list, a first index past the end and a layout without rows or columns.
    if (first >= end)
        return {};
    return {list.begin() + first, list.begin() + end};
}

// --- Painting.

RECT CThumbnailPanel::GridCellRect(int row, int column, int gap) const
{
    const int width = g_cellSize.cx;
    const int height = g_cellSize.cy;
    const int left = gap * (column + 1) + width * column;
    const int top = row * height - m_scrollOffset;
    return {left, top, left + width, top + height};
}

POINT CThumbnailPanel::UpdateDropTarget(int gap, int firstRow)
{
    // g_dropOnFolder keeps its last value here, which is why DrawGrid tests for the drag before it
    // reads it.
    if (!g_thumbDragActive) {
        m_dropIndex = -1;
        return {-1, -1};
    }
    const int width = g_cellSize.cx;
    const int height = g_cellSize.cy;
    const int firstRowBottom = height * (firstRow + 1) - m_scrollOffset;
    // Counts from 1, starting at the first visible row.
    const int dropRow = g_dropPoint.y < firstRowBottom ? 1 : CeilDiv(g_dropPoint.y - firstRowBottom, height) + 1;
    const int firstCentre = width / 2 + gap + kDropShift;
    // The column changes just past a cell's centre, not at its edge. With a width of 160 and a gap
    // of 30 the first centre is 118: x = 300 gives 182 / 190 rounded up, plus 1, so column 2.
    // Right of the last centre the result is one more than the column count, meaning the end of
    // the row.
    const int dropColumn = g_dropPoint.x < firstCentre ? 1 : CeilDiv(g_dropPoint.x - firstCentre, width + gap) + 1;
    // Counts from 1: with 5 columns, first row 2, drop row 1 and drop column 2 it is 12, so the
    // gap opens before list index 11. FindDropFolder reads it and must run after this line.
    m_dropIndex = m_columns * (firstRow + dropRow - 1) + dropColumn;
    g_dropOnFolder = FindDropFolder();
    return {dropColumn - 1, firstRow + dropRow - 1};
}

int CThumbnailPanel::FindDropFolder()
{
    std::lock_guard lock(m_viewListLock);
    // The cells left and right of the gap, for a drop index of 12 the list indices 10 and 11. The
    // pointer may be on the right half of one or the left half of the other, and the rectangle
    // test decides.
    for (const int index : {m_dropIndex - 2, m_dropIndex - 1}) {
        if (index < 0 || index >= static_cast<int>(m_viewList.size()))
            continue;
        const CThumbnailCell& cell = *m_viewList[index];
        if (cell.m_kind == CThumbnailCell::kFolderKind && !g_selectedItems.contains(cell.m_pictureId)
            && CRect(cell.GetCellRect()).PtInRect(g_dropPoint)) {
            g_dropTargetId = cell.m_pictureId;
            m_dropCellFolderPath = cell.m_path;
            return 1;
        }
    }
    // Clears the previous target, so a folder the drag has left is not taken for the drop's.
    g_dropTargetId = -1;
    m_dropCellFolderPath.Empty();
    return 0;
}

std::scoped_lock<CCriticalSection, CCriticalSection> CThumbnailPanel::HoldListsForPaint() const
{
    // scoped_lock takes the two locks without risk of deadlock whatever order other threads use.
    // It cannot be moved; the return works because the object is built directly in the caller.
    return std::scoped_lock(m_viewListLock, m_mosaicLock);
}

// Reads only the right and bottom of the rectangle, so cells are laid out from the device
// context's origin. A return of 0 leaves the loaders as they were.
int CThumbnailPanel::DrawGrid(HDC dc, RECT* client)
{
    if (!HasLayout())
        return 0;
    const int width = client->right;
    const int height = client->bottom;
    m_rows = height / g_cellSize.cy;
    m_columns = width / (g_cellSize.cx + kColumnMargin);
    const int columns = m_columns;
    if (columns <= 0)
        return 0;
    const int firstRow = m_scrollOffset / g_cellSize.cy;
    // Published before the cells are drawn: loaders and hit tests take their range from it.
    m_firstIndex = columns * firstRow;
    // Shares the leftover width among the columns and both edges. At 1000 pixels and cells of 160
    // there are 1000 / 176 = 5 columns and a gap of (1000 - 800 - 16) / 6 = 30.
    const int gap = (width - columns * g_cellSize.cx - kColumnMargin) / (columns + 1);

    // The gap opens before this column of this row; past the last column every cell of the row moves left.
    const POINT gapCell = UpdateDropTarget(gap, firstRow);
    const int gapRow = g_thumbDragActive && !g_dropOnFolder ? gapCell.y : -1;

    {
        const std::vector<CellPtr>& list = m_gridActive ? m_viewList : m_mosaicList;
        const auto lists = HoldListsForPaint();
        const int count = static_cast<int>(list.size());
        if (m_firstIndex >= count)
            return 0;
        int index = m_firstIndex;
        // Two rows more than fit can be in sight. At a height of 700 and cells of 150, 4 rows fit;
        // scrolled by 100, the grid shows 50 pixels of one row, 4 full rows and 50 pixels of a
        // sixth.
        for (int row = firstRow; row <= firstRow + m_rows + 1 && index < count; ++row) {
            for (int column = 0; column < columns && index < count; ++column, ++index) {
                CRect rect = GridCellRect(row, column, gap);
                if (row == gapRow)
                    rect.OffsetRect(column < gapCell.x ? -kDropShift : kDropShift, 0);
                list[index]->Draw(dc, &rect, 0, 0, 0);
            }
        }
    }

    // Runs after the list locks are released: stopping a loader waits for its thread, which may
    // itself be waiting for the view list's lock.
    if (g_thumbSliderPos >= kLargeThumbnailSlider) {
        StartLargeThumbnailLoader();
        StopThumbnailLoader();
    } else {
        StopLargeThumbnailLoader();
        StartThumbnailLoader();
    }
    return 1;
}

int CThumbnailPanel::RedrawCellAt(HDC dc, RECT* cellRect)
{
    const std::vector<CellPtr>& list = m_gridActive ? m_viewList : m_mosaicList;
    const auto lists = HoldListsForPaint();
    const int first = std::max(0, m_firstIndex.load());
    const int end = std::min(static_cast<int>(list.size()), first + (m_rows + 2) * m_columns);
    for (int index = first; index < end; ++index) {
        CThumbnailCell& cell = *list[static_cast<size_t>(index)];
        // Needs an exact match, so a request for a place the cell has since scrolled away from
        // finds nothing and paints nothing.
        if (CRect(cell.GetCellRect()) == CRect(*cellRect)) {
            CDC::FromHandle(dc)->FillSolidRect(cellRect, kGridBackground);
            RECT rect = *cellRect;
            cell.Draw(dc, &rect, 0, 0, 0);
            return 1;
        }
    }
    return 0;
}

int CThumbnailPanel::DrawStrip(HDC dc, RECT* rect)
{
    int slots = rect->right / kStripSlot;
    // An odd number of slots leaves a middle one for the selected cell. Zero slots become -1 and
    // are caught below.
    if (slots % 2 == 0)
        --slots;
    const int count = ActiveCount();
    if (slots <= 0 || count == 0)
        return 0;
    // The list may have shrunk since the selection was made.
    if (m_selectedIndex >= count)
        m_selectedIndex = count - 1;
    // Without a selection the strip starts as it would for the first cell.
    const int selected = std::max(0, m_selectedIndex.load());
    // At 400 pixels there are 11 slots, half is 5 and the margin 2. With cell 2 selected, lead is
    // 3 and first 0, so three slots stay empty and cell 2 lands in slot 5. With cell 20 selected,
    // lead is 0 and first 15, which puts it in slot 5 too.
    const int half = slots / 2;
    const int lead = selected < half ? half - selected : 0;
    const int margin = (rect->right - slots * kStripSlot) / 2;
    const int first = selected + lead - half;
    m_firstIndex = first;
    {
        const auto lists = HoldListsForPaint();
        for (int slot = lead; slot < slots; ++slot) {
            const CellPtr cell = ActiveCellAt(first + slot - lead);
            if (!cell)
                break;
            // A folder's slot stays blank rather than being closed up, so the selected cell keeps
            // the middle.
            if (m_gridActive && cell->m_kind == CThumbnailCell::kFolderKind)
                continue;
            const int left = rect->left + margin + kStripSlot * slot;
            RECT slotRect{left, rect->top + kStripTop, left + kStripSlot, rect->top + kStripTop + kStripSlot};
            cell->Draw(dc, &slotRect, 0, 0, 1);
        }
    }
    StartThumbnailLoader();
    return 1;
}

int CThumbnailPanel::DrawMosaic(HDC dc, RECT* rect)
{
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    const auto lists = HoldListsForPaint();
    const int count = static_cast<int>(m_mosaicList.size());
    if (count == 0 || width <= 0 || height <= 0)
        return 0;
    // The area a cell may have, in whole pixels, before its side is taken.
    const int cellArea = width * height / count;
    // For 10 cells in 600 x 400 the area is 24000 and the side 154. A single cell would get 489,
    // more than the height, and is cut to 400 below.
    int side = static_cast<int>(std::sqrt(static_cast<double>(cellArea)));
    if (side > width || side > height)
        side = std::min(width, height);
    if (side <= 0)
        return 0;
    int rows = height / side;
    if (rows == 0)
        return 0;
    const int columns = width / side;
    // Rounding down can leave too few places: a side of 154 gives 2 rows of 3 for 10 cells. A
    // third row brings the side to 133, and 4 columns then fit.
    if (count - rows * columns > 0)
        ++rows;
    side = height / rows;
    if (side <= 0)
        return 0;
    m_mosaicColumns = width / side;
    // The cells' captions reach below their squares: the bar around the mosaic stays as it was.
    CDC* cdc = CDC::FromHandle(dc);
    // The saved state confines the clipping to this paint; without the restore it would cut off
    // whatever is drawn next into the same device context.
    const int saved = cdc->SaveDC();
    cdc->IntersectClipRect(rect);
    for (int index = 0; index < count; ++index) {
        const int left = rect->left + index % m_mosaicColumns * side;
        const int top = rect->top + index / m_mosaicColumns * side;
        RECT square{left, top, left + side, top + side};
        m_mosaicList[index]->Draw(dc, &square, 1, 0, 0);
    }
    cdc->RestoreDC(saved);
    return 1;
}

// --- Hit tests.

int CThumbnailPanel::HitTestCell(int x, int y, BOOL includeFolders)
{
    const POINT point{x, y};
    // The temporary vector lives until the loop ends, and no list lock is held while the cells are
    // tested.
    for (const CellPtr& cell : VisibleCells()) {
        if (cell->m_kind == CThumbnailCell::kFolderKind && !includeFolders)
            continue;
        if (CRect(cell->GetPictureRect()).PtInRect(point))
            return 1;
    }
    return 0;
}

int CThumbnailPanel::HitTestMosaic(int x, int y)
{
    const POINT point{x, y};
    // Tests the whole mosaic, since DrawMosaic places every cell. A cell keeps its mosaic
    // rectangle apart from its grid one, as it can be in both lists.
    const auto lists = HoldListsForPaint();
    return std::any_of(m_mosaicList.begin(), m_mosaicList.end(),
        [&](const CellPtr& cell) { return CRect(cell->GetMosaicRect()).PtInRect(point); });
}

// --- Scrolling and layout.

int CThumbnailPanel::ScrollBy(int pixels)
{
    // Only moves the offset, without clamping or repainting; the next DrawGrid derives the first
    // row from it.
    m_scrollOffset += pixels;
    return 1;
}

// Uses the same divisions as DrawGrid, so row and column counts are available before a paint.
// m_firstIndex stays as it was.
int CThumbnailPanel::SetLayoutFromRect(RECT rect)
{
    if (!HasLayout())
        return 0;
    m_rows = (rect.bottom - rect.top) / g_cellSize.cy;
    m_columns = (rect.right - rect.left) / (g_cellSize.cx + kColumnMargin);
    return 1;
}

int CThumbnailPanel::GetContentHeight() const
{
    const int columns = m_columns;
    // A partly filled last row counts in full: 23 cells in 5 columns make 5 rows.
    return columns > 0 ? CeilDiv(ActiveCount(), columns) * g_cellSize.cy : 0;
}

int CThumbnailPanel::GetPageCount() const
{
    // A page holds only the rows that fit entirely. Before any layout it is 0, and so is the
    // result.
    const int page = m_rows * m_columns;
    return page > 0 ? CeilDiv(ActiveCount(), page) : 0;
}

bool CThumbnailPanel::IsShownPageLoaded(int gridHeight) const
{
    const int cellHeight = g_cellSize.cy;
    if (cellHeight <= 0 || gridHeight <= 0)
        return false;
    // The first row may be cut at the top, the last at the bottom.
    const int shownRows = CeilDiv(m_scrollOffset % cellHeight + gridHeight, cellHeight);
    const std::vector<CellPtr>& list = m_gridActive ? m_viewList : m_mosaicList;
    // The loaders and the trimmer change what a cell holds under the lists' locks.
    const auto lists = HoldListsForPaint();
    const int first = std::max(0, m_firstIndex.load());
    const int end = std::min(static_cast<int>(list.size()), first + shownRows * m_columns);
    // all_of is true for an empty range, so the first test is what makes an empty list count as
    // not loaded.
    return first < end
        && std::all_of(list.begin() + first, list.begin() + end, [](const CellPtr& cell) { return cell->IsLoaded(); });
}

// Only computes the offset; the caller applies it. With 5 columns, 4 rows, cells of 150 and first
// at 10, selecting 7 gives row 1 at the top, offset 150, and selecting 30 gives row 6 at the
// bottom, (6 - 4 + 1) * 150 = 450.
int CThumbnailPanel::GetScrollOffsetForSelection() const
{
    const int selected = m_selectedIndex;
    const int columns = m_columns;
    if (selected < 0 || columns <= 0)
        return m_scrollOffset;
    const int first = m_firstIndex;
    // Includes the first visible row itself, because it may be cut off at the top.
    if (selected < first + columns)
        return selected / columns * g_cellSize.cy;
    if (selected > columns * m_rows + first - 1)
        return (selected / columns - m_rows + 1) * g_cellSize.cy;
    return m_scrollOffset;
}

// --- The current item and the lists' contents.

CString CThumbnailPanel::GetCurrentPath() const
{
    return CurrentField(&CurrentItem::path);
}

int CThumbnailPanel::GetCurrentPictureId() const
{
    return CurrentField(&CurrentItem::pictureId);
}

int CThumbnailPanel::GetCurrentSourceWidth() const
{
    return CurrentField(&CurrentItem::sourceWidth);
}

int CThumbnailPanel::GetCurrentSourceHeight() const
{
    return CurrentField(&CurrentItem::sourceHeight);
}

CString CThumbnailPanel::GetCurrentDateText() const
{
    return CurrentField(&CurrentItem::dateText);
}

CString CThumbnailPanel::GetCurrentPlace() const
{
    return CurrentField(&CurrentItem::place);
}

CString CThumbnailPanel::GetCurrentDescription() const
{
    return CurrentField(&CurrentItem::description);
}

// Takes the two locks one after the other, never together, so it adds no lock order of its own.
int CThumbnailPanel::IsPictureShown(int pictureId) const
{
    {
        std::lock_guard lock(m_viewListLock);
        if (m_viewMap.contains(pictureId))
            return 1;
    }
    std::lock_guard lock(m_mosaicLock);
    return m_mosaicMap.contains(pictureId) ? 1 : 0;
}

// Looks only in the view list: a picture found in the mosaic alone gives an empty path.
CString CThumbnailPanel::GetPicturePath(int pictureId) const
{
    std::lock_guard lock(m_viewListLock);
    const auto found = m_viewMap.find(pictureId);
    return found != m_viewMap.end() ? found->second->m_path : CString();
}

CString CThumbnailPanel::GetTooltipText() const
{
    // One lock for all fields, so the text cannot mix two items.
    std::lock_guard lock(m_viewListLock);
    const CurrentItem& item = m_current;
    CString text;
    if (item.sourceWidth == 0 || item.sourceHeight == 0) {
        // The path is passed as an argument, so a percent sign in a file name is not read as a
        // format.
        text.Format(u"%s", item.path.GetString());
    } else if (item.personNames.IsEmpty()) {
        text.Format(u"%s %s %d*%d %s", item.path.GetString(), item.dateText.GetString(), item.sourceWidth,
            item.sourceHeight, LoadStringResource(kPixelsText).GetString());
    } else {
        text.Format(u"%s %s %d*%d %s [%s]", item.path.GetString(), item.dateText.GetString(), item.sourceWidth,
            item.sourceHeight, LoadStringResource(kPixelsText).GetString(), item.personNames.GetString());
    }
    return text;
}

CString CThumbnailPanel::GetSelectionTagText()
{
    // Set first, so that fewer than two selected items report 1; otherwise BuildTagText gets the
    // flag to fill. Call this before GetSelectionTagFlag.
    m_selectionTagFlag = 1;
    if (g_selectedItems.size() < 2) {
        std::lock_guard lock(m_viewListLock);
        return m_current.tagsText;
    }
    std::vector<int> ids;
    ids.reserve(g_selectedItems.size());
    for (const auto& [id, kind] : g_selectedItems)
        ids.push_back(id);
    return g_mainCatalog->BuildTagText(ids, &m_selectionTagFlag);
}

// The rectangle and the caption are left untouched when the current item has no view cell, as with
// its initial id of -1.
int CThumbnailPanel::GetRenameRect(RECT* rect, CString* caption) const
{
    std::lock_guard lock(m_viewListLock);
    const auto found = m_viewMap.find(m_current.pictureId);
    if (found == m_viewMap.end())
        return 0;
    *rect = found->second->GetCaptionBand();
    *caption = found->second->GetCaption();
    return 1;
}

std::vector<CString> CThumbnailPanel::GetMosaicPaths() const
{
    std::lock_guard lock(m_mosaicLock);
    std::vector<CString> paths;
    paths.reserve(m_mosaicList.size());
    for (const CellPtr& cell : m_mosaicList)
        paths.push_back(cell->m_path);
    return paths;
}

// Same order as GetMosaicPaths, but under a separate lock: the two results match by index only if
// the mosaic did not change between the calls.
std::vector<int> CThumbnailPanel::GetMosaicPictureIds() const
{
    std::lock_guard lock(m_mosaicLock);
    std::vector<int> ids;
    ids.reserve(m_mosaicList.size());
    for (const CellPtr& cell : m_mosaicList)
        ids.push_back(cell->m_pictureId);
    return ids;
}

std::vector<int> CThumbnailPanel::GetViewPictureIds() const
{
    std::lock_guard lock(m_viewListLock);
    std::vector<int> ids;
    ids.reserve(m_viewList.size());
    for (const CellPtr& cell : m_viewList) {
        // Folder cells carry made-up ids from NextFolderCellId, which name no picture in the
        // catalogue.
        if (cell->m_kind != CThumbnailCell::kFolderKind)
            ids.push_back(cell->m_pictureId);
    }
    return ids;
}
