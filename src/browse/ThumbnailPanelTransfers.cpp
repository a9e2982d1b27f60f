// The selection moved into a folder, deleted to the trash, added to an album or put in another place of the shown
// list. Moves and deletes run on a worker behind the progress popup through the catalogue's transfers, which keep
// files and rows together whatever happens; the cells of what left the shown folder go afterwards, on the
// user-interface thread. Every other change is one catalogue transaction, and the cells follow once it committed.

#include "ThumbnailPanel.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogLookups.h"
#include "CatalogueWrite.h"
#include "ComputerDrives.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "FileTransferPopup.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "PictureFileTransfer.h"
#include "PictureScanner.h"
#include "StatusSettings.h"
#include "StringTable.h"

#include <algorithm>
#include <utility>

namespace {

constexpr UINT kMovingPicturesTitle = 41287;
constexpr UINT kNotMovedText = 30770;
constexpr UINT kTransferErrorBox = 0;

void TellTransferFailure(const FileTransferResult& result)
{
    if (result.firstError != 0)
        ShowMessageBox(FileErrorText(result.firstError, result.firstFailedPath), kTransferErrorBox, false);
}

std::vector<MissingItem> MissingItemsOf(const std::vector<CThumbnailPanel::SelectedItem>& selected)
{
    std::vector<MissingItem> items;
    for (const CThumbnailPanel::SelectedItem& item : selected)
        items.push_back({item.id, item.kind != CThumbnailCell::kFolderKind, item.path});
    return items;
}

// Moves the items with their rows (all or nothing, CFolderMove) behind the popup; a move that did not happen is
// told, with the file that held it back and why.
void MoveItemsBehindPopup(const std::vector<DropItem>& items, const CString& target)
{
    FileTransferResult result;
    // A move the catalogue could not record is told as any refused catalogue write is (-1, its failure).
    WriteToCatalogue([&] {
        result = RunFileTransferJob(
            LoadStringResource(kMovingPicturesTitle), static_cast<int>(items.size()), [&](CPictureCatalog& catalog) {
                return CPictureFileTransfer(catalog, g_pictureScanner).MoveItems(items, target);
            });
        return result.catalogueFailed ? -1 : 1;
    });
    if (result.firstError != 0) {
        CString text;
        text.Format(LoadStringResource(kNotMovedText), target.GetString(), result.firstFailedPath.GetString(),
            FileErrorCause(result.firstError).GetString());
        ShowMessageBox(text, kTransferErrorBox, false);
    }
}

} // namespace

int CThumbnailPanel::DeleteSelectedFiles()
{
    std::vector<MissingItem> items = MissingItemsOf(GetSelectedItems());
    std::erase_if(items, [](const MissingItem& item) { return !PathExists(item.path); });
    if (items.empty())
        return 0;
    const FileTransferResult result = DeleteItemsBehindPopup(items);
    RemoveMissingPictures(items);
    TellTransferFailure(result);
    return result.done > 0 ? 1 : 0;
}

int CThumbnailPanel::MoveSelectionToFolder(CString target)
{
    std::vector<DropItem> items;
    std::vector<MissingItem> moved;
    for (const SelectedItem& item : GetSelectedItems()) {
        if (!PathExists(item.path))
            continue;
        const bool folder = item.kind == CThumbnailCell::kFolderKind;
        DropItem drop;
        drop.id = item.id;
        // Moved as a file, whichever list shows it.
        drop.sourceKind = 0;
        drop.itemKind = folder ? 0 : DropItem::kPicture;
        if (folder) {
            drop.path = PathWithoutTrailingSeparator(item.path);
        } else if (ShowsUncataloguedFile(item.path)) {
            // Shown by the folder monitor before the catalogue had it: it moves by its path, or with its row when
            // the catalogue has caught up since.
            drop.id = g_mainCatalog->GetPictureIdByPath(item.path);
            if (drop.id <= 0) {
                drop.itemKind = DropItem::kFile;
                drop.path = item.path;
            }
        }
        items.push_back(drop);
        moved.push_back({item.id, !folder, item.path});
    }
    if (items.empty())
        return 0;
    MoveItemsBehindPopup(items, target);
    RemoveMissingPictures(moved);
    for (const DropItem& item : items) {
        const CString movedTo = PathJoin(target, PathFileName(item.path));
        if (item.IsFolder() && m_host && !PathExists(item.path) && PathExists(movedTo))
            m_host->OnFolderMoved(item.path, movedTo);
    }
    // Folders on removable media are listed, never catalogued: the rows that came along leave with the folder.
    if (IsOnRemovableMedia(target))
        g_mainCatalog->RemoveFolderByPath({0, PathWithTrailingSeparator(target), {}, {}, {}});
    return 1;
}

