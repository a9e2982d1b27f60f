// The panel's selection: mouse, keys, ranges and the rubber band over the active list, and the mosaic of the
// pictures picked into the selection.

#include "ThumbnailPanel.h"

#include "AppState.h"
#include "BrowseState.h"
#include "WindowMessages.h"

#include <algorithm>
#include <mutex>

namespace {

// Keeps two records in step: the selected ids, shared with the rest of the program, and the
// mosaic, a bounded list of pictures with an id map beside it, changed under one lock. Mouse, key
// and range entry points settle on an index in the active list, then go through SelectCell in the
// grid or SelectOnlyMosaicCell in the mosaic. SelectCell records the id and offers the cell to the
// mosaic, so a selection can outgrow it. A pinned cell stays in the mosaic when the selection is
// cleared. The main window hears of a single new choice, not of cells added one by one.
bool IsFolder(const CThumbnailCell& cell)
{
    return cell.m_kind == CThumbnailCell::kFolderKind;
}

bool IsSelected(const CThumbnailCell& cell)
{
    return g_selectedItems.contains(cell.m_pictureId);
}

} // namespace

// SendMessage returns after the window has handled the message, so callers set the index, the
// selection and the current item first.
void CThumbnailPanel::NotifySelectionChanged(int dx, int dy) const
{
    const HWND mainWindow = g_mainWindow;
    if (mainWindow && ::IsWindow(mainWindow))
        ::SendMessage(mainWindow, WM_THUMB_SELECTION_CHANGED, static_cast<WPARAM>(dx), static_cast<LPARAM>(dy));
}

// --- The mosaic.

bool CThumbnailPanel::AddToMosaic(const CellPtr& cell)
{
    std::lock_guard lock(m_mosaicLock);
    if (static_cast<int>(m_mosaicList.size()) >= kMosaicLimit)
        return false;
    if (!IsFolder(*cell) && !m_mosaicMap.contains(cell->m_pictureId)) {
        // The map holds a bare pointer that stays valid through the share in the list, so both
        // must gain and lose a cell together.
        m_mosaicMap[cell->m_pictureId] = cell.get();
        m_mosaicList.push_back(cell);
    }
    return true;
}

void CThumbnailPanel::RemoveFromMosaic(int pictureId)
{
    std::lock_guard lock(m_mosaicLock);
    if (m_mosaicMap.erase(pictureId) == 0)
        return;
    const auto found = std::find_if(m_mosaicList.begin(), m_mosaicList.end(),
        [pictureId](const CellPtr& cell) { return cell->m_pictureId == pictureId; });
    if (found != m_mosaicList.end()) {
        (*found)->m_pinned = 0;
        m_mosaicList.erase(found);
    }
}

// With all set, pinned cells go too; otherwise they stay, in their order.
int CThumbnailPanel::ClearMosaic(BOOL all)
{
    std::lock_guard lock(m_mosaicLock);
    // A cell that leaves the mosaic is unpinned: the view may still hold it and show it again later.
    const auto leaving = std::stable_partition(
        m_mosaicList.begin(), m_mosaicList.end(), [all](const CellPtr& cell) { return !all && cell->m_pinned; });
    for (auto cell = leaving; cell != m_mosaicList.end(); ++cell) {
        (*cell)->m_pinned = 0;
        m_mosaicMap.erase((*cell)->m_pictureId);
    }
    m_mosaicList.erase(leaving, m_mosaicList.end());
    return 1;
}

int CThumbnailPanel::PinMosaicCells()
{
    std::lock_guard lock(m_mosaicLock);
    for (const CellPtr& cell : m_mosaicList)
        cell->m_pinned = 1;
    return 1;
}

// Removes the picked cells or, when none is picked, the pinned ones.
int CThumbnailPanel::RemovePickedMosaicCells()
{
    std::vector<int> leaving;
    {
        std::lock_guard lock(m_mosaicLock);
        for (const CellPtr& cell : m_mosaicList) {
            if (g_mosaicPickedItems.empty() ? cell->m_pinned != 0 : g_mosaicPickedItems.contains(cell->m_pictureId))
                leaving.push_back(cell->m_pictureId);
        }
    }
    // The ids are gathered first because RemoveFromMosaic erases from the list the loop above
    // walks.
    for (const int id : leaving)
        RemoveFromMosaic(id);
    g_mosaicPickedItems.clear();
    return 1;
}

