/*
 * Finds or creates the FOLDER_INFO rows of disk folders, dates and tags, which share the table and
 * differ by F_KIND. Each get-or-create function looks for a row first, inserts one with an empty
 * picture list if there is none, and passes what is new to the caches. LoadFolderNodes goes the
 * other way and drops the disk folders whose volume has vanished, first from the tables and then
 * from the caches.
 */
#include "CacheEditor.h"
#include "CatalogPaths.h"
#include "CatalogText.h"
#include "CommitFollowUps.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "VolumeMounts.h"

namespace {

// The SELECT statements below spell these kinds out as 2 and 4, so a change here must be made
// there too.
constexpr int kDateNodeKind = 2;
constexpr int kTagNodeKind = 4;

} // namespace

// Database errors are not caught here but reach the caller, whose transaction can then roll back.
int CPictureCatalog::RegisterDiskFolder(const CString& folderPath)
{
    const CString folder = PathWithTrailingSeparator(folderPath);
    // Both statements are kept: every import registers its folders.
    std::vector<FolderRecord> found;
    QueryKept("Select F_ID,F_CREATE_TIME from FOLDER_INFO where F_KIND = 0 and F_NAME = ?", {folder},
        [&](const CSQLite3Cursor& row) {
            found.push_back({row.FieldInt(0), folder, row.FieldString(1), {}, {}});
        });
    if (!found.empty()) {
        // A row that is already stored is handed to the caches as well, in case they lack it. If
        // several rows carry the path, all are added and the last one read gives the id.
        AddToCaches([&found](CCommitFollowUps& additions) {
            for (const FolderRecord& record : found)
                additions.AddFolder(record);
        });
        return found.back().folderId;
    }

    // A folder of a volume mounted in this run is kept while that volume is away.
    CMountedVolumes().RememberVolumeOf(folder);
    const CString createTime = GetFileDate(folder);
    // F_KIND is not named, so the column's default applies; the lookup above finds this row again
    // only if that default is 0.
    ExecuteKept(
        "insert into FOLDER_INFO (F_NAME,F_PICLIST ,F_CREATE_TIME) \t\t\tvalues (?,'',?)", {folder, createTime});
    // The row id has to be read before any other insert replaces it.
    const FolderRecord record{static_cast<int>(LastInsertRowId()), folder, createTime, {}, {}};
    AddToCaches([&record](CCommitFollowUps& additions) { additions.AddFolder(record); });
    return record.folderId;
}

int CPictureCatalog::GetOrCreateDateNode(const CString& dateText)
{
    {
        CCacheReadLock lock;
        if (const auto cached = g_dateIdByName.find(dateText); cached != g_dateIdByName.end())
            return cached->second;
    }
    // A date created in a transaction that is still open is not in g_dateIdByName yet; asking here
    // avoids a second look at the table.
    if (const auto pending = PendingDateNode(dateText))
        return *pending;
    try {
        int dateId = 0;
        QueryKept(
            "Select F_ID from FOLDER_INFO where F_KIND = 2 and F_NAME = ?", {dateText}, [&](const CSQLite3Cursor& row) {
                // Only the first usable id is kept if several rows have this name.
                if (dateId < 1)
                    dateId = row.FieldInt(0);
            });
        const bool created = dateId < 1;
        if (created) {
            ExecuteKept("insert into FOLDER_INFO (F_NAME,F_PICLIST ,F_KIND) \t\t\t\t\tvalues (?,'',?)",
                {dateText, kDateNodeKind});
            dateId = static_cast<int>(LastInsertRowId());
        }
        // A date row found in the catalogue but not cached stays uncached; the tree hears of it either way.
        AddToCaches([&](CCommitFollowUps& additions) {
            if (created)
                additions.AddDateNode(dateId, dateText);
            additions.TellDateTree(dateText);
        });
        return dateId;
    } catch (const CSQLite3Exception&) {
        RethrowInsideTransaction();
        return -1;
    }
}

int CPictureCatalog::GetOrCreateTagNode(const CString& tagText)
{
    try {
        CString name = tagText;
        // Outer spaces do not make a new tag: " sea " and "sea" share one row.
        name.Trim(u' ');
        if (CSQLite3Cursor row = QueryText(u"Select F_ID from FOLDER_INFO where F_KIND = 4 and F_NAME = ?", {name});
            !row.AtEnd() && row.FieldInt(0) >= 1)
            return row.FieldInt(0);
        Execute(u"insert into FOLDER_INFO (F_NAME,F_PICLIST ,F_KIND) \t\t\tvalues (?,'',?)", {name, kTagNodeKind});
        const int tagId = static_cast<int>(LastInsertRowId());
        std::vector<CString> words;
        SplitKeywords(tagText, words);
        // The id and words are copied into the callback, which may run after this function has
        // returned. After a rollback the words never reach the cache.
        AfterCommit([tagId, words] { CCacheEditor().AddTagWords(tagId, words); });
        return tagId;
    } catch (const CSQLite3Exception&) {
        RethrowInsideTransaction();
        return -1;
    }
}

void CPictureCatalog::LoadFolderNodes()
{
    try {
        // The ids are collected first, so that the cursor is closed before RemoveFolders deletes
        // rows from the table it reads.
        std::vector<int> vanished;
        const CMountedVolumes volumes;
        for (CSQLite3Cursor rows = QueryText(u"Select F_NAME,F_ID from FOLDER_INFO where F_KIND = 0 ORDER BY F_ID");
             !rows.AtEnd(); rows.Step())
            if (volumes.HasVanished(rows.FieldString(0)))
                vanished.push_back(rows.FieldInt(1));
        // The caches are touched only after a successful removal, so they keep matching the stored
        // rows.
        if (vanished.empty() || RemoveFolders(vanished) != 1)
            return;
        CCacheEditor editor;
        for (int folderId : vanished)
            editor.RemoveFolderWithPictures(folderId);
    } catch (const CSQLite3Exception&) {
        // Nothing is reported: the folders stay until the next start-up.
    }
}
