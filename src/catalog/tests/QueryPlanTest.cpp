// Every statement the catalogue runs finds its rows through an index: the test runs the catalogue's operations on
// a catalogue object that records the statements it prepares, and asks SQLite for the plan of each. A statement
// that scans one of the large tables fails the test unless it reads the whole table by its nature.

#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "FileSystem.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>

namespace {

// Listens to its own connection for as long as it lives, so a statement needs no registration to
// be checked: running it once is enough.
class CRecordingCatalog : public CPictureCatalog {
public:
    // The trace starts after the base class is constructed, so statements run by the base
    // constructor are not recorded. SQLite hands this pointer back to the static callback as its
    // second argument.
    CRecordingCatalog() { sqlite3_trace_v2(Handle(), SQLITE_TRACE_STMT, &CRecordingCatalog::OnStatement, this); }
    // Runs before the members and the base class are destroyed. If the base destructor still ran a
    // statement with the trace on, the callback would insert into a set that no longer exists.
    ~CRecordingCatalog() override { sqlite3_trace_v2(Handle(), 0, nullptr, nullptr); }

    // Holds the SQL with its question marks, not the bound values, so a statement run for ten
    // different ids is kept once.
    std::set<std::string> statements;

private:
    static int OnStatement(unsigned, void* self, void* statement, void*)
    {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        // A text that starts with two dashes is an SQL comment and has no plan to ask for.
        if (sql && std::string_view(sql).substr(0, 2) != "--")
            static_cast<CRecordingCatalog*>(self)->statements.insert(sql);
        return 0;
    }
};

// The tables that grow with the catalogue.
const char* const kLargeTables[] = {"PICTURE_INFO", "FOLDER_INFO", "PIC_ABL_RELATION", "PIC_PER_RELATION",
    "WEB_PICTURE_INFO", "SC_INFO", "CALLBACK_INFO"};

// Statements that read a whole table because they are asked for all of it.
bool ReadsAllByNature(const std::string& sql, const std::string& detail)
{
    // Compares the exact end of the text: with a where clause appended, the join no longer matches
    // and is held to the index rule again. Rewording the statement in the catalogue, even in its
    // letter case, means changing it here too.
    const bool everyPicture = sql.ends_with("on picture_info.pic_id = pic_per_relation.pic_id");
    const bool everyFavourite = sql.find("from SC_INFO") != std::string::npos && sql.find("where") == std::string::npos;
    // The nodes no picture points to: a walk over the covering index of the picture's node column.
    const bool unusedNodes
        = sql.find("not in (Select PIC_") != std::string::npos && detail.find("COVERING INDEX") != std::string::npos;
    // The caller passes the plan detail in capitals but the SQL as it was prepared, which is why
    // one is searched for "COVERING INDEX" and the other for text in mixed case.
    return everyPicture || everyFavourite || unusedNodes;
}

std::string Upper(std::string text)
{
    // toupper is undefined for negative values, which a plain char can have, hence the unsigned
    // char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

class QueryPlanTest : public CatalogFixture {
protected:
    // The catalogue's operations, each at least once, on data that gives every statement something to do.
    void RunEveryOperation(CRecordingCatalog& catalog)
    {
        const CString folder = PathJoin(Folder(), u"photos");
        // Only a.jpg is a real picture, for the thumbnail operations below. The other files are
        // empty and serve as paths to catalogue.
        WritePicture(PathJoin(folder, u"a.jpg"), 64, 48);
        for (const char16_t* name : {u"b.jpg", u"c.jpg", u"gone.jpg"})
            mlt::test::WriteFileBytes(PathJoin(folder, name), "");
        for (const char16_t* name : {u"a.jpg", u"b.jpg", u"gone.jpg"})
            g_scannedPictureQueue.Append(ScannedPicture(PathJoin(folder, name)));
        catalog.EnableQueuedImport();
        catalog.ImportScannedPictures();
        // c.jpg was not queued, so the first call meets a new path and the second one already
        // catalogued. The two cases can run different statements.
        catalog.ImportPictureFiles(ScannedPicture(PathJoin(folder, u"c.jpg")), TRUE, FALSE);
        catalog.ImportPictureFiles(ScannedPicture(PathJoin(folder, u"c.jpg")), TRUE, TRUE);
        catalog.ReplacePictureThumbnail(PathJoin(folder, u"a.jpg"), 0);
        catalog.UpdatePictureThumbnail(PathJoin(folder, u"a.jpg"), u"2009-1-1 1:1:1");
        // Deleted after its import, so the catalogue holds a record whose file is missing.
        DeleteFile(PathJoin(folder, u"gone.jpg"));

        // The id starts as 0 and AddPerson fills it in; the calls below use ann.personId.
        // CreateAlbum does the same for trip.albumId.
        PersonRecord ann{0, u"Ann", {}, 0};
        catalog.AddPerson(ann);
        catalog.UpdatePersonDescription(ann);
        AlbumRecord trip{0, u"Trip", {}, {}, {}, 0};
        catalog.CreateAlbum(trip);
        catalog.UpdateAlbumProperties(trip);
        catalog.InsertIntoNodePicList(trip.albumId, u"1|2|3|", -1, 1, 1);
        // The relations are written directly so that the album and person loads below have rows to
        // find. Statements run from here are recorded too, and must themselves pass the plan
        // check.
        catalog.Execute(u"insert into PIC_ABL_RELATION (PIC_ID, ABL_ID) values (1, ?), (2, ?), (3, ?)",
            {trip.albumId, trip.albumId, trip.albumId});
        catalog.Execute(u"insert into PIC_PER_RELATION (PIC_ID, PER_ID) values (1, ?), (2, 0)", {ann.personId});
        catalog.InsertIntoNodePicList(ann.personId, u"1|", -1, 1, 3);
        catalog.SetPicturesTag({1, 2}, u"sea");
        catalog.UpdatePicturesProperties({2, 3}, {u"beach", u"2008-02-02", u"Rome", u"nice"});
        int same = 0;
        catalog.BuildTagText({1, 2}, &same);
        catalog.SetUploadMark({1, 2});
        catalog.SetDownloadMark({3});

        // What is cached need not be read from the database, so the caches are emptied before each
        // group of loads. Without this, some statements might never run and would go unchecked.
        EmptyCatalogCaches();
        catalog.LoadPersons();
        catalog.LoadAlbums();
        catalog.LoadDateNodes();
        catalog.LoadTagNodes();
        catalog.LoadFolderNodes();
        catalog.LoadAlbumView(trip.albumId);
        EmptyCatalogCaches();
        catalog.LoadFolderView(folder);
        std::map<int, int> dates;
        // The edit above gave two pictures a date in 2008, so the view has something to load. The
        // map it fills is the input of LoadDateOrTagPictureIds below.
        catalog.LoadDateView(u"2008", dates);
        catalog.LoadPersonView(ann.personId);
        const int tag = catalog.TableInt(u"select max(F_ID) from FOLDER_INFO where F_KIND = 4");
        catalog.LoadTagView(tag);
        catalog.GetTagText(tag);
        catalog.LoadPicturesWithFaces({1, 2});
        SearchRequest request;
        request.pictureTypeText = u"*.jpg";
        // The three calls differ in which id lists are empty and in one flag, as a search
        // statement can be put together differently for each case.
        catalog.LoadSearchResults({1, 2}, request, {1}, FALSE, FALSE);
        catalog.LoadSearchResults({}, request, {1}, TRUE, FALSE);
        catalog.LoadSearchResults({}, request, {}, TRUE, FALSE);
        catalog.SearchByKeywords(u"trip;note");
        SearchRequest byWords;
        byWords.allFolders = 1;
        byWords.wordsFilter = 1;
        byWords.words = u"trip;note";
        catalog.SearchByCriteria(byWords);

        // Taken while the folder has its first path. The id stays valid through the rename below,
        // when the old path no longer finds the folder.
        const int folderId = catalog.GetFolderIdByPath(folder);
        // Every code goes through all five loads, so a code that builds a statement of its own has
        // that statement's plan checked.
        for (int code = 1; code <= 8; ++code) {
            catalog.LoadNodePictureIds(folderId, code, 0);
            catalog.LoadNodePictureIds(ann.personId, code, 3);
            catalog.LoadDateOrTagPictureIds(dates, code, 2);
            catalog.LoadDateOrTagPictureIds({{tag, 0}}, code, 5);
            catalog.LoadListedPictureIds({1, 2, 3}, code);
        }

        EmptyCatalogCaches();
        std::vector<int> ids;
        catalog.GetFolderIdsUnderPath(Folder(), ids);
        catalog.GetFolderPictureIds(folder, ids);
        catalog.GetPictureIdByPath(PathJoin(folder, u"b.jpg"));
        catalog.GetFolderPathById(folderId);
        catalog.GetFolderPath(folderId);
        catalog.GetPicturePath(1);
        catalog.CountPersonPictures(ann.personId);
        catalog.AddScRecord(folder);
        // The first favourite is a catalogued folder, the second a path outside it. The second
        // one's id is kept for the update and the deletion.
        const int favourite = catalog.AddScRecord(PathJoin(Folder(), u"elsewhere"));
        catalog.UpdateScRecord({favourite, 0, u"x", u"2008-01-01", u"y"});
        catalog.LoadScRecords();
        catalog.DeleteScRecord(favourite);
        // The caches were emptied above, and RenamePerson changes nothing for a person who is not
        // cached, so both kinds are loaded again before the renames.
        catalog.LoadAlbums();
        catalog.LoadPersons();
        catalog.RenamePerson(u"Ann", u"Anna");
        catalog.RenameAlbum(u"Trip", u"Journey");
        catalog.UpdateAlbum(u"Journey", {trip.albumId, u"Trip", u"2008-01-01", {}, u"d", 0});
        catalog.UpdatePerson(u"Anna", {ann.personId, u"Ann", u"d", 0});
        catalog.UpdatePictureFileName(PathJoin(folder, u"c.jpg"), PathJoin(folder, u"c2.jpg"));
        catalog.RenameFolderPath(folder, PathJoin(Folder(), u"pictures"));
        catalog.RemovePicturesFromAlbum({3}, trip.albumId);
        catalog.DeleteFaces({{catalog.TableInt(u"select min(ID) from PIC_PER_RELATION"), 1, ann.personId}});
        // Paths under /nowhere do not exist, so the purge sees these items as missing and goes on
        // to its deletions.
        catalog.PurgeMissingItems({{2, true, u"/nowhere/b.jpg"}, {folderId, false, u"/nowhere/"}});
        catalog.RemovePictures({{3, folderId}});
        // A record that goes into a range the removals freed.
        catalog.WriteThumbnailBlob("x", 1);
        // Gives picture 1 the web id that the next call looks for.
        catalog.Execute(u"update WEB_PICTURE_INFO set PIC_GID = 4002 where PIC_ID = 1");
        catalog.FindPictureByWebId(4002);
        // Whole albums, persons and folders are deleted last, as the operations above need their
        // rows.
        catalog.DeleteAlbum({0, u"Journey", {}, {}, {}, 0});
        catalog.DeletePerson({ann.personId, u"Anna", {}, 0});
        catalog.RemoveFolderByPath({0, PathJoin(Folder(), u"pictures"), {}, {}, {}});
        catalog.RemoveFolders({folderId});
    }
};

TEST_F(QueryPlanTest, EveryStatementFindsItsRowsThroughAnIndex)
{
    // Declared outside the block because the recording catalogue is closed before any plan is
    // asked for, and its own set ends with it.
    std::set<std::string> statements;
    {
        CRecordingCatalog catalog;
        RunEveryOperation(catalog);
        statements = catalog.statements;
    }
    // Without this, a trace that recorded nothing would leave the loop below empty and the test
    // would pass.
    EXPECT_GT(statements.size(), 100u) << "the operations ran";
    int explained = 0;
    for (const std::string& sql : statements) {
        // Sixteen characters are enough to hold the verb, and capitals are needed because the
        // statements are written in mixed case. Whatever starts with another verb, such as a begin
        // or a commit, is skipped.
        const std::string upper = Upper(sql.substr(0, 16));
        if (upper.rfind("SELECT", 0) != 0 && upper.rfind("UPDATE", 0) != 0 && upper.rfind("DELETE", 0) != 0
            && upper.rfind("INSERT", 0) != 0)
            continue;
        ++explained;
        // Asking for the plan does not run the statement, so deletions are harmless here and the
        // question marks can stay unbound.
        for (const std::string& step : Rows("EXPLAIN QUERY PLAN " + sql)) {
            // The detail is the last column of the row: "2|0|0|SCAN SC_INFO" gives "SCAN SC_INFO".
            // A row without a bar would be taken whole, as npos + 1 is 0.
            const std::string detail = step.substr(step.rfind('|') + 1);
            const std::string scanned = Upper(detail);
            // Matches the start of the step, so a SEARCH passes while a scan of a covering index
            // is still caught, unless ReadsAllByNature excuses it.
            for (const char* table : kLargeTables)
                if (scanned.rfind(std::string("SCAN ") + table, 0) == 0 && !ReadsAllByNature(sql, scanned))
                    ADD_FAILURE() << detail << "\n  in: " << sql;
        }
    }
    // Guards the verb filter as the first count guards the trace: if it skipped nearly everything,
    // no plan would have been checked.
    EXPECT_GT(explained, 80);
}

} // namespace
