/*
 * Brings picture files into the catalogue, either a queue of scanned records in one exclusive
 * transaction or one record at a time. Both ways resolve the folder and date nodes, insert the
 * picture row, pass on the cache entry with a thumbnail request and append the new id to the
 * folder's list. The queued import holds its cache additions back in m_pendingAdditions until the
 * commit, so a rollback drops them together with the rows.
 */
#include "CacheAdditions.h"
#include "CatalogPaths.h"
#include "CatalogStopFlags.h"
#include "CatalogWindows.h"
#include "PictureCatalog.h"
#include "PictureRowWriter.h"

namespace {

// The bar ends an item, so items join by plain appending: 7 and 9 give "7|9|".
CString ListItemText(int pictureId)
{
    CString item;
    item.Format(u"%d|", pictureId);
    return item;
}

// Points the catalogue's cache additions at the import's pending ones while its transaction is open.
class CPendingAdditionsScope {
public:
    CPendingAdditionsScope(CCacheAdditions*& target, CCacheAdditions& pending) : m_target(target)
    {
        m_target = &pending;
    }
    CPendingAdditionsScope(const CPendingAdditionsScope&) = delete;
    CPendingAdditionsScope& operator=(const CPendingAdditionsScope&) = delete;
    // Sets null and not an earlier value, so two scopes on one target must not overlap.
    ~CPendingAdditionsScope() { m_target = nullptr; }

private:
    CCacheAdditions*& m_target;
};

} // namespace

PictureRecord CPictureCatalog::NewPictureRecord(
    int pictureId, const CString& fileName, int folderId, int dateId, const CString& modifyText)
{
    PictureRecord record;
    record.pictureId = pictureId;
    record.fileName = fileName;
    record.folderId = folderId;
    record.dateId = dateId;
    record.modifyText = modifyText;
    return record;
}

CPictureCatalog::ImportedFolder& CPictureCatalog::FindOrRegisterFolder(
    const CString& folderPath, ImportedFolders& folders)
{
    if (const auto known = folders.find(folderPath); known != folders.end())
        return known->second;
    // The right side is evaluated first, so an exception from RegisterDiskFolder leaves no
    // half-made entry. The reference stays valid while later folders are added, as std::map does
    // not move its elements.
    return folders[folderPath] = {RegisterDiskFolder(folderPath), {}};
}

// Each record's folder is resolved from its own path (once per folder and call), so records of several folders
// in the queue, as when several threads import at once, are each filed under their own folder.
int CPictureCatalog::ImportScannedPictures()
{
    // Without EnableQueuedImport the call leaves the queue as it is and still reports success.
    if (m_queuedImport != 1)
        return 1;
    CCacheAdditions pending;
    try {
        BeginExclusiveTransaction();
        {
            CPendingAdditionsScope scope(m_pendingAdditions, pending);
            CPictureRowWriter rows(Handle());
            ImportedFolders folders;
            ScannedPictureRecord record;
            // The stop flags are tested before Take, so a stop loses no record already taken; what
            // was imported until then is still committed.
            while (!g_scanStop && !g_viewLoadStop && g_scannedPictureQueue.Take(record))
                ImportScannedPicture(record, rows, folders);
            // One update per folder, however many pictures it gained. In SQL null || text is null,
            // hence the ifnull: with "7|9|" new, a null list becomes "7|9|" and "3|" becomes
            // "3|7|9|".
            for (const auto& [path, folder] : folders)
                if (!folder.newPictureIds.IsEmpty())
                    Execute(u"Update FOLDER_INFO set F_PICLIST = ifnull(F_PICLIST,'') || ? where F_ID = ?",
                        {folder.newPictureIds, folder.folderId});
        }
        CommitTransaction();
    } catch (const CSQLite3Exception&) {
        RollbackTransaction();
        return -1;
    }
    pending.Apply();
    return 1;
}

