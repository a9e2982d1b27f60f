// The shown cells kept in step with the disk and the catalogue: files and folders that appear, go or change
// their name in the shown folder, pictures the catalogue adds, removes, moves or gives a new thumbnail, and the
// selection as the file commands take it. The changes reach the panel on the user-interface thread (the main
// window carries the folder monitor's and the catalogue's reports there); RefreshPictureCell may come from any
// thread and changes its cells under both lists' locks.

#include "ThumbnailPanel.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogLookups.h"
#include "CatalogPaths.h"
#include "FileSystem.h"
#include "WindowMessages.h"

#include <algorithm>
#include <mutex>

namespace {

// Whether the path lies directly in the folder (both compared as the file system compares them).
bool IsDirectChildOf(const CString& path, const CString& folder)
{
    return !folder.IsEmpty()
        && PathWithTrailingSeparator(PathFolder(PathWithoutTrailingSeparator(path)))
        == PathWithTrailingSeparator(folder);
}

} // namespace

std::vector<CThumbnailPanel::SelectedItem> CThumbnailPanel::GetSelectedItems() const
{
    std::vector<SelectedItem> items;
    std::lock_guard lock(m_viewListLock);
    for (const auto& [pictureId, kind] : g_selectedItems) {
        const auto cell = m_viewMap.find(pictureId);
        if (cell != m_viewMap.end())
            items.push_back({pictureId, cell->second->m_kind, cell->second->m_path});
    }
    return items;
}

void CThumbnailPanel::RemoveCells(const std::function<bool(const CThumbnailCell&)>& leaves)
{
    std::vector<CellPtr> leaving;
    std::vector<int> leftIds;
    {
        std::lock_guard lock(m_viewListLock);
        const auto kept = std::stable_partition(
            m_viewList.begin(), m_viewList.end(), [&](const CellPtr& cell) { return !leaves(*cell); });
        for (auto cell = kept; cell != m_viewList.end(); ++cell) {
            m_viewMap.erase((*cell)->m_pictureId);
            m_pathMap.erase((*cell)->m_path);
            leftIds.push_back((*cell)->m_pictureId);
            leaving.push_back(std::move(*cell));
        }
        m_viewList.erase(kept, m_viewList.end());
    }
    {
        std::lock_guard lock(m_mosaicLock);
        const auto kept = std::stable_partition(
            m_mosaicList.begin(), m_mosaicList.end(), [&](const CellPtr& cell) { return !leaves(*cell); });
        for (auto cell = kept; cell != m_mosaicList.end(); ++cell) {
            m_mosaicMap.erase((*cell)->m_pictureId);
            leaving.push_back(std::move(*cell));
        }
        m_mosaicList.erase(kept, m_mosaicList.end());
    }
    if (leftIds.empty())
        return;
    bool selectionChanged = false;
    for (int pictureId : leftIds)
        selectionChanged |= g_selectedItems.erase(pictureId) != 0;
    // The cell that took the place of the current one becomes current, as the arrow keys would make it.
    const int count = GetViewCellCount();
    if (count == 0) {
        m_selectedIndex = -1;
        ResetCurrentItem();
    } else if (m_gridActive && (selectionChanged || m_selectedIndex >= count)) {
        SelectIndex(std::clamp(m_selectedIndex.load(), 0, count - 1));
    }
}

void CThumbnailPanel::RemoveMissingPicture(int pictureId)
{
    RemoveCells(
        [pictureId](const CThumbnailCell& cell) { return cell.m_pictureId == pictureId && !PathExists(cell.m_path); });
}

void CThumbnailPanel::RemoveMissingPictures(const std::vector<MissingItem>& items)
{
    for (const MissingItem& item : items) {
        if (item.isPicture && item.id > 0)
            RemoveMissingPicture(item.id);
        else if (!PathExists(item.path))
            OnPathRemoved(item.path);
    }
}

