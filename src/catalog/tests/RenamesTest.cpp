/*
 * Renames persons, albums, folders and picture files and checks that the names in the rows, the
 * caches and on the disk never part. A batch of file renames moves a file and then writes its
 * record; if the record is refused the file moves back. File movers made for the tests fail or
 * stop at a chosen move, and a journal in the catalogue's folder lets the next start record what
 * was left open. Restart plays that next start. Most checks therefore look at the file, the record
 * and the way back from path to id.
 */
#include "BatchRename.h"
#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "DateText.h"
#include "FailureInjection.h"
#include "FileSystem.h"
#include "FolderMonitorSwitch.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

// Counts up on suspend and down on resume, so 0 after a batch means that each suspend had its
// resume, whichever way the batch ended.
class CRecordingMonitor : public IFolderMonitorSwitch {
public:
    void Suspend(const std::shared_ptr<const COwnChangePaths>&) override { ++suspended; }
    void Resume(const std::shared_ptr<const COwnChangePaths>&) override { --suspended; }
    int suspended = 0;
};

class RenamesTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        SetFolderMonitorSwitch(&monitor);
    }
    void TearDown() override
    {
        // The switch points to a member of this fixture, so it is taken back before the fixture
        // goes, or the pointer would outlive its object.
        SetFolderMonitorSwitch(nullptr);
        CatalogFixture::TearDown();
    }
    CString InFolder(const CString& name) const { return PathJoin(Folder(), name); }
    int Picture(const CString& name)
    {
        // Only b.jpg has content, so a test can tell by the bytes whether a file under another
        // name is really b.
        mlt::test::WriteFileBytes(InFolder(name), name == u"b.jpg" ? "bee" : "");
        return Catalog().ImportPictureFiles(ScannedPicture(InFolder(name)), FALSE, FALSE);
    }

    // Reads the paths from the catalogue, so it has to be called before the batch runs: afterwards
    // it would give the new ones.
    std::vector<CString> OldPaths(const std::vector<BatchRenameEntry>& batch)
    {
        std::vector<CString> paths;
        for (const BatchRenameEntry& entry : batch)
            paths.push_back(Catalog().GetPicturePath(entry.pictureId));
        return paths;
    }
    // Each picture of the batch has its file and its record under one name: the new one exactly when it is
    // reported renamed.
    void ExpectFilesAndRecordsAgree(const std::vector<BatchRenameEntry>& batch, const std::vector<CString>& oldPaths,
        const std::vector<int>& renamed)
    {
        for (size_t index = 0; index < batch.size(); ++index) {
            const BatchRenameEntry& entry = batch[index];
            const bool reported = std::find(renamed.begin(), renamed.end(), entry.pictureId) != renamed.end();
            const CString& path = reported ? entry.newPath : oldPaths[index];
            SCOPED_TRACE(WideToUtf8(path));
            EXPECT_TRUE(PathExists(path));
            // Of the two names just one may exist. This holds only for batches in which no new
            // name is the old name of another entry, so the renumbering test makes its own checks.
            EXPECT_FALSE(PathExists(reported ? oldPaths[index] : entry.newPath));
            EXPECT_EQ(path, Catalog().GetPicturePath(entry.pictureId));
            // Path to id and id to path are separate lookups, and a rename has to update both.
            EXPECT_EQ(entry.pictureId, Catalog().GetPictureIdByPath(path));
        }
        ExpectCacheInvariants();
    }
    // As the program starts again: the catalogue opened anew, with empty caches.
    static void Restart()
    {
        // Closing the catalogue also drops the temporary triggers of its connection, so a record
        // refused before the restart can be written afterwards. The caches are emptied before the
        // new catalogue opens, so nothing remembered hides what the rows say.
        DestroyMainCatalog();
        EmptyCatalogCaches();
        CreateMainCatalog();
        // A leftover rename journal is worked off by the time this returns: the tests find it gone
        // right after. The assertion ends only this function when it fails, not the test that
        // called it.
        ASSERT_EQ(1, g_mainCatalog->CreateSchemaAndOpenBlobs());
    }

    CRecordingMonitor monitor;
};