// While the grid is active a click just marks the picture as picked; in the mosaic it also becomes
// the whole selection.
int CThumbnailPanel::OnMosaicClick(int x, int y)
{
    g_mosaicPickedItems.clear();
    if (!m_gridActive)
        g_selectedItems.clear();
    const POINT point{x, y};
    const int count = GetMosaicCellCount();
    for (int index = 0; index < count; ++index) {
        const CellPtr cell = MosaicCellAt(index);
        if (!cell || !CRect(cell->GetMosaicRect()).PtInRect(point))
            continue;
        g_mosaicPickedItems[cell->m_pictureId] = cell->m_kind;
        if (!m_gridActive) {
            g_selectedItems[cell->m_pictureId] = cell->m_kind;
            m_selectedIndex = index;
            m_mosaicIndex = index;
            TakeCurrentItem(*cell);
            NotifySelectionChanged(0, 0);
        }
        return 1;
    }
    return 0;
}

int CThumbnailPanel::SelectOnlyMosaicCell(int index)
{
    const CellPtr cell = MosaicCellAt(index);
    if (!cell)
        return 0;
    g_selectedItems.clear();
    g_mosaicPickedItems.clear();
    g_selectedItems[cell->m_pictureId] = cell->m_kind;
    g_mosaicPickedItems[cell->m_pictureId] = cell->m_kind;
    m_selectedIndex = index;
    TakeCurrentItem(*cell);
    NotifySelectionChanged(0, 0);
    return 1;
}

// --- Selecting cells.

int CThumbnailPanel::SelectCell(const CellPtr& cell, int dx, int dy, BOOL add)
{
    if (!add)
        ClearSelection();
    g_selectedItems[cell->m_pictureId] = cell->m_kind;
    if (add)
        TakeCurrentItem(*cell);
    if (!AddToMosaic(cell))
        return 1;
    if (!add)
        NotifySelectionChanged(dx, dy);
    return 1;
}

int CThumbnailPanel::ClearSelection()
{
    g_selectedItems.clear();
    ClearMosaic(0);
    return 1;
}

int CThumbnailPanel::SelectRange(BOOL keep)
{
    if (!keep)
        ClearSelection();
    // The range may run either way: anchor 5 and end 2 select 2 to 5. The highest index is added
    // last, so its cell ends as the current item.
    const int last = std::max(m_anchorIndex, m_rangeEndIndex);
    for (int index = std::min(m_anchorIndex, m_rangeEndIndex); index <= last; ++index) {
        const CellPtr cell = ActiveCellAt(index);
        if (!cell)
            break;
        SelectCell(cell, 0, 0, 1);
    }
    return 1;
}