int CThumbnailPanel::MoveFilesToFolder(CString target, BOOL fromMosaic)
{
    if (!fromMosaic)
        return MoveSelectionToFolder(std::move(target));
    // The mosaic's pictures: each a picture of a folder view, moved with its row.
    std::vector<DropItem> items;
    std::vector<MissingItem> moved;
    for (const int pictureId : GetMosaicPictureIds()) {
        items.push_back({pictureId, 0, DropItem::kPicture, {}});
        moved.push_back({pictureId, true, ::GetPicturePath(pictureId)});
    }
    if (items.empty())
        return 0;
    MoveItemsBehindPopup(items, target);
    RemoveMissingPictures(moved);
    return 1;
}

std::vector<DropItem> CThumbnailPanel::DroppedPictures(BOOL fromMosaic) const
{
    std::vector<DropItem> items;
    if (fromMosaic) {
        for (const int pictureId : GetMosaicPictureIds())
            items.push_back({pictureId, m_listKind, DropItem::kPicture, {}});
    } else {
        for (const SelectedItem& item : GetSelectedItems()) {
            if (item.kind != CThumbnailCell::kFolderKind)
                items.push_back({item.id, m_listKind, DropItem::kPicture, {}});
        }
    }
    return items;
}

int CThumbnailPanel::AddSelectionToAlbum(const CString& key, BOOL fromMosaic)
{
    const std::vector<DropItem> items = DroppedPictures(fromMosaic);
    if (items.empty())
        return 0;
    constexpr int kFront = 0;
    // One transaction: a refused write is told and leaves the album as it was.
    return WriteToCatalogue([&] { return g_mainCatalog->AddPicturesToAlbum(items, key, kFront); }) == 1 ? 1 : 0;
}

int CThumbnailPanel::DropSelection()
{
    if (g_thumbDragActive && g_dropOnFolder) {
        if (m_dropCellFolderPath.IsEmpty() || g_selectedItems.contains(g_dropTargetId))
            return 0;
        g_dropTargetId = -1;
        return MoveSelectionToFolder(m_dropCellFolderPath);
    }
    g_dropTargetId = -1;
    // Only the catalogue's own order of a folder, an album or a person is kept by hand; any other order would
    // put the pictures back at the next load.
    const int listKind = m_listKind;
    if (m_dropIndex == -1 || g_sortMode != 0
        || (listKind != kFolderPicture && listKind != kAlbum && listKind != kPerson))
        return 0;
    const int nodeId = listKind == kFolderPicture ? g_mainCatalog->GetFolderIdByPath(m_viewKey) : m_nodeId;
    if (nodeId <= 0)
        return 0;

    // The dropped pictures follow the picture before the gap; after any other cell, or at the very start, they lead
    // the pictures. Folder cells keep their places: the catalogue keeps no order of them.
    int anchorId = 0;
    std::vector<int> dropped;
    {
        std::lock_guard lock(m_viewListLock);
        // Folder cells, and files the folder monitor showed before the catalogue had them, are in no list of the
        // catalogue.
        const auto listed = [this](const CThumbnailCell& cell) {
            return cell.m_kind != CThumbnailCell::kFolderKind && !m_pathMap.contains(cell.m_path);
        };
        const int anchorIndex = m_dropIndex - 2;
        if (anchorIndex >= 0 && anchorIndex < static_cast<int>(m_viewList.size())
            && listed(*m_viewList[static_cast<size_t>(anchorIndex)]))
            anchorId = m_viewList[static_cast<size_t>(anchorIndex)]->m_pictureId;
        for (const auto& [pictureId, kind] : g_selectedItems) {
            const auto cell = m_viewMap.find(pictureId);
            if (pictureId != anchorId && cell != m_viewMap.end() && listed(*cell->second))
                dropped.push_back(pictureId);
        }
    }
    if (dropped.empty() || WriteToCatalogue([&] {
            return g_mainCatalog->ReorderNodePictures(nodeId, listKind, dropped, anchorId);
        }) != 1)
        return 0;
    PlaceViewCellsAfter(dropped, anchorId);
    return 1;
}