TEST_F(RenamesTest, PersonsAndAlbumsTakeNamesNobodyHas)
{
    PersonRecord ann{0, u"Ann", {}, 0};
    PersonRecord bob{0, u"Bob", {}, 0};
    ASSERT_EQ(1, Catalog().AddPerson(ann));
    ASSERT_EQ(1, Catalog().AddPerson(bob));
    // 1 reports a taken name. "Bob  " counts as Bob, since names are compared after trimming, and
    // the next call trims the old name and the new one in the same way.
    EXPECT_EQ(1, Catalog().RenamePerson(u"Ann", u"Bob  ")) << "another person has the name";
    EXPECT_EQ(0, Catalog().RenamePerson(u"Ann ", u" Anna "));
    EXPECT_EQ((std::vector<std::string>{"Anna", "Bob"}),
        Rows("select F_NAME from FOLDER_INFO where F_KIND = 3 order by F_ID"));
    EXPECT_EQ(0, Catalog().RenamePerson(u"Nobody", u"Cid")) << "a person not cached: no row changes";
    EXPECT_EQ(0, Int("select count(*) from FOLDER_INFO where F_NAME = 'Cid'"));
    {
        CCacheReadLock lock;
        // Three caches carry the name: the id by name, the name by id, and the person's record. A
        // rename has to change all of them and drop the old key.
        EXPECT_EQ(ann.personId, g_personIdByName.at(u"Anna"));
        EXPECT_FALSE(g_personIdByName.contains(u"Ann"));
        EXPECT_EQ(CString(u"Anna"), g_personNameById.at(ann.personId));
        EXPECT_EQ(CString(u"Anna"), g_personInfoCache.at(ann.personId)->name);
    }

    // Inserted straight into the table, so the cache knows nothing of this album.
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME) values (1, 'Old trip')");
    EXPECT_EQ(0, Catalog().RenameAlbum(u"Old trip", u"Trip")) << "an album that is not cached is renamed by name";
    EXPECT_EQ("Trip", Text("select F_NAME from FOLDER_INFO where F_KIND = 1"));
    AlbumRecord cached{0, u"Beach", {}, {}, {}, 0};
    ASSERT_EQ(1, Catalog().CreateAlbum(cached));
    // Here the album to be renamed is not cached but the one that has the name is. It is refused
    // all the same.
    EXPECT_EQ(1, Catalog().RenameAlbum(u"Trip", u"Beach"));
    EXPECT_EQ(0, Catalog().RenameAlbum(u"Beach", u"Sea"));
    CCacheReadLock lock;
    EXPECT_EQ(cached.albumId, g_albumIdByName.at(u"Sea"));
    EXPECT_EQ(CString(u"Sea"), g_albumInfoCache.at(cached.albumId)->name);
}