void CPictureCatalog::ImportScannedPicture(
    const ScannedPictureRecord& record, CPictureRowWriter& rows, ImportedFolders& folders)
{
    const CString pathKey = PicturePathKey(record.fullPath);
    // The caches do not show this import's new pictures before the commit, so a file queued twice
    // is caught here.
    if (m_pendingAdditions->HoldsPicture(pathKey))
        return;
    std::optional<PictureRecord> known;
    bool catalogued = false;
    {
        // The cached record is copied, so the lock can end with this block, before the database
        // work below.
        CCacheReadLock lock;
        if (const auto byPath = g_pictureIdByPath.find(pathKey); byPath != g_pictureIdByPath.end()) {
            catalogued = true;
            if (const auto cached = g_pictureInfoCache.find(byPath->second); cached != g_pictureInfoCache.end())
                known = *cached->second;
        }
    }
    if (catalogued) {
        if (!known)
            return;
        // A thumbnail is queued only when all four values are unset. Offset 0 with length 5000 is
        // a thumbnail at the very start of the blob file, so such a record goes on to the
        // comparison of change times.
        if (known->thumbOffset <= 0 && known->thumbLength <= 0 && known->width <= 0 && known->height <= 0)
            m_pendingAdditions->QueueThumbnail(known->pictureId, record.fullPath);
        else if (known->modifyText != record.modifyText)
            UpdatePictureThumbnail(record.fullPath, record.modifyText);
        return;
    }

    const CString fileName = FileNamePartOf(record.fullPath);
    ImportedFolder& folder = FindOrRegisterFolder(FolderOfPath(record.fullPath), folders);
    const int folderId = folder.folderId;
    const int dateId = GetOrCreateDateNode(record.dateText);
    const int pictureId = rows.Insert(record, fileName, folderId, dateId);
    m_pendingAdditions->AddPicture(
        NewPictureRecord(pictureId, fileName, folderId, dateId, record.modifyText), record.fullPath);
    m_pendingAdditions->QueueThumbnail(pictureId, record.fullPath);
    folder.newPictureIds += ListItemText(pictureId);
}

int CPictureCatalog::ImportPictureFiles(const ScannedPictureRecord& record, BOOL notify, BOOL lookUpInCatalogue)
{
    try {
        // The query compares the path joined from the stored folder and file names; the other
        // branch asks the cache by path key.
        if (lookUpInCatalogue == 1) {
            if (TableRowCount(u"select pic_id,f_name || pic_filename as pic_path \t\t\t\t from "
                              u"picture_info,folder_info where pic_dir_id = f_id and pic_path = ?",
                    {record.fullPath})
                > 0)
                return 0;
        } else {
            CCacheReadLock lock;
            if (g_pictureIdByPath.contains(PicturePathKey(record.fullPath)))
                return 0;
        }

        const CString fileName = FileNamePartOf(record.fullPath);
        const int folderId = RegisterDiskFolder(FolderOfPath(record.fullPath));
        const int dateId = GetOrCreateDateNode(record.dateText);
        const int pictureId = CPictureRowWriter(Handle()).Insert(record, fileName, folderId, dateId);
        AddToCaches([&](CCacheAdditions& additions) {
            additions.AddPicture(
                NewPictureRecord(pictureId, fileName, folderId, dateId, record.modifyText), record.fullPath);
            additions.QueueThumbnail(pictureId, record.fullPath);
        });

        if (notify) {
            if (g_pendingViewNodeMap.Insert(folderId)) {
                g_pendingViewNodeIds.Append(folderId);
                PostToCatalogMainWindow(WM_SEARCH_FOLDERS_CHANGED);
            }
            // Appended before the message is posted, so the id is in place when the window handles
            // it.
            g_pendingViewPictureIds.Append(pictureId);
            PostToCatalogMainWindow(WM_CATALOG_PICTURES_CHANGED);
        }

        Execute(u"Update FOLDER_INFO set F_PICLIST = ifnull(F_PICLIST,'') || ? where F_ID = ?",
            {ListItemText(pictureId), folderId});
        return pictureId;
    } catch (const CSQLite3Exception&) {
        // No transaction: what was written stays, and so do its cache entries.
        return -1;
    }
}
