// The selection moved into a folder, deleted to the trash or added to an album. Moves and deletes run on a worker
// behind the progress popup through the catalogue's transfers, which keep files and rows together whatever
// happens; the cells of what left the shown folder go afterwards, on the user-interface thread.

#include "ThumbnailPanel.h"

#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogLookups.h"
#include "CatalogPaths.h"
#include "FileSystem.h"
#include "FileTransferPopup.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "PictureFileTransfer.h"
#include "PictureScanner.h"
#include "StringTable.h"

#include <algorithm>

namespace {

constexpr UINT kMovingPicturesTitle = 41287;
constexpr UINT kDeletingPicturesTitle = 61266;
constexpr UINT kTransferErrorBox = 0;

void TellTransferFailure(const FileTransferResult& result, const CString& path)
{
    if (result.firstError != 0)
        ShowMessageBox(FileErrorText(result.firstError, path), kTransferErrorBox, false);
}

std::vector<MissingItem> MissingItemsOf(const std::vector<CThumbnailPanel::SelectedItem>& selected)
{
    std::vector<MissingItem> items;
    for (const CThumbnailPanel::SelectedItem& item : selected)
        items.push_back({item.id, item.kind != CThumbnailCell::kFolderKind, item.path});
    return items;
}

// Moves the items with their rows (all or nothing, CFolderMove) behind the popup.
void MoveItemsBehindPopup(const std::vector<DropItem>& items, const CString& target)
{
    RunFileTransferJob(
        LoadStringResource(kMovingPicturesTitle), static_cast<int>(items.size()), [&](CPictureCatalog& catalog) {
            FileTransferResult result;
            result.done = CPictureFileTransfer(catalog, g_pictureScanner).MoveItems(items, target);
            return result;
        });
}

} // namespace

int CThumbnailPanel::DeleteSelectedFiles()
{
    std::vector<MissingItem> items = MissingItemsOf(GetSelectedItems());
    std::erase_if(items, [](const MissingItem& item) { return !PathExists(item.path); });
    if (items.empty())
        return 0;
    const FileTransferResult result = RunFileTransferJob(
        LoadStringResource(kDeletingPicturesTitle), static_cast<int>(items.size()), [&items](CPictureCatalog& catalog) {
            return CPictureFileTransfer(catalog, g_pictureScanner).DeleteItems(items);
        });
    RemoveMissingPictures(items);
    TellTransferFailure(result, CString());
    return result.done > 0 ? 1 : 0;
}

int CThumbnailPanel::MoveSelectionToFolder(const CString& target)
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
        if (folder)
            drop.path = WithoutTrailingSeparators(item.path);
        items.push_back(drop);
        moved.push_back({item.id, !folder, item.path});
    }
    if (items.empty())
        return 0;
    MoveItemsBehindPopup(items, target);
    RemoveMissingPictures(moved);
    return 1;
}

int CThumbnailPanel::MoveFilesToFolder(const CString& target, BOOL fromMosaic)
{
    if (!fromMosaic)
        return MoveSelectionToFolder(target);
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

int CThumbnailPanel::AddSelectionToAlbum(const CString& key, BOOL fromMosaic)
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
    if (items.empty())
        return 0;
    constexpr int kAppend = 0;
    constexpr int kAlbumNode = 1;
    g_mainCatalog->ApplyDropToNode(items, key, kAppend, kAlbumNode);
    return 1;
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
    }
    std::lock_guard lock(m_mosaicLock);
    if (const auto cell = m_mosaicMap.find(pictureId); cell != m_mosaicMap.end())
        refresh(*cell->second);
}