TEST_F(RenamesTest, AnEditOfNameAndPropertiesIsOneTransaction)
{
    AlbumRecord trip{0, u"Trip", u"2008-01-02", {}, u"old", 0};
    AlbumRecord beach{0, u"Beach", {}, {}, {}, 0};
    PersonRecord ann{0, u"Ann", u"old", 0};
    PersonRecord bob{0, u"Bob", {}, 0};
    ASSERT_EQ(1, Catalog().CreateAlbum(trip));
    ASSERT_EQ(1, Catalog().CreateAlbum(beach));
    ASSERT_EQ(1, Catalog().AddPerson(ann));
    ASSERT_EQ(1, Catalog().AddPerson(bob));
    // Each edit keeps the id and the new date and varies only the name and the description, so a
    // difference in a row can be traced to one of the two.
    const auto album = [&](const char16_t* name, const char16_t* description) {
        return AlbumRecord{trip.albumId, name, u"2009-03-04", u"place", description, 0};
    };
    const auto person = [&](const char16_t* name, const char16_t* description) {
        return PersonRecord{ann.personId, name, description, 0};
    };

    // A name another album or person has keeps the old name; the rest is stored all the same.
    EXPECT_EQ(1, Catalog().UpdateAlbum(u"Trip", album(u"Beach", u"taken")));
    // The call returned 1 for the taken name, yet the new date and description are stored next to
    // the old name.
    EXPECT_EQ("Trip|2009-03-04|taken",
        Text("select F_NAME||'|'||F_CREATE_TIME||'|'||F_DES from FOLDER_INFO "
             "where F_ID = ?",
            {trip.albumId}));
    EXPECT_EQ(1, Catalog().UpdatePerson(u"Ann", person(u"Bob", u"taken")));
    EXPECT_EQ("Ann|taken", Text("select F_NAME||'|'||F_DES from FOLDER_INFO where F_ID = ?", {ann.personId}));

    EXPECT_EQ(0, Catalog().UpdateAlbum(u"Trip", album(u"Trip 2008", u"new")));
    EXPECT_EQ(0, Catalog().UpdatePerson(u"Ann", person(u"Anna", u"new")));
    {
        CCacheReadLock lock;
        EXPECT_EQ(trip.albumId, g_albumIdByName.at(u"Trip 2008"));
        EXPECT_EQ(CString(u"new"), g_albumInfoCache.at(trip.albumId)->description);
        EXPECT_EQ(CString(u"2009-03-04"), g_albumInfoCache.at(trip.albumId)->createTime);
        EXPECT_EQ(ann.personId, g_personIdByName.at(u"Anna"));
        EXPECT_EQ(CString(u"new"), g_personInfoCache.at(ann.personId)->description);
    }

    // A write the disk refuses after the rename took place undoes the rename too, in the rows and the caches.
    const std::vector<std::string> before = Rows("select F_NAME||'|'||F_DES from FOLDER_INFO order by F_ID");
    // Fires only for updates that set F_DES, so the name can be written first and the description
    // then fails. That makes the undoing of a finished step visible.
    Catalog().Execute(u"create temp trigger full_disk before update of F_DES on FOLDER_INFO "
                      u"begin select raise(abort, 'disk full'); end");
    // -1 tells a failed write from 1, the taken name, after which the other properties are kept.
    // Here nothing is.
    EXPECT_EQ(-1, Catalog().UpdateAlbum(u"Trip 2008", album(u"Journey", u"lost")));
    EXPECT_EQ(-1, Catalog().UpdatePerson(u"Anna", person(u"Annie", u"lost")));
    EXPECT_EQ(before, Rows("select F_NAME||'|'||F_DES from FOLDER_INFO order by F_ID"));
    CCacheReadLock lock;
    EXPECT_FALSE(g_albumIdByName.contains(u"Journey"));
    EXPECT_EQ(CString(u"Trip 2008"), g_albumInfoCache.at(trip.albumId)->name);
    EXPECT_EQ(CString(u"new"), g_albumInfoCache.at(trip.albumId)->description);
    EXPECT_EQ(CString(u"Anna"), g_personInfoCache.at(ann.personId)->name);
}

