// Drops onto tree nodes and moves between folders. A move is one transaction: the cache changes and the calls
// to the windows wait for its commit, so a failure part-way leaves the catalogue, its caches and the views as
// they were.

#include "CacheEditor.h"
#include "CatalogCaches.h"
#include "CatalogPaths.h"
#include "CatalogText.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "FileSystem.h"
#include "PictureCatalog.h"

#include <map>

namespace {

constexpr int kDiskFolderNode = 0;
constexpr int kAlbumNode = 1;
constexpr int kDriveFolderNode = 6;
constexpr int kAtEnd = -1;

// The disk folders whose stored path begins with the prefix.
std::vector<std::pair<int, CString>> FoldersUnder(CPictureCatalog& catalog, const CString& prefix)
{
    const auto [low, high] = StoredPrefixRange(prefix);
    std::vector<std::pair<int, CString>> folders;
    for (CSQLite3Cursor rows = catalog.QueryText(
             u"select F_ID,F_NAME from FOLDER_INFO where F_KIND = 0 and F_NAME >= ? and F_NAME < ?", {low, high});
         !rows.AtEnd(); rows.Step())
        folders.emplace_back(rows.FieldInt(0), rows.FieldString(1));
    return folders;
}

} // namespace

void CPictureCatalog::ApplyDropToNode(
    const std::vector<DropItem>& items, const CString& target, int position, int nodeKind)
{
    if (nodeKind == kDiskFolderNode || nodeKind == kDriveFolderNode)
        MovePicturesToFolder(items, target, position);
    else if (nodeKind == kAlbumNode)
        AddPicturesToAlbum(items, target, position);
}

int CPictureCatalog::MovePicturesToFolder(const std::vector<DropItem>& items, const CString& folderPath, int position)
{
    return MoveItemsToFolder(items, folderPath, position, GetCatalogProgressPopup(), OldPaths::kLookedAt);
}

int CPictureCatalog::RecordMovedFiles(const std::vector<DropItem>& items, const CString& folderPath)
{
    return MoveItemsToFolder(items, folderPath, kAtEnd, nullptr, OldPaths::kLookedAt);
}

int CPictureCatalog::RecordOwnMove(const std::vector<DropItem>& items, const CString& folderPath)
{
    return MoveItemsToFolder(items, folderPath, kAtEnd, nullptr, OldPaths::kAllLeft);
}

int CPictureCatalog::RecordMovedFile(const CString& oldPath, const CString& newPath)
{
    try {
        CCatalogTransaction transaction(*this);
        // The row decides which picture the old path was.
        const int pictureId = FindPictureOfPath(oldPath);
        if (pictureId <= 0)
            return 0;
        const CString newFolder = FolderOfPath(newPath);
        if (MoveItemsToFolder(
                {{pictureId, kDiskFolderNode, DropItem::kPicture, {}}}, newFolder, kAtEnd, nullptr, OldPaths::kLookedAt)
            != 1)
            return -1;
        if (PathFileName(newPath) != PathFileName(oldPath))
            WritePictureFileName(pictureId, PathJoin(newFolder, PathFileName(oldPath)), newPath);
        transaction.Commit();
        return pictureId;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::MoveItemsToFolder(const std::vector<DropItem>& items, const CString& folderPath, int position,
    ICatalogProgressPopup* popup, OldPaths oldPaths)
{
    const CString target = PathWithTrailingSeparator(folderPath);
    const bool lookAtOldPaths = oldPaths == OldPaths::kLookedAt;
    try {
        CCatalogTransaction transaction(*this);
        int targetId = 0;
        bool targetRegistered = false;
        std::vector<int> oldFolders;
        RelationMap pairs;
        CString movedIds;
        CString keptIds;
        for (const DropItem& item : items) {
            if (popup && popup->IsCancelled())
                break;
            if (item.sourceKind != kDiskFolderNode)
                continue;
            if (item.itemKind == DropItem::kPicture) {
                const int pictureId = item.id;
                if (lookAtOldPaths && position == kAtEnd && PathExists(GetPicturePath(pictureId)))
                    continue;
                if (targetId == 0) {
                    targetId = FindFolderOfPath(target);
                    targetRegistered = targetId == 0;
                    if (targetRegistered)
                        targetId = RegisterDiskFolder(target);
                }
                // The row decides where the picture lies; the caches may lag behind another thread's commit. Both
                // statements are kept, being run for every picture.
                int oldFolder = 0;
                QueryKept("select PIC_DIR_ID from PICTURE_INFO where PIC_ID = ?", {pictureId},
                    [&oldFolder](const CSQLite3Cursor& row) { oldFolder = row.FieldInt(0); });
                if (!pairs.contains(oldFolder))
                    oldFolders.push_back(oldFolder);
                pairs.Add(oldFolder, pictureId);
                if (targetRegistered || oldFolder != targetId) {
                    ExecuteKept("Update PICTURE_INFO set PIC_DIR_ID = ? where PIC_ID = ?", {targetId, pictureId});
                    movedIds += PicListItem(pictureId);
                    // The picture is loaded again, with its new path, when a view needs it.
                    AfterCommit([oldFolder, pictureId] {
                        RemoveFolderRelation(oldFolder, pictureId);
                        RemovePictureFromCaches(pictureId);
                        if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
                            mainWindow->RefreshPictureCell(pictureId);
                    });
                } else {
                    keptIds += PicListItem(pictureId);
                }
            } else if (item.IsFolder() && (!lookAtOldPaths || !PathExists(item.path))) {
                // The folder's tree keeps its shape below its own name: A/Trip/Day1/ becomes X/Trip/Day1/.
                const CString oldPrefix = PathWithTrailingSeparator(item.path);
                const int ownNameStart = PathWithoutTrailingSeparator(item.path).ReverseFind(kPathSeparator) + 1;
                // Folder id -> its old and its new path.
                std::map<int, std::pair<CString, CString>> renamed;
                for (const auto& [folderId, oldPath] : FoldersUnder(*this, oldPrefix))
                    renamed[folderId] = {oldPath, target + oldPath.Mid(ownNameStart)};
                for (const auto& [folderId, paths] : renamed)
                    Execute(u"Update FOLDER_INFO set F_NAME = ? where F_ID = ?", {paths.second, folderId});
                // The cached pictures are found under their new paths only: a file that comes to an old path
                // is another picture.
                AfterCommit([renamed, oldPath = item.path] {
                    {
                        CCacheEditor editor;
                        for (const auto& [folderId, paths] : renamed)
                            editor.MoveFolderPictures(folderId, paths.first, paths.second);
                    }
                    RemoveBrowseFolderEntry(oldPath);
                });
            }
        }
        RemovePicturesFromPicLists(oldFolders, pairs);
        if (!movedIds.IsEmpty())
            InsertIntoNodePicList(targetId, movedIds, position, 0, kDiskFolderNode);
        if (!keptIds.IsEmpty())
            InsertIntoNodePicList(targetId, keptIds, position, 1, kDiskFolderNode);
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        // Rolled back, with every cache change and window call that waited for the commit.
        return -1;
    }
}
