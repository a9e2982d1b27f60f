/*
 * Loads picture and face records from the database into the shared caches, passing over pictures
 * already cached. Rows are read by column position, and a picture is cached only if its folder is
 * cached and its file is found there. LoadPictureRecords also tidies up: records of vanished files
 * are removed, and pictures that belong to another folder leave the list of the one being loaded.
 * It and LoadPicturesWithFaces gather their rows before they open an editor, while
 * LoadSearchResults caches and announces row by row, so results show up during the search.
 */
#include "CacheEditor.h"
#include "CatalogLookups.h"
#include "CatalogPaths.h"
#include "CatalogStopFlags.h"
#include "CatalogText.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "FileSystem.h"
#include "IdListParam.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "SearchRequest.h"
#include "SearchRun.h"
#include "VolumeMounts.h"

#include <cstdlib>
#include <optional>
#include <set>

namespace {

// The picture columns of every picture statement, then, in the joined one, the columns of one face.
const char16_t kJoinedPictureQuery[]
    = u"select picture_info.PIC_ID, PIC_FILENAME,PIC_DIR_ID,PIC_DATE_ID,PIC_TAG_ID,  \t\t\t\t\t\t\t"
      u" PIC_PLACE,PIC_OFFSET,PIC_LENGTH,PIC_DES, \t\t\t\t\t\t\t"
      u"PIC_NWIDTH,PIC_NHIGTH ,PIC_SEAR_FAC,PIC_MODY_TIME,BAK1,\t\t\t\t\t\t\t"
      u" ID,pic_per_relation.PIC_ID,PER_ID,PIC_PER_POSX1,PIC_PER_POSY1,PIC_PER_POSX2,PIC_PER_POSY2 \t\t\t\t\t\t\t"
      u"from picture_info left join pic_per_relation on picture_info.pic_id = pic_per_relation.pic_id";
// The picture columns take positions 0 to 13, so the face's own ID is at 14. The left join leaves
// the face columns NULL for a picture without faces, which is why readers test this column for a
// value above 0.
constexpr int kFaceColumn = 14;

// Fields are taken by position, so each statement handed to the loads must select these 14 columns
// in the order of kJoinedPictureQuery.
PictureRecord PictureRecordOfRow(const CSQLite3Cursor& row)
{
    PictureRecord record;
    record.pictureId = row.FieldInt(0);
    record.fileName = row.FieldString(1);
    record.folderId = row.FieldInt(2);
    record.dateId = row.FieldInt(3);
    record.tagId = row.FieldInt(4);
    record.place = row.FieldString(5);
    record.thumbOffset = row.FieldInt(6);
    record.thumbLength = row.FieldInt(7);
    record.description = row.FieldString(8);
    record.width = row.FieldInt(9);
    record.height = row.FieldInt(10);
    record.faceSearchFlag = row.FieldInt(11);
    record.modifyText = row.FieldString(12);
    // The column holds "NULL" (as text) for a picture never uploaded or downloaded.
    record.uploadMark = std::atoi(row.FieldTextOr(13, "0"));
    return record;
}

// Reads seven columns in a row, from 0 in the plain face query and from 14 to 20 in the joined
// one.
FaceRecord FaceRecordOfRow(const CSQLite3Cursor& row, int firstColumn)
{
    return {row.FieldInt(firstColumn), row.FieldInt(firstColumn + 1), row.FieldInt(firstColumn + 2),
        row.FieldInt(firstColumn + 3), row.FieldInt(firstColumn + 4), row.FieldInt(firstColumn + 5),
        row.FieldInt(firstColumn + 6)};
}

bool IsPictureCached(int pictureId)
{
    CCacheReadLock lock;
    return g_pictureInfoCache.contains(pictureId);
}

// The path and first folder of a cached picture, looked up under one hold of the cache lock; none when the
// picture is not cached.
struct CachedPicturePlace {
    CString path;
    int folderId = 0;
};
std::optional<CachedPicturePlace> CachedPlaceOf(int pictureId)
{
    CCacheReadLock lock;
    if (!g_pictureInfoCache.contains(pictureId))
        return std::nullopt;
    return CachedPicturePlace{CachedPicturePathOf(pictureId), FirstRelationValueOf(g_pictureIdToFolderIds, pictureId)};
}

// The cached folders, the last one asked for kept open: rows come ordered by picture, and
// pictures of one folder mostly follow each other.
class CFolderPathLookup {
public:
    // The cached folder's entries; none when the folder is not cached.
    const CFolderEntries* EntriesOf(int folderId)
    {
        // The returned pointer lasts only until a call for another folder, which replaces the
        // entries. Rows from folders 3, 3, 8, 3 build them three times, so the saving depends on
        // the row order.
        if (!m_last || folderId != m_lastFolderId) {
            CString path;
            {
                // The lock covers only the copying of the path; the entries are built after it is
                // released.
                CCacheReadLock lock;
                const auto folder = g_folderInfoCache.find(folderId);
                if (folder == g_folderInfoCache.end())
                    return nullptr;
                path = PathWithTrailingSeparator(folder->second->path);
            }
            m_last.emplace(path);
            m_lastFolderId = folderId;
        }
        return &*m_last;
    }

private:
    // Means something only while m_last holds a value.
    int m_lastFolderId = 0;
    std::optional<CFolderEntries> m_last;
};

// The full path of a row that can be shown: its folder is cached and its file exists.
std::optional<CString> UsablePathOfRow(const CSQLite3Cursor& row, CFolderPathLookup& folders)
{
    const int folderId = row.FieldInt(2);
    if (folderId <= 0)
        return std::nullopt;
    const CFolderEntries* folder = folders.EntriesOf(folderId);
    if (!folder)
        return std::nullopt;
    const CString name = row.FieldString(1);
    if (!folder->Exists(name))
        return std::nullopt;
    // No separator is put in here, because EntriesOf builds the entries from a path that already
    // ends in one.
    return folder->Folder() + name;
}

} // namespace

