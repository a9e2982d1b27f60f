#include "CacheEditor.h"
#include "CatalogPaths.h"
#include "CatalogStopFlags.h"
#include "CatalogText.h"
#include "FileSystem.h"
#include "IdListParam.h"
#include "NameIndexLetter.h"
#include "PictureCatalog.h"
#include "SearchRun.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace {

// The picture columns that the record load reads, from PICTURE_INFO.
const char16_t kPictureColumns[]
    = u"select PIC_ID, PIC_FILENAME,PIC_DIR_ID,PIC_DATE_ID,PIC_TAG_ID,  \t\t\t\t\t\t  PIC_PLACE,PIC_OFFSET,PIC_LENGTH,"
      u"PIC_DES, \t\t\t\t\t\t  PIC_NWIDTH,PIC_NHIGTH,PIC_SEAR_FAC,PIC_MODY_TIME,BAK1 \t\t\t\t\t\t  from PICTURE_INFO ";
const char16_t kFolderColumns[] = u"Select F_ID,F_NAME,F_CREATE_TIME,F_DES,F_PLACE from FOLDER_INFO ";
// The pictures of an id list bound as the one parameter.
const char16_t kIdListRestriction[] = u"in (select value from json_each(?))";

CString PictureQuery(const CString& restriction)
{
    return CString(kPictureColumns) + restriction + u" order by PIC_ID";
}

CString FolderQuery(const CString& restriction)
{
    return CString(kFolderColumns) + restriction;
}

FolderRecord FolderRecordOfRow(const CSQLite3Cursor& row)
{
    return {row.FieldInt(0), row.FieldString(1), row.FieldString(2), row.FieldString(4), row.FieldString(3)};
}

// The ids of a node's picture list, a last piece without "|" included, as its statements read them.
std::vector<int> PicListIds(const CString& list)
{
    std::vector<int> ids;
    SplitIdList(list, ids);
    return ids;
}

bool AreAllCached(const std::vector<int>& pictureIds)
{
    CCacheReadLock lock;
    return std::all_of(
        pictureIds.begin(), pictureIds.end(), [](int pictureId) { return g_pictureInfoCache.contains(pictureId); });
}

// The date, tag and folder nodes that pictures lie under.
struct NodesOfPictures {
    std::vector<int> dates;
    std::vector<int> tags;
    std::vector<int> folders;
};

// One pass over the pictures finds the nodes of every kind: a pass for each kind would look each picture up
// three times.
NodesOfPictures ReadNodesOfPictures(CSQLite3Connection& catalog, const std::vector<int>& pictureIds)
{
    std::set<int> dates;
    std::set<int> tags;
    std::set<int> folders;
    try {
        for (CSQLite3Cursor rows
             = catalog.QueryText(CString(u"select PIC_DATE_ID,PIC_TAG_ID,PIC_DIR_ID from PICTURE_INFO where PIC_ID ")
                     + kIdListRestriction,
                 {IdListParam(pictureIds)});
             !rows.AtEnd(); rows.Step()) {
            dates.insert(rows.FieldInt(0));
            tags.insert(rows.FieldInt(1));
            folders.insert(rows.FieldInt(2));
        }
    } catch (const CSQLite3Exception&) {
        // No node is loaded then, as no node query could have been answered.
        return {};
    }
    return {{dates.begin(), dates.end()}, {tags.begin(), tags.end()}, {folders.begin(), folders.end()}};
}

// Runs the steps of a view load in turn until the view reload is stopped.
template <size_t N>
void RunViewLoadSteps(const std::function<void()> (&steps)[N])
{
    for (const std::function<void()>& step : steps) {
        if (CPictureCatalog::IsLoadStopped(CPictureCatalog::kViewLoadStopCheck))
            return;
        step();
    }
}

} // namespace

bool CPictureCatalog::IsLoadStopped(int stopCheck)
{
    switch (stopCheck) {
    case kSearchStopCheck:
        return IsSearchStopped();
    case kViewLoadStopCheck:
        return g_viewLoadStop != 0;
    default:
        return false;
    }
}

void CPictureCatalog::LoadFolderRecords(const CString& query, const SQLite3Params& params, int stopCheck)
{
    try {
        std::vector<FolderRecord> folders;
        for (CSQLite3Cursor rows = QueryText(query, params); !rows.AtEnd(); rows.Step()) {
            if (IsLoadStopped(stopCheck))
                break;
            CCacheReadLock lock;
            if (!g_folderInfoCache.contains(rows.FieldInt(0)))
                folders.push_back(FolderRecordOfRow(rows));
        }
        CCacheEditor editor;
        for (const FolderRecord& folder : folders)
            editor.AddFolder(folder);
    } catch (const CSQLite3Exception&) {
        // What was cached before the error stays.
    }
}