void CThumbnailPanel::PlaceViewCellsAfter(const std::vector<int>& pictureIds, int anchorId)
{
    std::lock_guard lock(m_viewListLock);
    std::vector<CellPtr> moving;
    for (const int pictureId : pictureIds) {
        const auto cell = std::find_if(m_viewList.begin(), m_viewList.end(),
            [pictureId](const CellPtr& each) { return each->m_pictureId == pictureId; });
        if (cell != m_viewList.end()) {
            moving.push_back(std::move(*cell));
            m_viewList.erase(cell);
        }
    }
    const auto anchor = anchorId != 0 ? std::find_if(m_viewList.begin(), m_viewList.end(),
                            [anchorId](const CellPtr& each) { return each->m_pictureId == anchorId; })
                                      : m_viewList.end();
    const auto place = anchor != m_viewList.end()
        ? anchor + 1
        : std::find_if(m_viewList.begin(), m_viewList.end(),
            [](const CellPtr& each) { return each->m_kind != CThumbnailCell::kFolderKind; });
    m_viewList.insert(place, moving.begin(), moving.end());
    // The current item keeps its cell wherever that went.
    const auto current = std::find_if(m_viewList.begin(), m_viewList.end(),
        [this](const CellPtr& each) { return each->m_pictureId == m_current.pictureId; });
    if (current != m_viewList.end())
        m_selectedIndex = static_cast<int>(current - m_viewList.begin());
}

void CThumbnailPanel::RefreshPictureTexts(int pictureId)
{
    const CString path = ::GetPicturePath(pictureId);
    PictureRecord record;
    {
        CCacheReadLock lock;
        const auto cached = g_pictureInfoCache.find(pictureId);
        if (cached == g_pictureInfoCache.end())
            return;
        record = *cached->second;
    }
    const CString dateText = GetDateName(record.dateId);
    const CString tagsText = GetPictureTagsText(record.tagId);
    const auto refresh = [&](CThumbnailCell& cell) {
        cell.m_path = path;
        cell.m_dateText = dateText;
        cell.m_tagsText = tagsText;
        cell.m_place = record.place;
        cell.m_description = record.description;
    };
    {
        std::lock_guard lock(m_viewListLock);
        if (const auto cell = m_viewMap.find(pictureId); cell != m_viewMap.end())
            refresh(*cell->second);
        // The information bar shows the current item's texts.
        if (m_current.pictureId == pictureId) {
            m_current.path = path;
            m_current.dateText = dateText;
            m_current.tagsText = tagsText;
            m_current.place = record.place;
            m_current.description = record.description;
        }
    }
    std::lock_guard lock(m_mosaicLock);
    if (const auto cell = m_mosaicMap.find(pictureId); cell != m_mosaicMap.end())
        refresh(*cell->second);
}

int CThumbnailPanel::ApplyPictureInfo(const std::vector<int>& pictureIds, const PictureProperties& properties)
{
    const int written = g_mainCatalog->UpdatePicturesProperties(pictureIds, properties);
    // The cells take the texts as the catalogue keeps them, formatted as every cell shows them.
    if (written == 1) {
        for (const int pictureId : pictureIds)
            RefreshPictureTexts(pictureId);
    }
    return written;
}
