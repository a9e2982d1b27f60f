/*
 * Turns paths into ids and ids into paths, and gathers the folders or pictures below a path. Three
 * lookups ask the in-memory caches under a read lock and fall back to SQL on a miss; the Find
 * functions read only the tables, so a caller inside a transaction sees its own uncommitted rows.
 * Stored folder paths end with a separator, so a path is completed before it is compared with
 * them.
 */
#include "CacheEditor.h"
#include "CatalogPaths.h"
#include "CatalogText.h"
#include "FileSystem.h"
#include "PictureCatalog.h"

// F_KIND = 0 keeps out the dates, tags and persons that share FOLDER_INFO. Callers take a result
// below 1 as "not registered".
int CPictureCatalog::FindFolderOfPath(const CString& folderPath)
{
    return TableInt(
        u"Select F_ID from FOLDER_INFO where F_KIND = 0 and F_NAME = ?", {PathWithTrailingSeparator(folderPath)});
}

int CPictureCatalog::FindPictureOfPath(const CString& fullPath)
{
    const int folderId = FindFolderOfPath(FolderOfPath(fullPath));
    if (folderId < 1)
        return 0;
    return TableInt(u"Select PIC_ID from PICTURE_INFO where PIC_DIR_ID = ? and PIC_FILENAME =?",
        {folderId, PathFileName(fullPath)});
}

CString CPictureCatalog::GetFolderPathById(int folderId)
{
    {
        // The lock ends with this block, so no reader holds it while the database is asked.
        CCacheReadLock lock;
        if (const auto cached = g_folderInfoCache.find(folderId); cached != g_folderInfoCache.end())
            return cached->second->path;
    }
    // Unlike GetFolderPath, this takes a node of any kind, so the id of a person gives the
    // person's name.
    return TableText(u"Select F_NAME from FOLDER_INFO where F_ID = ?", {folderId});
}

int CPictureCatalog::GetFolderIdByPath(const CString& folderPath)
{
    {
        CCacheReadLock lock;
        if (const auto cached = g_folderIdByPath.find(PathWithTrailingSeparator(folderPath));
            cached != g_folderIdByPath.end())
            return cached->second;
    }
    return FindFolderOfPath(folderPath);
}

int CPictureCatalog::GetPictureIdByPath(const CString& fullPath)
{
    {
        CCacheReadLock lock;
        if (const std::optional<int> cached = g_pictureIdByPath.PictureOf(PicturePathKey(fullPath)))
            return *cached;
    }
    return FindPictureOfPath(fullPath);
}

// True for a picture that has a row but no tag, description, place, mark, album, person or web id.
// An id without a row fails the first test and gives false. The cast reads BAK1 as a number:
// "NULL" counts as 0, while "2" makes the picture not bare.
bool CPictureCatalog::IsBarePicture(int pictureId)
{
    return TableInt(u"select exists (select 1 from PICTURE_INFO where PIC_ID = ?1 and PIC_TAG_ID <= 0 "
                    u"and coalesce(PIC_DES, '') = '' and coalesce(PIC_PLACE, '') = '' "
                    u"and cast(BAK1 as integer) = 0) "
                    u"and not exists (select 1 from PIC_ABL_RELATION where PIC_ID = ?1) "
                    u"and not exists (select 1 from PIC_PER_RELATION where PIC_ID = ?1) "
                    u"and not exists (select 1 from WEB_PICTURE_INFO where PIC_ID = ?1 and PIC_GID > 0)",
               {pictureId})
        == 1;
}

CString CPictureCatalog::GetFolderPath(int folderId)
{
    return TableText(u"Select F_NAME\tfrom FOLDER_INFO where F_KIND = 0 and F_ID =?", {folderId});
}

CString CPictureCatalog::GetPicturePath(int pictureId)
{
    try {
        // Kept: a move or a copy asks for the path of every picture it takes.
        CString path;
        // Plain joining is enough because f_name ends with its separator: "A/Trip/" and "a.jpg"
        // give "A/Trip/a.jpg".
        QueryKept("select f_name || pic_filename as pic_path from picture_info,folder_info where pic_dir_id = f_id and "
                  "pic_id = ?",
            {pictureId}, [&path](const CSQLite3Cursor& row) {
                if (path.IsEmpty())
                    path = row.FieldString(0);
            });
        return path;
    } catch (const CSQLite3Exception&) {
        RethrowInsideTransaction();
        return {};
    }
}

void CPictureCatalog::GetFolderIdsUnderPath(const CString& folderPath, std::vector<int>& ids)
{
    // The range runs from low up to but not including high and takes in the folder itself. For
    // "A/Trip" it covers "A/Trip/" and "A/Trip/Day1/", but not "A/Trip2/", thanks to the added
    // separator.
    const auto [low, high] = StoredPrefixRange(PathWithTrailingSeparator(folderPath));
    try {
        for (CSQLite3Cursor rows
             = QueryText(u"Select F_ID from FOLDER_INFO where F_KIND = 0 and F_NAME >= ? and F_NAME < ?", {low, high});
             !rows.AtEnd(); rows.Step())
            ids.push_back(rows.FieldInt(0));
    } catch (const CSQLite3Exception&) {
        RethrowInsideTransaction();
        // What was appended stays.
    }
}

void CPictureCatalog::GetDiskFolderPaths(std::vector<CString>& paths)
{
    try {
        for (CSQLite3Cursor rows = QueryText(u"Select F_NAME from FOLDER_INFO where F_KIND = 0", {}); !rows.AtEnd();
             rows.Step())
            paths.push_back(rows.FieldString(0));
    } catch (const CSQLite3Exception&) {
        RethrowInsideTransaction();
        // What was appended stays.
    }
}

void CPictureCatalog::GetFolderPictureIds(const CString& folderPath, std::vector<int>& ids)
{
    // The ids come in the order of the folder's stored list; an unregistered folder leaves ids
    // untouched.
    if (const int folderId = GetFolderIdByPath(folderPath); folderId >= 1)
        SplitIdList(GetNodePicList(folderId), ids);
}

void CPictureCatalog::CollectPicturesUnderFolder(const CString& prefix, std::map<CString, int>& pictures)
{
    constexpr int kFacesSearched = 1;
    // Held for the whole walk, since both maps must stay unchanged while they are iterated and
    // searched.
    CCacheReadLock lock;
    for (const auto& [path, pictureId] : g_pictureIdByPath) {
        const auto cached = g_pictureInfoCache.find(pictureId);
        if (cached == g_pictureInfoCache.end() || cached->second->faceSearchFlag == kFacesSearched)
            continue;
        // The prefix is compared as given: without a closing separator, "A/Trip" also matches
        // files in "A/Trip2/".
        if (path.View().starts_with(prefix.View()))
            pictures.emplace(path, pictureId);
    }
}

CString CPictureCatalog::GetTodayText()
{
    // This is the UTC day: at 01:00 in a zone two hours ahead it is still the day before.
    return CTime::GetCurrentTime().FormatGmt(u"%Y-%m-%d");
}
