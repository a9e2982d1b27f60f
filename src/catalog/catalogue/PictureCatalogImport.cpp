#include "CatalogCaches.h"
#include "CatalogPaths.h"
#include "CatalogStopFlags.h"
#include "CatalogText.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "CataloguedNames.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "PictureRowWriter.h"
#include "SearchRun.h"

#include <algorithm>
#include <limits>

namespace {

bool IsCachedPath(const CString& pathKey)
{
    CCacheReadLock lock;
    return g_pictureIdByPath.contains(pathKey);
}

// The cached record of a catalogued path: none when the path is not cached, an empty record inside when the
// path is cached but its picture record is not.
std::optional<std::optional<PictureRecord>> CachedPictureOfPath(const CString& pathKey)
{
    CCacheReadLock lock;
    const std::optional<int> pictureId = g_pictureIdByPath.PictureOf(pathKey);
    if (!pictureId)
        return std::nullopt;
    const auto cached = g_pictureInfoCache.find(*pictureId);
    return cached == g_pictureInfoCache.end() ? std::optional<PictureRecord>() : *cached->second;
}

} // namespace

// A folder met by one import: its id and the ids of its new pictures as list text.
struct CPictureCatalog::ImportedFolder {
    int folderId = 0;
    CString newPictureIds;
};

// What one import has met so far: its folders, keyed by the folder path as the records give it, the last of
// them (the records of a folder follow each other), the nodes of its date texts, so that each is looked up once,
// the names its folders have rows of, and the new pictures whose rows are still to be written.
struct CPictureCatalog::ImportBatch {
    explicit ImportBatch(CPictureRowWriter& rows) : names(rows), newPictures(rows) {}

    std::map<CString, ImportedFolder> folders;
    std::map<CString, ImportedFolder>::iterator lastFolder = folders.end();
    std::map<CString, int> dateIds;
    CCataloguedNames names;
    CNewPictures newPictures;
};

PictureRecord CPictureCatalog::NewPictureRecord(
    int pictureId, CString fileName, int folderId, int dateId, CString modifyText)
{
    PictureRecord record;
    record.pictureId = pictureId;
    record.fileName = std::move(fileName);
    record.folderId = folderId;
    record.dateId = dateId;
    record.modifyText = std::move(modifyText);
    return record;
}

CPictureCatalog::ImportedFolder& CPictureCatalog::FindOrRegisterFolder(const CString& fullPath, ImportBatch& batch)
{
    // As PathFolder cuts it, without a copy: the root's own pictures lie in "/".
    const int separator = fullPath.ReverseFind(kPathSeparator);
    const std::u16string_view folderPath
        = fullPath.View().substr(0, separator == 0 ? 1 : static_cast<size_t>(std::max(separator, 0)));
    if (batch.lastFolder != batch.folders.end() && batch.lastFolder->first.View() == folderPath)
        return batch.lastFolder->second;
    const CString folder(folderPath);
    batch.lastFolder = batch.folders.find(folder);
    if (batch.lastFolder == batch.folders.end())
        batch.lastFolder = batch.folders.emplace(folder, ImportedFolder{RegisterDiskFolder(folder), {}}).first;
    return batch.lastFolder->second;
}

int CPictureCatalog::DateNodeOfBatch(const CString& dateText, ImportBatch& batch)
{
    if (const auto known = batch.dateIds.find(dateText); known != batch.dateIds.end())
        return known->second;
    return batch.dateIds[dateText] = GetOrCreateDateNode(dateText);
}

int CPictureCatalog::ImportScannedPictures()
{
    return ImportScannedBatch(std::numeric_limits<size_t>::max()) < 0 ? -1 : 1;
}