TEST_F(RenamesTest, ABatchRenamesWhatItCanAndTellsOfTheRest)
{
    const int a = Picture(u"a.jpg");
    const int b = Picture(u"b.jpg");
    const int gone = Picture(u"gone.jpg");
    const int taken = Picture(u"c.jpg");
    // Deleted after the import, so the record stays and only the file is missing.
    DeleteFile(InFolder(u"gone.jpg"));
    // Makes the folder other exist, so the move into it is refused for leaving the picture's
    // folder and not for want of a target.
    mlt::test::WriteFileBytes(InFolder(u"other/x.jpg"), "");
    windows.Clear();

    std::vector<int> renamed;
    // The order of the entries matters: c.jpg is to become b.jpg while b still has that name. With
    // b's own entry first the name would be free and the refusal would not occur.
    EXPECT_EQ(1,
        Catalog().RenamePictureFile({{gone, InFolder(u"g2.jpg")}, {taken, InFolder(u"b.jpg")},
                                        {a, InFolder(u"other/a.jpg")}, {b, InFolder(u"it's new.jpg")}},
            &renamed));
    EXPECT_EQ(std::vector<int>{b}, renamed) << "only the picture whose file and record took the new name";
    EXPECT_EQ(0, monitor.suspended) << "the monitor is resumed";
    const auto calls = windows.Calls();
    // Four entries give two calls each, a Step and then its outcome, so the outcomes are at 1, 3,
    // 5 and 7: three messages and the one refresh.
    ASSERT_EQ(8u, calls.size());
    EXPECT_EQ("Message(硬盘文件" + WideToUtf8(InFolder(u"gone.jpg")) + "已经不存在)", calls[1]);
    EXPECT_EQ("Message(新文件名存在!)", calls[3]);
    EXPECT_EQ("Message(文件名无效：文件名不能为空，不能是“.”或“..”，不能包含“/”，也不能超过255个字节。)", calls[5])
        << "a rename never moves a picture to another folder";
    EXPECT_EQ("RefreshPath(" + std::to_string(b) + ")", calls[7]) << "once the record is committed";
    EXPECT_EQ(4, static_cast<int>(std::count(calls.begin(), calls.end(), "Step()")));

    // The bytes moved along with the name, and the apostrophe is kept on disk and in the record.
    EXPECT_EQ("bee", mlt::test::ReadFileBytes(InFolder(u"it's new.jpg")));
    EXPECT_TRUE(PathExists(InFolder(u"c.jpg"))) << "the source of a refused rename stays";
    EXPECT_TRUE(PathExists(InFolder(u"a.jpg")));
    EXPECT_EQ("it's new.jpg", Text("select PIC_FILENAME from PICTURE_INFO where PIC_ID = ?", {b}));
    EXPECT_EQ("c.jpg", Text("select PIC_FILENAME from PICTURE_INFO where PIC_ID = ?", {taken}));
    // The rename also stamps the picture's row for the web service with today's date.
    EXPECT_EQ(std::to_string(DateTextToTime(CPictureCatalog::GetTodayText())),
        Text("select PIC_TAG_UPDATETIME from WEB_PICTURE_INFO where PIC_ID = ?", {b}));
    EXPECT_EQ(b, Catalog().GetPictureIdByPath(InFolder(u"it's new.jpg")));
    ExpectCacheInvariants();
}

// A batch's records are committed for good, wherever the catalogue lies: the pictures are under their new names on
// their own disk by then, as a power cut right after the batch would leave them. Back under their old names they
// would be taken by the next scan for new pictures, and their records would name nothing.
TEST_F(RenamesTest, RenamedPicturesAreUnderTheirNewNamesOnTheirDiskOnceRecorded)
{
    const CString folder = InFolder(u"disk");
    ASSERT_TRUE(CreateFolder(folder));
    // Mounted before the pictures are written. Files created in the folder earlier would lie on
    // the disk below and be hidden by the mount.
    mlt::test::CTestMount disk(folder);
    if (!disk.OnDiskImage(8 << 20))
        GTEST_SKIP() << "disk images cannot be made or mounted here";
    const int a = Picture(u"disk/a.jpg");
    const int b = Picture(u"disk/b.jpg");
    ::sync();

    std::vector<int> renamed;
    // The old names were synced to the disk before this, so the new ones can appear in the view
    // only if the batch itself brought them there.
    Catalog().RenamePictureFile({{a, InFolder(u"disk/a2.jpg")}, {b, InFolder(u"disk/b2.jpg")}}, &renamed);
    // Taken right after the batch, with no sync in between that could do the batch's work for it.
    mlt::test::CPowerCutView afterPowerCut;
    ASSERT_TRUE(afterPowerCut.Of(disk));

    ASSERT_EQ((std::vector<int>{a, b}), renamed);
    EXPECT_EQ(FileNamesIn(afterPowerCut.Folder()), (std::set<std::string>{"a2.jpg", "b2.jpg"}));
}