void CPictureCatalog::LoadPictureRecords(
    const CString& statement, const SQLite3Params& params, int folderId, int stopCheck)
{
    try {
        // The rows are first sorted into pictures to cache, vanished ones and strays; caches and
        // tables change only after the loop.
        std::vector<std::pair<PictureRecord, CString>> loaded;
        // Picture id to folder id, the form RemovePictures takes.
        std::map<int, int> missing;
        std::vector<int> strays;
        // Made at the first file not found, so a load that finds all its files never needs it.
        std::optional<CMountedVolumes> volumes;
        CFolderPathLookup folders;
        for (CSQLite3Cursor rows = QueryText(statement, params); !rows.AtEnd(); rows.Step()) {
            // A stop drops all that was gathered: nothing has been cached or removed yet.
            if (IsLoadStopped(stopCheck))
                return;
            const int pictureId = rows.FieldInt(0);
            const int rowFolderId = rows.FieldInt(2);
            if (IsPictureCached(pictureId) || rowFolderId <= 0)
                continue;
            const CFolderEntries* folder = folders.EntriesOf(rowFolderId);
            // Without a cached folder nothing can be said about the file, so the picture is
            // neither loaded nor counted as missing.
            if (!folder)
                continue;
            PictureRecord record = PictureRecordOfRow(rows);
            CString fullPath = folder->Folder() + record.fileName;
            // A file that is not found does not condemn its record. Unless HasVanished confirms
            // the loss, the picture is merely left out of this load and keeps its row.
            if (!folder->Exists(record.fileName)) {
                if (!volumes)
                    volumes.emplace();
                if (volumes->HasVanished(fullPath))
                    missing.emplace(pictureId, rowFolderId);
            } else if (folderId != 0 && folderId != rowFolderId) {
                // Loading folder 12, a row that names folder 15 is a stray: its file exists, but
                // it does not belong in this list. A folderId of 0 turns the check off.
                strays.push_back(pictureId);
            } else {
                loaded.emplace_back(std::move(record), std::move(fullPath));
            }
        }

        std::vector<int> loadedIds;
        loadedIds.reserve(loaded.size());
        {
            CCacheEditor editor;
            for (auto& [record, fullPath] : loaded) {
                // The id is noted before the next line moves the record away.
                loadedIds.push_back(record.pictureId);
                editor.AddPicture(std::move(record), fullPath);
            }
        }
        if (!missing.empty() || !strays.empty())
            RemoveMissingAndStrays(missing, strays, folderId);
        if (!loadedIds.empty())
            LoadFacesOfPictures(loadedIds);
    } catch (const CSQLite3Exception&) {
        // What was cached before the error stays.
    }
}