// Each record's folder is resolved from its own path (once per folder and call), so records of several folders
// in the queue, as when several threads import at once, are each filed under their own folder.
int CPictureCatalog::ImportScannedBatch(size_t limit)
{
    if (m_queuedImport != 1)
        return 0;
    try {
        CCatalogTransaction transaction(*this);
        ImportBatch batch(RowWriter());
        // A batch's buffers grown one doubling at a time came and went as a dozen large blocks, each of which
        // set glibc sweeping its free lists, scattered over the whole heap in a large catalogue.
        const size_t expected = std::min(limit, static_cast<size_t>(g_scannedPictureQueue.GetCount()));
        batch.newPictures.Reserve(expected);
        transaction.FollowUps().ReserveForPictures(expected);
        ScannedPictureRecord record;
        int catalogued = 0;
        for (size_t taken = 0; taken < limit && !g_scanStop && !g_viewLoadStop && g_scannedPictureQueue.Take(record);
             ++taken) {
            if (ImportScannedPicture(record, batch, transaction.FollowUps()))
                ++catalogued;
        }
        batch.newPictures.Write();
        for (const auto& [path, folder] : batch.folders)
            if (!folder.newPictureIds.IsEmpty())
                AppendToNodePicList(folder.folderId, folder.newPictureIds);
        transaction.Commit();
        return catalogued;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

bool CPictureCatalog::ImportScannedPicture(
    ScannedPictureRecord& record, ImportBatch& batch, CCommitFollowUps& followUps)
{
    if (const auto known = CachedPictureOfPath(PicturePathKey(record.fullPath))) {
        if (!*known)
            return false;
        const PictureRecord& picture = **known;
        if (picture.thumbOffset <= 0 && picture.thumbLength <= 0 && picture.width <= 0 && picture.height <= 0)
            followUps.QueueThumbnail(picture.pictureId, record.fullPath);
        else if (picture.modifyText != record.modifyText)
            UpdatePictureThumbnail(record.fullPath, record.modifyText);
        return false;
    }

    CString fileName = PathFileName(record.fullPath);
    ImportedFolder& folder = FindOrRegisterFolder(record.fullPath, batch);
    // The row, not the cache, says whether the file is catalogued: another thread's import may have committed
    // it without its caches having caught up yet, and this import may have met the file before. Such a picture
    // is known but not cached.
    if (!batch.names.Claim(folder.folderId, fileName))
        return false;
    const int dateId = DateNodeOfBatch(record.dateText, batch);
    const int pictureId = batch.newPictures.Add(record, fileName, folder.folderId, dateId);
    folder.newPictureIds += PicListItem(pictureId);
    followUps.QueueThumbnail(pictureId, record.fullPath);
    followUps.AddPicture(
        NewPictureRecord(pictureId, std::move(fileName), folder.folderId, dateId, std::move(record.modifyText)),
        std::move(record.fullPath));
    return true;
}

int CPictureCatalog::ImportPictureFiles(const ScannedPictureRecord& record, BOOL notify, BOOL lookUpInCatalogue)
{
    try {
        CCatalogTransaction transaction(*this);
        // The catalogue is asked in every case: an import of another thread may have committed the row before
        // its caches caught up, and inside this transaction no other can commit one.
        if ((lookUpInCatalogue != 1 && IsCachedPath(PicturePathKey(record.fullPath)))
            || FindPictureOfPath(record.fullPath) > 0)
            return 0;

        const CString fileName = PathFileName(record.fullPath);
        const int folderId = RegisterDiskFolder(FolderOfPath(record.fullPath));
        const int dateId = GetOrCreateDateNode(record.dateText);
        CNewPictures newPicture(RowWriter());
        const int pictureId = newPicture.Add(record, fileName, folderId, dateId);
        newPicture.Write();
        AddToCaches([&](CCommitFollowUps& followUps) {
            followUps.AddPicture(
                NewPictureRecord(pictureId, fileName, folderId, dateId, record.modifyText), record.fullPath);
            followUps.QueueThumbnail(pictureId, record.fullPath);
        });
        if (notify)
            AfterCommit([folderId, pictureId] {
                bool newFolder = false;
                const bool announced = ChangeSearchResults([&newFolder, folderId, pictureId] {
                    newFolder = g_pendingViewNodeMap.Insert(folderId);
                    if (newFolder)
                        g_pendingViewNodeIds.Append(folderId);
                    g_pendingViewPictureIds.Append(pictureId);
                });
                if (newFolder)
                    PostToCatalogMainWindow(WM_SEARCH_FOLDERS_CHANGED);
                if (announced)
                    PostToCatalogMainWindow(WM_CATALOG_PICTURES_CHANGED);
            });
        AppendToNodePicList(folderId, PicListItem(pictureId));
        transaction.Commit();
        return pictureId;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}