void CPictureCatalog::LoadDateNames(const CString& query, const SQLite3Params& params, int stopCheck)
{
    try {
        std::vector<std::pair<int, CString>> dates;
        for (CSQLite3Cursor rows = QueryText(query, params); !rows.AtEnd(); rows.Step()) {
            if (IsLoadStopped(stopCheck))
                break;
            CCacheReadLock lock;
            if (!g_dateNames.contains(rows.FieldInt(0)))
                dates.emplace_back(rows.FieldInt(0), rows.FieldString(1));
        }
        CCacheEditor editor;
        for (const auto& [dateId, text] : dates)
            editor.AddDateNode(dateId, text);
    } catch (const CSQLite3Exception&) {
        // What was cached before the error stays.
    }
}

void CPictureCatalog::LoadTagWords(const CString& query, const SQLite3Params& params, int stopCheck)
{
    try {
        std::vector<std::pair<int, std::vector<CString>>> tags;
        for (CSQLite3Cursor rows = QueryText(query, params); !rows.AtEnd(); rows.Step()) {
            if (IsLoadStopped(stopCheck))
                break;
            {
                CCacheReadLock lock;
                if (g_tagWordsById.contains(rows.FieldInt(0)))
                    continue;
            }
            std::vector<CString> words;
            SplitKeywords(rows.FieldString(1), words);
            // A word without index letter (an empty one, between two blanks) has no place in the tag tree.
            std::erase_if(words, [](const CString& word) {
                CString letter;
                GetNameIndexLetter(word, &letter);
                return letter.IsEmpty();
            });
            tags.emplace_back(rows.FieldInt(0), std::move(words));
        }
        CCacheEditor editor;
        for (const auto& [tagId, words] : tags)
            editor.AddTagWords(tagId, words, false);
    } catch (const CSQLite3Exception&) {
        // What was cached before the error stays.
    }
}

void CPictureCatalog::AddPicListRelations(
    int groupId, const CString& list, RelationMap& groupToPictures, int& count, RelationMap& pictureToGroups)
{
    count = CCacheEditor().AddPicListPairs(groupToPictures, pictureToGroups, groupId, list);
}

// The folder's row is read first: a folder whose listed pictures are all cached was loaded before, dates and tags
// with them, and costs no further statement. (That some of its pictures are cached says nothing: a date, tag or
// album view caches pictures of many folders.)
void CPictureCatalog::LoadFolderView(const CString& path)
{
    const CString folder = PathWithTrailingSeparator(path);
    try {
        int folderId = 0;
        CString picList;
        {
            CSQLite3Cursor row = QueryText(u"Select F_ID,F_NAME,F_CREATE_TIME,F_DES,F_PLACE,F_PICLIST \t\t\tfrom "
                                           u"FOLDER_INFO where F_NAME = ? and F_KIND = 0 ORDER BY F_ID",
                {folder});
            if (row.AtEnd())
                return;
            folderId = row.FieldInt(0);
            picList = row.FieldString(5);
            const FolderRecord record = FolderRecordOfRow(row);
            row.Finalize();
            CCacheEditor().AddFolder(record);
        }
        const std::vector<int> listed = PicListIds(picList);
        if (AreAllCached(listed))
            return;
        const SQLite3Params folderParam{folderId};
        LoadDateNames(u"select F_ID,F_NAME from FOLDER_INFO where F_ID in \t\t\t(select PIC_DATE_ID from picture_info "
                      u"where PIC_DIR_ID = ?)",
            folderParam, 0);
        LoadTagWords(u"select F_ID,F_NAME from FOLDER_INFO where F_ID in \t\t\t\t\t\t  (select PIC_TAG_ID from "
                     u"picture_info where PIC_DIR_ID = ?)",
            folderParam, 0);
        int count = 0;
        AddPicListRelations(folderId, picList, g_folderIdToPictureIds, count, g_pictureIdToFolderIds);
        if (folderId == 0)
            return;
        LoadPictureRecords(PictureQuery(u"where PIC_ID in (select value from json_each(?))"), {IdListParam(listed)},
            folderId, kNoStopCheck);
    } catch (const CSQLite3Exception&) {
        // What was cached before the error stays.
    }
}

// The album and person loads run on the view reload's thread: a newer choice of the user stops them between
// rows (g_viewLoadStop), so that a large album never holds up the list chosen after it.
void CPictureCatalog::LoadAlbumView(int albumId)
{
    CString picList;
    try {
        CSQLite3Cursor row = QueryText(u"Select F_PICLIST from FOLDER_INFO  where F_ID = ? and F_KIND = 1", {albumId});
        if (!row.AtEnd()) {
            picList = row.FieldString(0);
            row.Finalize();
            int count = 0;
            AddPicListRelations(albumId, picList, g_albumIdToPictureIds, count, g_pictureIdToAlbumIds);
        }
    } catch (const CSQLite3Exception&) {
        return;
    }
    const std::vector<int> pictureIds = PicListIds(picList);
    const CString nodeColumns = u"Select F_ID,F_NAME,F_CREATE_TIME,F_DES,F_PLACE,F_PICLIST \t\t\tfrom FOLDER_INFO ";
    const CString listedNodes = CString(u"where F_ID ") + kIdListRestriction;
    NodesOfPictures nodes;
    const std::function<void()> steps[] = {
        [&] { nodes = ReadNodesOfPictures(*this, pictureIds); },
        [&] { LoadDateNames(nodeColumns + listedNodes, {IdListParam(nodes.dates)}, kViewLoadStopCheck); },
        [&] { LoadTagWords(nodeColumns + listedNodes, {IdListParam(nodes.tags)}, kViewLoadStopCheck); },
        [&] { LoadFolderRecords(FolderQuery(listedNodes), {IdListParam(nodes.folders)}, kViewLoadStopCheck); },
        [&] {
            LoadPictureRecords(PictureQuery(CString(u"where PIC_ID ") + kIdListRestriction), {IdListParam(pictureIds)},
                0, kViewLoadStopCheck);
        },
    };
    RunViewLoadSteps(steps);
}