int CThumbnailPanel::RefreshPictureCell(int pictureId, BOOL withDate, BOOL reload)
{
    PictureRecord record;
    CString dateText;
    {
        CCacheReadLock lock;
        const auto cached = g_pictureInfoCache.find(pictureId);
        if (cached == g_pictureInfoCache.end())
            return 0;
        record = *cached->second;
    }
    if (withDate)
        dateText = GetDateName(record.dateId);
    const auto refresh = [&](CThumbnailCell& cell) {
        cell.m_sourceHeight = record.height;
        cell.m_sourceWidth = record.width;
        cell.m_thumbOffset = record.thumbOffset;
        cell.m_thumbLength = record.thumbLength;
        cell.m_webMark = record.uploadMark;
        if (withDate)
            cell.m_dateText = dateText;
        if (reload) {
            cell.FreeImage();
            cell.SetNeedsLoad(1);
        }
    };
    RECT viewCell{};
    bool inView = false;
    {
        // A selected picture's cell sits in both lists: the loaders read it under the view list's lock and the
        // mosaic's paints under the mosaic's, so it changes under both.
        const std::scoped_lock lock(m_viewListLock, m_mosaicLock);
        if (m_current.pictureId == pictureId) {
            m_current.sourceHeight = record.height;
            m_current.sourceWidth = record.width;
        }
        CThumbnailCell* refreshed = nullptr;
        if (const auto cell = m_viewMap.find(pictureId); cell != m_viewMap.end()) {
            refreshed = cell->second;
            refresh(*refreshed);
            viewCell = refreshed->GetCellRect();
            inView = true;
        }
        if (const auto cell = m_mosaicMap.find(pictureId); cell != m_mosaicMap.end() && cell->second != refreshed)
            refresh(*cell->second);
    }
    if (reload && inView)
        PostMessage(
            g_mainWindow, WM_THUMB_CELL_LOADED, static_cast<WPARAM>(viewCell.left), static_cast<LPARAM>(viewCell.top));
    return 1;
}

void CThumbnailPanel::OnPathRenamed(const CString& oldPath, const CString& newPath)
{
    std::lock_guard lock(m_viewListLock);
    for (const CellPtr& cell : m_viewList) {
        if (cell->m_path != oldPath)
            continue;
        cell->m_path = newPath;
        if (const auto entry = m_pathMap.find(oldPath); entry != m_pathMap.end()) {
            m_pathMap.erase(entry);
            m_pathMap[newPath] = cell->m_pictureId;
        }
        if (m_current.pictureId == cell->m_pictureId)
            m_current.path = newPath;
    }
}

void CThumbnailPanel::OnPathRemoved(const CString& path)
{
    RemoveCells([&path](const CThumbnailCell& cell) { return cell.m_path == path; });
}

int CThumbnailPanel::OnPathCreated(const CString& path, BOOL select, BOOL isFile)
{
    if (m_listKind != kFolderPicture || !IsDirectChildOf(path, m_viewKey))
        return 0;
    int cellId = 0;
    {
        std::lock_guard lock(m_viewListLock);
        const bool shown = m_pathMap.count(path) != 0
            || std::any_of(
                m_viewList.begin(), m_viewList.end(), [&path](const CellPtr& cell) { return cell->m_path == path; });
        if (!shown) {
            auto cell = std::make_shared<CThumbnailCell>();
            cell->m_path = path;
            cell->m_pictureId = NextFolderCellId();
            cell->m_kind = isFile ? static_cast<int>(kFolderPicture) : CThumbnailCell::kFolderKind;
            m_pathMap[path] = cell->m_pictureId;
            m_viewMap[cell->m_pictureId] = cell.get();
            // Folders lead the list, files follow the pictures.
            if (isFile)
                m_viewList.push_back(cell);
            else
                m_viewList.insert(m_viewList.begin(), cell);
            if (m_selectedIndex == -1) {
                TakeCurrentItem(*cell);
                m_selectedIndex = 0;
            }
        }
        if (select) {
            const auto place = std::find_if(
                m_viewList.begin(), m_viewList.end(), [&path](const CellPtr& cell) { return cell->m_path == path; });
            cellId = static_cast<int>(place - m_viewList.begin());
        } else if (shown) {
            return 0;
        }
    }
    if (select)
        SelectIndex(cellId);
    return 1;
}

void CThumbnailPanel::OnPicturePathChanged(int pictureId)
{
    const CString path = ::GetPicturePath(pictureId);
    if (path.IsEmpty())
        return;
    {
        std::lock_guard lock(m_viewListLock);
        if (const auto cell = m_viewMap.find(pictureId); cell != m_viewMap.end())
            cell->second->m_path = path;
        if (m_current.pictureId == pictureId)
            m_current.path = path;
    }
    std::lock_guard lock(m_mosaicLock);
    if (const auto cell = m_mosaicMap.find(pictureId); cell != m_mosaicMap.end())
        cell->second->m_path = path;
}

void CThumbnailPanel::OnPictureRemoved(int pictureId)
{
    RemoveCells([pictureId](const CThumbnailCell& cell) { return cell.m_pictureId == pictureId; });
}

void CThumbnailPanel::OnPictureAdded(int pictureId)
{
    const CString path = ::GetPicturePath(pictureId);
    if (path.IsEmpty() || m_listKind != kFolderPicture || !IsDirectChildOf(path, m_viewKey)
        || IsPictureShown(pictureId))
        return;
    CellPtr cell = PictureCell(pictureId, kFolderPicture);
    if (!cell)
        return;
    // The monitor may have shown the file before the catalogue had it: the catalogued cell takes its place.
    OnPathRemoved(path);
    AppendViewCell(std::move(cell));
}