// The folder's list is read and written in the transaction that removes the vanished pictures, so that no
// picture another thread lists meanwhile is lost: only the strays leave it.
void CPictureCatalog::RemoveMissingAndStrays(
    const std::map<int, int>& missing, const std::vector<int>& strays, int folderId)
{
    CCatalogTransaction transaction(*this);
    // RemovePictures reports failure by its return value. Turning that into an exception skips the
    // commit, so the list of strays is not changed either.
    if (!missing.empty() && RemovePictures(missing) != 1)
        throw CSQLite3Exception(CSQLite3Exception::kLayerError, "The vanished pictures could not be removed");
    if (!strays.empty()) {
        // Strays are gathered only for a non-zero folderId, so there is a node to read here. If
        // the list holds 4, 9 and 11 and 9 is the stray, 4 and 11 are written back.
        CString list = ReadNodePicList(folderId);
        RemoveIdsFromList(list, strays);
        Execute(u"Update FOLDER_INFO set F_PICLIST = ? where F_ID = ?", {list, folderId});
        // The cached pairs go only after the commit, in both directions; the strays' own picture
        // rows are not touched.
        AfterCommit([strays, folderId] {
            CCacheEditor editor;
            for (int pictureId : strays)
                editor.RemoveEveryPair(g_folderIdToPictureIds, g_pictureIdToFolderIds, folderId, pictureId);
        });
    }
    transaction.Commit();
}

void CPictureCatalog::LoadFacesOfPictures(const std::vector<int>& pictureIds)
{
    // Errors are not caught here but end in the catch of LoadPictureRecords, by which time the
    // pictures are already cached.
    std::vector<FaceRecord> faces;
    for (CSQLite3Cursor rows = QueryText(u"select ID,PIC_ID,PER_ID,PIC_PER_POSX1,PIC_PER_POSY1,PIC_PER_POSX2,"
                                         u"PIC_PER_POSY2 \t\t\t\t\t\t\tfrom PIC_PER_RELATION where PIC_ID in "
                                         u"(select value from json_each(?))\torder by ID",
             {IdListParam(pictureIds)});
         !rows.AtEnd(); rows.Step())
        faces.push_back(FaceRecordOfRow(rows, 0));
    CCacheEditor editor;
    for (const FaceRecord& face : faces)
        editor.AddFace(face);
}

// A picture with several faces comes in one row per face; every face of a picture that this load caches is
// cached with it.
void CPictureCatalog::LoadPicturesWithFaces(const std::vector<int>& pictureIds)
{
    try {
        std::vector<std::pair<PictureRecord, CString>> loaded;
        std::set<int> loadedIds;
        std::vector<FaceRecord> faces;
        CFolderPathLookup folders;
        for (CSQLite3Cursor rows = QueryText(
                 CString(kJoinedPictureQuery) + u" where picture_info.PIC_ID in (select value from json_each(?))",
                 {IdListParam(pictureIds)});
             !rows.AtEnd(); rows.Step()) {
            const int pictureId = rows.FieldInt(0);
            // Only a picture's first accepted row adds the record. With faces 20 and 21, the first
            // row brings the picture and face 20, the second just face 21. Pictures cached before
            // this load are skipped with all their rows.
            if (!loadedIds.contains(pictureId)) {
                if (IsPictureCached(pictureId))
                    continue;
                const std::optional<CString> fullPath = UsablePathOfRow(rows, folders);
                if (!fullPath)
                    continue;
                loaded.emplace_back(PictureRecordOfRow(rows), *fullPath);
                loadedIds.insert(pictureId);
            }
            if (rows.FieldInt(kFaceColumn) > 0)
                faces.push_back(FaceRecordOfRow(rows, kFaceColumn));
        }
        // Opened only after the loop, so the IsPictureCached test above never meets pictures of
        // this same load.
        CCacheEditor editor;
        for (auto& [record, fullPath] : loaded)
            editor.AddPicture(std::move(record), fullPath);
        for (const FaceRecord& face : faces)
            editor.AddFace(face);
    } catch (const CSQLite3Exception&) {
        // What was cached before the error stays.
    }
}