int CThumbnailPanel::OnMouseSelect(int x, int y, BOOL control, BOOL includeFolders, BOOL shift, BOOL keepRange)
{
    const POINT point{x, y};
    if (!m_gridActive) {
        int index = m_firstIndex;
        for (const CellPtr& cell : VisibleCells()) {
            if (CRect(cell->GetPictureRect()).PtInRect(point))
                return SelectOnlyMosaicCell(index);
            ++index;
        }
        return 0;
    }

    m_clickedFolder = 0;
    m_clickedCaption.Empty();
    m_clickOnCaption = 0;
    g_mosaicPickedItems.clear();
    int index = m_firstIndex;
    for (const CellPtr& cell : VisibleCells()) {
        const int cellIndex = index++;
        // A folder that is not wanted is passed over, so a click on it counts as a miss.
        if ((IsFolder(*cell) && !includeFolders) || !CRect(cell->GetCellRect()).PtInRect(point))
            continue;
        if (IsFolder(*cell)) {
            m_clickedFolder = 1;
            m_clickedCaption = cell->GetCaption();
        }
        m_selectedIndex = cellIndex;
        // The anchor stays put, so later shift clicks span from the same cell: with anchor 3, a
        // click on 7 gives 3 to 7, then one on 1 gives 1 to 3 when the range is not kept.
        if (shift) {
            m_rangeEndIndex = cellIndex;
            return SelectRange(keepRange);
        }
        m_anchorIndex = cellIndex;
        TakeCurrentItem(*cell);
        if (!IsSelected(*cell)) {
            m_clickedCaptionRect = cell->GetCaptionBand();
            // The window gets the click relative to the cell: 230,140 in a cell at 200,100 gives
            // 30,40.
            const RECT& cellRect = cell->GetCellRect();
            SelectCell(cell, x - cellRect.left, y - cellRect.top, control);
            return 1;
        }
        // Control on a selected cell takes it out of the selection, and out of the mosaic too
        // unless it is pinned. A plain click on a selected cell leaves a multiple selection whole.
        if (control && !cell->m_pinned) {
            g_selectedItems.erase(cell->m_pictureId);
            RemoveFromMosaic(cell->m_pictureId);
            return 1;
        }
        if (control)
            g_selectedItems.erase(cell->m_pictureId);
        m_clickedCaptionRect = cell->GetCaptionBand();
        m_clickOnCaption = CRect(m_clickedCaptionRect).PtInRect(point);
        return 1;
    }
    if (includeFolders && !control)
        ClearSelection();
    return 0;
}

// Expects an index of zero or more, which the callers below ensure. Past the end, the index rests
// on the last cell, the selection is untouched and 0 is returned.
int CThumbnailPanel::SelectStepped(int index, BOOL skipFolders, BOOL range)
{
    if (!m_gridActive) {
        if (index >= GetMosaicCellCount()) {
            m_selectedIndex = GetMosaicCellCount() - 1;
            return 0;
        }
        return SelectOnlyMosaicCell(index);
    }
    CellPtr cell = ViewCellAt(index);
    while (skipFolders && cell && IsFolder(*cell))
        cell = ViewCellAt(++index);
    if (!cell) {
        m_selectedIndex = GetViewCellCount() - 1;
        return 0;
    }
    m_selectedIndex = index;
    if (range && !skipFolders) {
        m_rangeEndIndex = index;
        return SelectRange(0);
    }
    m_anchorIndex = index;
    TakeCurrentItem(*cell);
    return SelectCell(cell, 0, 0, 0);
}

// Stops at the first cell: from index 1, a step of -3 gives 0.
int CThumbnailPanel::StepSelection(int n, BOOL skipFolders, BOOL shift)
{
    return SelectStepped(std::max(0, m_selectedIndex + n), skipFolders, shift);
}

int CThumbnailPanel::StepSelectionRows(int n, BOOL noRange, BOOL shift)
{
    // A row is as many cells as the active list has columns: with 5, one row down from 7 is 12.
    // Two rows up would be -3, which is refused and changes nothing.
    const int index = m_selectedIndex + n * (m_gridActive ? m_columns.load() : m_mosaicColumns);
    if (index < 0 || index >= ActiveCount())
        return 0;
    return SelectStepped(index, 0, shift && !noRange);
}

int CThumbnailPanel::SelectCurrentIndex()
{
    // An empty list must leave here, as std::clamp needs its upper bound no lower than its lower
    // one. With 6 cells, index 9 becomes 5.
    const int count = ActiveCount();
    if (count == 0)
        return 0;
    return SelectStepped(std::clamp(m_selectedIndex.load(), 0, count - 1), 0, 0);
}

int CThumbnailPanel::SelectIndex(int index)
{
    const CellPtr cell = ViewCellAt(index);
    if (!cell)
        return 0;
    ClearSelection();
    m_selectedIndex = index;
    // Adding after the explicit clear selects the cell without notifying the window.
    return SelectCell(cell, 0, 0, 1);
}