void CPictureCatalog::LoadDateView(const CString& prefix, std::map<int, int>& dateIds)
{
    // The prefix is matched as it stands: "%" and "_" in it are no wildcards.
    const CString datesOfPrefix
        = u"(select F_ID from folder_info where F_KIND = 2 and substr(F_NAME, 1, length(?1)) = ?1)";
    const SQLite3Params params{prefix};
    LoadTagWords(u"select F_ID,F_NAME from folder_info where F_ID in \t\t\t(select PIC_TAG_ID from picture_info "
                 u"where PIC_DATE_ID in \t\t\t"
            + datesOfPrefix + u")",
        params, 0);
    // A stopped search ends the load here, with the dates met so far cached and in the caller's set.
    bool stopped = false;
    try {
        std::vector<std::pair<int, CString>> dates;
        for (CSQLite3Cursor rows = QueryText(u"select F_ID,F_NAME from folder_info where F_KIND = 2 and "
                                             u"substr(F_NAME, 1, length(?1)) = ?1",
                 params);
             !rows.AtEnd(); rows.Step()) {
            if ((stopped = IsSearchStopped()))
                break;
            dateIds.emplace(rows.FieldInt(0), 0);
            dates.emplace_back(rows.FieldInt(0), rows.FieldString(1));
        }
        CCacheEditor editor;
        for (const auto& [dateId, text] : dates)
            editor.AddDateNode(dateId, text);
    } catch (const CSQLite3Exception&) {
        return;
    }
    if (stopped)
        return;
    LoadFolderRecords(FolderQuery(u"where F_ID in \t\t\t\t\t\t   (select pic_dir_id from picture_info where "
                                  u"pic_date_id in \t\t\t\t\t\t   ")
            + datesOfPrefix + u")",
        params, 0);
    LoadPictureRecords(PictureQuery(u"where PIC_DATE_ID in \t\t\t\t\t\t  " + datesOfPrefix), params, 0, kNoStopCheck);
}

void CPictureCatalog::LoadPersonView(int personId)
{
    try {
        std::vector<int> pictureIds;
        for (CSQLite3Cursor rows = QueryText(u"Select PIC_ID from PIC_PER_RELATION  where PER_ID = ?", {personId});
             !rows.AtEnd(); rows.Step()) {
            if (IsLoadStopped(kViewLoadStopCheck))
                return;
            if (rows.FieldInt(0) > 0)
                pictureIds.push_back(rows.FieldInt(0));
        }
        CCacheEditor editor;
        for (int pictureId : pictureIds)
            editor.AddPair(g_personIdToPictureIds, g_pictureIdToPersonIds, personId, pictureId);
    } catch (const CSQLite3Exception&) {
        return;
    }
    const SQLite3Params params{personId};
    const std::function<void()> steps[] = {
        [&] {
            LoadFolderRecords(FolderQuery(u"where F_ID in \t\t\t\t   (select PIC_DIR_ID from picture_info where "
                                          u"PIC_ID  in \t\t\t\t   (select PIC_ID from PIC_PER_RELATION where "
                                          u"PER_ID = ?))"),
                params, kViewLoadStopCheck);
        },
        [&] {
            LoadPictureRecords(PictureQuery(u"where PIC_ID  in (select PIC_ID from PIC_PER_RELATION where PER_ID = ?)"),
                params, 0, kViewLoadStopCheck);
        },
    };
    RunViewLoadSteps(steps);
}

void CPictureCatalog::LoadTagView(int tagId)
{
    const SQLite3Params params{tagId};
    // The tag's index holds tagged pictures only: a statement names that to use it.
    LoadDateNames(u"select F_ID,F_NAME from FOLDER_INFO where F_ID in (select pic_date_id from picture_info "
                  u"where PIC_TAG_ID = ? and PIC_TAG_ID > 0)",
        params, 0);
    LoadFolderRecords(
        FolderQuery(u"where F_ID in (select PIC_DIR_ID from picture_info where PIC_TAG_ID = ? and PIC_TAG_ID > 0)"),
        params, 0);
    LoadPictureRecords(PictureQuery(u"where PIC_TAG_ID = ? and PIC_TAG_ID > 0"), params, 0, kNoStopCheck);
}