void CPictureCatalog::LoadSearchResults(const std::vector<int>& pictureIds, const SearchRequest& request,
    const std::vector<int>& folderIds, BOOL wholeFolders, BOOL stopCheck)
{
    CString statement = kJoinedPictureQuery;
    SQLite3Params params;
    // With wholeFolders set, pictureIds is ignored and an empty folderIds means the whole
    // catalogue. Otherwise the ids choose the pictures, and folderIds, if there are any, narrow
    // them further.
    if (wholeFolders) {
        if (!folderIds.empty()) {
            statement += u"\t\t\t\t\t\t\t\t where pic_dir_id in (select value from json_each(?))";
            params.push_back(IdListParam(folderIds));
        }
    } else {
        statement += u" where picture_info.PIC_ID in (select value from json_each(?))";
        params.push_back(IdListParam(pictureIds));
        if (!folderIds.empty()) {
            statement += u" and pic_dir_id in (select value from json_each(?))";
            params.push_back(IdListParam(folderIds));
        }
    }
    // The type filter applies to each path, the name pattern only when nameFilter is not 0.
    const auto accepted = [&request](const CString& path) {
        return CPictureScanner::MatchesTypeFilter(path, request.pictureTypeText)
            && (request.nameFilter == 0 || CPictureScanner::MatchesNamePattern(path, request.fileNamePattern));
    };
    // A folder is appended only when the map did not have it yet, so many hits in one folder tell
    // the window once. The window is called outside the change to the shared results.
    const auto announceFolder = [](int folderId) {
        bool added = false;
        ChangeSearchResults([&added, folderId] {
            added = g_pendingViewNodeMap.Insert(folderId);
            if (added)
                g_pendingViewNodeIds.Append(folderId);
        });
        if (added && folderId > 0)
            if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
                mainWindow->OnSearchFoldersChanged();
    };
    // Does not look for duplicates itself; seenIds below keeps a picture from being announced
    // twice in one load.
    const auto announcePicture = [](int pictureId) {
        if (ChangeSearchResults([pictureId] { g_pendingViewPictureIds.Append(pictureId); }) && pictureId > 0)
            if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
                mainWindow->OnCatalogPicturesChanged();
    };

    try {
        // A picture comes in one row per face: it is looked at, and announced, on its first row only; the faces
        // of its other rows join the caches when this load cached it.
        std::set<int> loadedIds;
        std::set<int> seenIds;
        CFolderPathLookup folders;
        for (CSQLite3Cursor rows = QueryText(statement, params); !rows.AtEnd(); rows.Step()) {
            // Unlike in LoadPictureRecords, a stop keeps what earlier rows have cached and
            // announced.
            if (stopCheck && IsSearchStopped())
                return;
            const int pictureId = rows.FieldInt(0);
            const bool hasFace = rows.FieldInt(kFaceColumn) > 0;
            if (!seenIds.insert(pictureId).second) {
                if (hasFace && loadedIds.contains(pictureId))
                    CCacheEditor().AddFace(FaceRecordOfRow(rows, kFaceColumn));
                continue;
            }
            // For a cached picture, path and folder come from the caches and not from the row; the
            // file is not looked for again.
            if (const std::optional<CachedPicturePlace> cached = CachedPlaceOf(pictureId)) {
                if (accepted(cached->path)) {
                    announceFolder(cached->folderId);
                    announcePicture(pictureId);
                }
                continue;
            }
            const std::optional<CString> fullPath = UsablePathOfRow(rows, folders);
            if (!fullPath)
                continue;
            // The filters decide only about announcing: a picture they refuse is still cached.
            const bool isAccepted = accepted(*fullPath);
            if (isAccepted)
                announceFolder(rows.FieldInt(2));
            {
                // The block closes the editor before the picture is announced, so the window is
                // told of it only once its record is in the caches.
                CCacheEditor editor;
                editor.AddPicture(PictureRecordOfRow(rows), *fullPath);
                if (hasFace)
                    editor.AddFace(FaceRecordOfRow(rows, kFaceColumn));
            }
            loadedIds.insert(pictureId);
            if (isAccepted)
                announcePicture(pictureId);
        }
    } catch (const CSQLite3Exception&) {
        // What was cached and announced stays.
    }
}