TEST_F(RenamesTest, ACancelledBatchStopsBeforeTheNextEntry)
{
    const int a = Picture(u"a.jpg");
    const int b = Picture(u"b.jpg");
    // The wish to cancel shows after the first step, so a's rename is completed and b's is not
    // begun.
    windows.cancelAfterSteps = 1;
    EXPECT_EQ(1, Catalog().RenamePictureFile({{a, InFolder(u"a2.jpg")}, {b, InFolder(u"b2.jpg")}}));
    EXPECT_TRUE(PathExists(InFolder(u"a2.jpg")));
    EXPECT_TRUE(PathExists(InFolder(u"b.jpg")));
    // A batch that was stopped early still has to resume the monitor.
    EXPECT_EQ(0, monitor.suspended);
}

TEST_F(RenamesTest, ARecordTheCatalogueRefusesLeavesThatPictureAloneWithItsOldName)
{
    const std::vector<int> pictures = {Picture(u"a.jpg"), Picture(u"b.jpg"), Picture(u"c.jpg")};
    const std::vector<BatchRenameEntry> batch
        = {{pictures[0], InFolder(u"a2.jpg")}, {pictures[1], InFolder(u"b2.jpg")}, {pictures[2], InFolder(u"c2.jpg")}};
    const std::vector<CString> oldPaths = OldPaths(batch);
    // Refuses just the middle record. raise(abort) undoes that one statement and leaves the
    // transaction open, so the records before and after it can still be committed.
    Catalog().Execute(u"create temp trigger refused before update of PIC_FILENAME on PICTURE_INFO "
                      u"when new.PIC_FILENAME = 'b2.jpg' begin select raise(abort, 'refused'); end");
    windows.Clear();
    std::vector<int> renamed;
    Catalog().RenamePictureFile(batch, &renamed);
    // The refusal does not stop the batch: the third picture is renamed after b has been moved
    // back.
    EXPECT_EQ((std::vector<int>{pictures[0], pictures[2]}), renamed);
    ExpectFilesAndRecordsAgree(batch, oldPaths, renamed);
    EXPECT_EQ(1,
        std::ranges::count(
            windows.Calls(), "Message(无法重命名" + WideToUtf8(oldPaths[1]) + "\n原因：图片数据库无法写入)"));
}

TEST_F(RenamesTest, AnErrorThatEndsTheTransactionTakesBackTheRenamesItHeld)
{
    // Enough rows that the first and the last picture lie on pages of their own.
    std::vector<int> pictures;
    for (int index = 0; index < 200; ++index) {
        CString name;
        name.Format(u"p%d.jpg", index);
        pictures.push_back(Picture(name));
    }
    const std::vector<BatchRenameEntry> batch
        = {{pictures.front(), InFolder(u"first.jpg")}, {pictures.back(), InFolder(u"last.jpg")}};
    const std::vector<CString> oldPaths = OldPaths(batch);

    // The second record meets an I/O error of the disk, after which SQLite has ended the transaction.
    class CFailingSecondRecord : public IFileMover {
    public:
        CFailingSecondRecord(CFailingCatalog& catalog, CFailingFileLayer& layer) : m_catalog(catalog), m_layer(layer) {}
        bool Move(const CString& from, const CString& to) override
        {
            // The failure is armed just before the second file moves, so the first picture's
            // record has already been written in the same transaction when the error ends it.
            if (++m_moves == 2)
                m_catalog.FailWhileReading("PICTURE_INFO", "PIC_ID", m_layer);
            return MoveFile(from, to);
        }

    private:
        CFailingCatalog& m_catalog;
        CFailingFileLayer& m_layer;
        int m_moves = 0;
    };
    // Declared before the catalogue, and the catalogue before the mover, so that each outlives
    // what refers to it: locals are destroyed in reverse order.
    CFailingFileLayer layer;
    CFailingCatalog catalog;
    CFailingSecondRecord mover(catalog, layer);
    windows.Clear();
    std::vector<int> renamed;
    CBatchRename(catalog, mover).Run(batch, &renamed);
    // The first rename had succeeded in itself, but its record was lost with the transaction. Its
    // file has to move back too, and it may not be reported.
    EXPECT_TRUE(renamed.empty());
    ExpectFilesAndRecordsAgree(batch, oldPaths, renamed);
    EXPECT_EQ(1,
        std::ranges::count(
            windows.Calls(), "Message(无法重命名" + WideToUtf8(oldPaths[1]) + "\n原因：图片数据库无法写入)"));
    // Nothing is left open once all files are back, so no journal may remain for the next start to
    // act on.
    EXPECT_FALSE(PathExists(PathJoin(Folder(), u"MltRename.journal")));
}