int CThumbnailPanel::SelectInRect(RECT band, BOOL keep)
{
    if (!keep)
        ClearSelection();
    // The band can be dragged in any direction, but IntersectRect needs ordered sides: 90,80 to
    // 10,20 becomes 10,20 to 90,80.
    const CRect normal(std::min(band.left, band.right), std::min(band.top, band.bottom),
        std::max(band.left, band.right), std::max(band.top, band.bottom));
    int index = m_firstIndex;
    for (const CellPtr& cell : VisibleCells()) {
        CRect meeting;
        if (meeting.IntersectRect(normal, cell->GetPictureRect())) {
            SelectCell(cell, 0, 0, 1);
            m_selectedIndex = index;
        }
        ++index;
    }
    return 1;
}

int CThumbnailPanel::SelectAll()
{
    // As every cell added in turn would leave it: all selected, the first pictures picked into the mosaic while it
    // has room, the last cell the current item. Taken in one walk, as a list may hold a hundred thousand cells.
    ClearSelection();
    std::vector<std::pair<int, int>> selected;
    std::vector<CellPtr> mosaicCandidates;
    CellPtr last;
    {
        std::lock_guard lock(m_viewListLock);
        selected.reserve(m_viewList.size());
        for (const CellPtr& cell : m_viewList) {
            selected.emplace_back(cell->m_pictureId, cell->m_kind);
            // This many candidates are enough even with pinned cells in place: if the limit were
            // 10 and one of the first ten pictures were pinned, the other nine would fill the
            // mosaic.
            if (!IsFolder(*cell) && mosaicCandidates.size() < static_cast<size_t>(kMosaicLimit))
                mosaicCandidates.push_back(cell);
        }
        if (!m_viewList.empty())
            last = m_viewList.back();
    }
    // Sorted, the map takes them in one pass.
    std::sort(selected.begin(), selected.end());
    g_selectedItems.insert(selected.begin(), selected.end());
    // Done after the list's lock is released; the shares taken above keep these cells alive.
    // Pinned cells may use up the room before the candidates run out.
    for (const CellPtr& cell : mosaicCandidates) {
        if (!AddToMosaic(cell))
            break;
    }
    if (last)
        TakeCurrentItem(*last);
    return 1;
}

// Pinned cells lose their selection but keep their place in the mosaic.
int CThumbnailPanel::InvertSelection()
{
    const int count = GetViewCellCount();
    for (int index = 0; index < count; ++index) {
        const CellPtr cell = ViewCellAt(index);
        if (!cell)
            break;
        if (!IsSelected(*cell)) {
            SelectCell(cell, 0, 0, 1);
            continue;
        }
        g_selectedItems.erase(cell->m_pictureId);
        if (!cell->m_pinned)
            RemoveFromMosaic(cell->m_pictureId);
    }
    return 1;
}

// --- Switching between the view list and the mosaic.

int CThumbnailPanel::ActivateGrid()
{
    StopThumbnailLoader();
    StopLargeThumbnailLoader();
    m_gridActive = 1;
    int index = std::max(0, m_selectedIndex.load());
    // Looks for the first picture from the old index on; if there is none, the selection stays as
    // it was.
    CellPtr cell = ViewCellAt(index);
    while (cell && IsFolder(*cell))
        cell = ViewCellAt(++index);
    if (!cell)
        return 1;
    m_selectedIndex = index;
    // Clears the ids alone, so the mosaic keeps its pictures across the switch.
    g_selectedItems.clear();
    g_selectedItems[cell->m_pictureId] = cell->m_kind;
    TakeCurrentItem(*cell);
    return 1;
}

int CThumbnailPanel::ActivateMosaic()
{
    StopThumbnailLoader();
    StopLargeThumbnailLoader();
    m_gridActive = 0;
    g_selectedItems.clear();
    // Returns to the picture last clicked while the mosaic was active; if that index has no cell
    // now, the selection stays empty.
    m_selectedIndex = m_mosaicIndex;
    if (const CellPtr cell = MosaicCellAt(m_mosaicIndex)) {
        g_selectedItems[cell->m_pictureId] = cell->m_kind;
        TakeCurrentItem(*cell);
    }
    return 1;
}