TEST_F(RenamesTest, AFileThatKeepsItsNewNameUnrecordedIsRecordedAtTheNextStart)
{
    // The record is refused, and so is the move back.
    class CNoWayBack : public IFileMover {
    public:
        // The first move is the rename and works. For later ones the left side is false and
        // MoveFile is not called, so the attempt to move back fails without touching the disk.
        bool Move(const CString& from, const CString& to) override { return ++m_moves == 1 && MoveFile(from, to); }

    private:
        int m_moves = 0;
    };
    const int a = Picture(u"a.jpg");
    // Has no condition, so any change of a file name is refused, whatever the new name is.
    Catalog().Execute(u"create temp trigger refused before update of PIC_FILENAME on PICTURE_INFO "
                      u"begin select raise(abort, 'refused'); end");
    CNoWayBack mover;
    std::vector<int> renamed;
    CBatchRename(Catalog(), mover).Run({{a, InFolder(u"a2.jpg")}}, &renamed);
    // The file has its new name, yet the picture is not reported, because its record does not have
    // it.
    EXPECT_TRUE(renamed.empty());
    ASSERT_TRUE(PathExists(InFolder(u"a2.jpg")));

    // The refusal ends with the old connection. The start finds the journal, records the new name
    // and removes the journal.
    Restart();
    EXPECT_EQ(InFolder(u"a2.jpg"), Catalog().GetPicturePath(a));
    EXPECT_FALSE(PathExists(PathJoin(Folder(), u"MltRename.journal")));
}

// The process ends right after the second file got its new name, before the catalogue heard of it.
struct KilledMidRename {};
class CKilledAtSecondRename : public IFileMover {
public:
    // The file is moved before the exception is thrown, so the batch is left with a renamed file
    // and never gets to its record. The exception stands for the end of the process.
    bool Move(const CString& from, const CString& to) override
    {
        const bool moved = MoveFile(from, to);
        if (++m_moves == 2)
            throw KilledMidRename();
        return moved;
    }

private:
    int m_moves = 0;
};

TEST_F(RenamesTest, ARenameCutShortByTheProcessEndingIsRecordedAtTheNextStart)
{
    const int a = Picture(u"a.jpg");
    const int b = Picture(u"b.jpg");
    const int c = Picture(u"c.jpg");
    CKilledAtSecondRename mover;
    EXPECT_THROW(CBatchRename(Catalog(), mover)
                     .Run({{a, InFolder(u"a2.jpg")}, {b, InFolder(u"b2.jpg")}, {c, InFolder(u"c2.jpg")}}),
        KilledMidRename);
    // Confirms the state the test is about: b has moved, and c has not been tried.
    ASSERT_TRUE(PathExists(InFolder(u"b2.jpg")));

    Restart();
    EXPECT_EQ(InFolder(u"a2.jpg"), Catalog().GetPicturePath(a));
    EXPECT_EQ(InFolder(u"b2.jpg"), Catalog().GetPicturePath(b));
    // The file c.jpg was never moved, so although the batch named it, its record keeps the old
    // name.
    EXPECT_EQ(InFolder(u"c.jpg"), Catalog().GetPicturePath(c));
    EXPECT_FALSE(PathExists(PathJoin(Folder(), u"MltRename.journal")));
}

TEST_F(RenamesTest, ARenumberingCutShortIsRecordedFileByFileAtTheNextStart)
{
    // Each new name is the old name of the next picture to be renamed: c.jpg is free for b only once c has moved
    // on to d.jpg, so after the process ends the old name c.jpg holds a picture again, another one.
    const int a = Picture(u"a.jpg");
    const int b = Picture(u"b.jpg");
    const int c = Picture(u"c.jpg");
    CKilledAtSecondRename mover;
    // Run in this order, c goes to d.jpg and b to c.jpg before the stop. The entry for a is never
    // reached.
    EXPECT_THROW(
        CBatchRename(Catalog(), mover).Run({{c, InFolder(u"d.jpg")}, {b, InFolder(u"c.jpg")}, {a, InFolder(u"b.jpg")}}),
        KilledMidRename);
    // "bee" shows that c.jpg now holds the picture b, so the name alone does not tell which
    // picture it is.
    ASSERT_EQ("bee", mlt::test::ReadFileBytes(InFolder(u"c.jpg")));
    ASSERT_TRUE(PathExists(InFolder(u"a.jpg")));

    Restart();
    // Both c.jpg and d.jpg exist at this point. Taking an old name that exists for a rename that
    // never happened would leave c's record on the file of b.
    EXPECT_EQ(InFolder(u"d.jpg"), Catalog().GetPicturePath(c));
    EXPECT_EQ(InFolder(u"c.jpg"), Catalog().GetPicturePath(b)) << "the picture follows its bytes";
    EXPECT_EQ(InFolder(u"a.jpg"), Catalog().GetPicturePath(a)) << "a was never renamed";
    EXPECT_EQ(b, Catalog().GetPictureIdByPath(InFolder(u"c.jpg")));
    EXPECT_FALSE(PathExists(PathJoin(Folder(), u"MltRename.journal")));
    ExpectCacheInvariants();
}

TEST_F(RenamesTest, AFolderRenamedOutsideKeepsItsPicturesFindable)
{
    // These paths need not exist on disk: only records are changed here, for a folder that
    // something else has renamed.
    const int picture = Catalog().ImportPictureFiles(ScannedPicture(u"/old/it's.jpg"), FALSE, FALSE);
    Catalog().ImportPictureFiles(ScannedPicture(u"/old/sub/b.jpg"), FALSE, FALSE);
    EXPECT_EQ(1, Catalog().RenameFolderPath(u"/old", u"/new"));
    // "/old/sub/" begins with the renamed path but keeps its text, so only the folder's own row is
    // changed.
    EXPECT_EQ((std::vector<std::string>{"/new/", "/old/sub/"}),
        Rows("select F_NAME from FOLDER_INFO where F_KIND = 0 order by F_ID"))
        << "folders below keep their texts";
    // The picture is found by its new full path, although only the folder's text changed and the
    // picture's row holds just the file name.
    EXPECT_EQ(picture, Catalog().GetPictureIdByPath(u"/new/it's.jpg"));
    EXPECT_EQ(1, Catalog().RenameFolderPath(u"/nowhere", u"/elsewhere"));
    EXPECT_EQ(0, Catalog().GetFolderIdByPath(u"/elsewhere")) << "a folder not catalogued is not made up";
    EXPECT_EQ(0, Catalog().UpdatePictureFileName(u"/nowhere/x.jpg", u"/nowhere/y.jpg")) << "not catalogued";
    // Returns the picture's id on success, so the 0 above can be told from it.
    EXPECT_EQ(picture, Catalog().UpdatePictureFileName(u"/new/it's.jpg", u"/new/its.jpg"));
    EXPECT_EQ("its.jpg", Text("select PIC_FILENAME from PICTURE_INFO where PIC_ID = ?", {picture}));
    ExpectCacheInvariants();
}

TEST(CatalogText, FileNamesWithoutReservedCharacters)
{
    // Blanks and an apostrophe are allowed. The names in the loop each hold at least one reserved
    // character, and one is enough for a refusal.
    EXPECT_TRUE(CPictureCatalog::IsValidFileName(u"it's a name.jpg"));
    for (const char16_t* name : {u"a?.jpg", u"a/b", u"a\\b", u"c:", u"*", u"\"q\"", u"a>b", u"a<b", u"a|b"})
        EXPECT_FALSE(CPictureCatalog::IsValidFileName(name)) << WideToUtf8(name);
}

} // namespace
