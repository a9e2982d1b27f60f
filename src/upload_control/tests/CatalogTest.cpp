/*
 * Tests the control's view of the main program's catalogue on a real SQLite file in a temporary
 * folder. The fixture's m_program connection plays the main program, while CUploadCatalog finds
 * the same file through the global g_catalogPath. The fixture sets that path and the destructor
 * clears it, so tests cannot overlap within one process. The last two tests put the two sides on
 * different threads to show that neither loses the other's writes.
 */
#include "CatalogSchema.h"
#include "DateText.h"
#include "FileSystem.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "UploadCatalog.h"
#include "UploadPageCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A catalogue of the main program's schema, in a folder of its own, that the control finds.
class CatalogTest : public testing::Test {
protected:
    CatalogTest()
    {
        // The path must be set before a CUploadCatalog is made, because its constructor takes
        // none.
        g_catalogPath = WideToUtf8(m_folder.File(u"MltTb.db"));
        m_program.Open(g_catalogPath);
        for (const CatalogTable& table : kCatalogTables)
            m_program.CreateTableIfMissing(CreateTableStatement(table), table.name);
        m_program.Execute(u"insert into DB_VERSION (ver) values (2)");
        // Rows 1 and 2 are folders that pictures lie in, row 3 a date and row 4 a tag list;
        // AddPicture refers to the last two by these ids. The doubled quote is SQL's escape, so
        // the second folder is /pics/it's/.
        m_program.Execute(u"insert into FOLDER_INFO (F_ID, F_KIND, F_NAME) values (1, 0, '/pics/'), "
                          u"(2, 0, '/pics/it''s/'), (3, 2, '2006-05-17'), (4, 4, 'sun;beach')");
    }
    ~CatalogTest() override { g_catalogPath.clear(); }

    void AddPicture(int id, int folderId, const char* name, const char* mark = "NULL")
    {
        m_program.Execute(u"insert into PICTURE_INFO (PIC_ID, PIC_DIR_ID, PIC_FILENAME, PIC_DATE_ID, PIC_TAG_ID, "
                          u"PIC_PLACE, PIC_DES, PIC_NWIDTH, PIC_NHIGTH, BAK1) values (?, ?, ?, 3, 4, 'Lijiang', "
                          u"'by the lake', 3000, 2000, ?)",
            {id, folderId, name, mark});
    }

    // A picture without a mark reads back as the text "NULL", which the tests compare with.
    std::string Mark(int pictureId)
    {
        return WideToUtf8(m_program.TableText(u"select BAK1 from PICTURE_INFO where PIC_ID = ?", {pictureId}));
    }

    // Declared before m_program, so the connection is destroyed first and no longer holds the file
    // when the folder object goes.
    mlt::test::CTempFolder m_folder;
    CSQLite3Connection m_program;
};

TEST_F(CatalogTest, ARequestCarriesWhatTheCatalogueKnows)
{
    AddPicture(1, 1, "lake.jpg");
    AddPicture(2, 1, "hill.jpg");
    m_program.Execute(u"insert into WEB_PICTURE_INFO (PIC_ID, PIC_MODYTIME, PIC_TAG_UPDATETIME, PIC_WEB_TITLE) "
                      u"values (1, 1150000000, 1160000000, 'Lake at dawn')");
    CUploadCatalog catalog;
    ASSERT_EQ(catalog.SchemaVersion(), 2);

    UploadItem item;
    item.path = u"/pics/lake.jpg";
    item.pictureId = 1;
    item.tags = u"sea, sun";
    UploadRequest request;
    ASSERT_EQ(catalog.ReadPictureInfo(item, request), 0);
    EXPECT_EQ(request.title, u"Lake at dawn");
    // The typed "sea, sun" and the catalogue's "sun;beach" are split at their own separators and
    // joined with blanks; "sun" occurs in both and is kept once.
    EXPECT_EQ(request.tags, u"sea sun beach");
    EXPECT_EQ(request.place, u"Lijiang");
    EXPECT_EQ(request.note, u"by the lake");
    EXPECT_EQ(request.width, 3000);
    EXPECT_EQ(request.height, 2000);
    EXPECT_EQ(request.time, static_cast<int>(DateTextToTime(u"2006-05-17")));
    EXPECT_EQ(request.imageTime, 1150000000);
    EXPECT_EQ(request.textTime, 1160000000);
    EXPECT_EQ(request.pictureId, 1);
    EXPECT_EQ(request.path, u"/pics/lake.jpg");

    // Catalogued but never on the web: no title. Not catalogued: the file's name.
    item.pictureId = 2;
    // A fresh request, so that values left from the first picture cannot satisfy the checks.
    request = UploadRequest();
    ASSERT_EQ(catalog.ReadPictureInfo(item, request), 0);
    EXPECT_EQ(request.title, u"");
    item.pictureId = 0;
    item.path = u"/elsewhere/new.year.party.png";
    item.width = 640;
    request = UploadRequest();
    ASSERT_EQ(catalog.ReadPictureInfo(item, request), 0);
    // Only the last extension is cut off; the other dots belong to the name.
    EXPECT_EQ(request.title, u"new.year.party");
    EXPECT_EQ(request.tags, u"sea sun");
    EXPECT_EQ(request.width, 640);
    EXPECT_EQ(request.time, 0);
}

TEST_F(CatalogTest, TheControlsMarkKeepsTheProgramsMark)
{
    // Pairs of the mark before and after. The control adds 1 and the program's own mark is 2, so
    // "2" becomes "3", while "1" and "3" stay as they are and a missing mark counts as 0.
    const std::pair<const char*, const char*> marks[] = {{"NULL", "1"}, {"0", "1"}, {"1", "1"}, {"2", "3"}, {"3", "3"}};
    int id = 0;
    for (const auto& [before, after] : marks) {
        ++id;
        AddPicture(id, 1, ("p" + std::to_string(id) + ".jpg").c_str(), before);
    }
    CUploadCatalog catalog;
    EXPECT_EQ(catalog.GetUploadMark(1), 0);
    EXPECT_EQ(catalog.GetUploadMark(4), 2);
    id = 0;
    for (const auto& [before, after] : marks) {
        // The call returns 1 even where the mark already included the control's.
        EXPECT_EQ(catalog.SetUploadMark(++id), 1);
        EXPECT_EQ(Mark(id), after) << "from " << before;
    }
}

TEST_F(CatalogTest, ListedPicturesAreFoundByFolderAndName)
{
    AddPicture(1, 1, "lake.jpg", "2");
    AddPicture(2, 2, "quote.jpg");
    std::vector<ThumbItem> items(5);
    items[0].path = u"/pics/lake.jpg";
    items[1].path = u"/pics/it's/quote.jpg";
    // 7 is no real mark, so finding it afterwards shows that the lookup did not write to the item.
    items[1].uploadMark = 7;
    items[2].path = u"/pics/unknown.jpg";
    // A folder path without a file name must match nothing.
    items[3].path = u"/pics/";
    items[4].path = u"/pics/LAKE.JPG";

    // Until a page check is installed the lookup refuses with -1 and leaves the items untouched.
    EXPECT_EQ(LookupPicturesInCatalog(items), -1) << "no visit, no page to trust";
    EXPECT_EQ(items[0].pictureId, 0);

    SetUploadPageCheck([] { return true; });
    EXPECT_EQ(LookupPicturesInCatalog(items), 0);
    // The check is shared by the process, so it is removed at once to keep it from reaching other
    // tests.
    SetUploadPageCheck({});
    EXPECT_EQ(items[0].pictureId, 1);
    EXPECT_EQ(items[0].uploadMark, 2);
    EXPECT_EQ(items[1].pictureId, 2);
    EXPECT_EQ(items[1].uploadMark, 7) << "a NULL mark leaves the item's";
    EXPECT_EQ(items[2].pictureId, 0);
    EXPECT_EQ(items[3].pictureId, 0);
    EXPECT_EQ(items[4].pictureId, 0) << "names compare as the file system does";
}

TEST_F(CatalogTest, WithoutTheProgramsCatalogueNothingIsReadOrWritten)
{
    m_program.Close();
    // The folder "missing" does not exist either, so nothing can be opened at this path.
    g_catalogPath = WideToUtf8(m_folder.File(u"missing/MltTb.db"));
    {
        CUploadCatalog catalog;
        EXPECT_EQ(catalog.SchemaVersion(), -1);
        EXPECT_EQ(catalog.SetUploadMark(1), -1);
        std::vector<ThumbItem> items(1);
        items[0].path = u"/pics/lake.jpg";
        EXPECT_EQ(catalog.LookupPictures(items), -1);
        UploadItem item;
        item.path = u"/pics/lake.jpg";
        item.pictureId = 1;
        UploadRequest request;
        // Reading still succeeds without a catalogue: although the item has a picture id, the
        // title falls back to the file's name.
        EXPECT_EQ(catalog.ReadPictureInfo(item, request), 0);
        EXPECT_EQ(request.title, u"lake");
    }
    EXPECT_FALSE(PathExists(Utf8ToCString(g_catalogPath))) << "a missing catalogue is not created";

    // An older schema is left alone too.
    g_catalogPath = WideToUtf8(m_folder.File(u"MltTb.db"));
    m_program.Open(g_catalogPath);
    AddPicture(1, 1, "lake.jpg");
    // Version 1 is below the 2 that the fixture writes; the mark must be refused with -1 and the
    // row left alone.
    m_program.Execute(u"update DB_VERSION set VER = 1");
    CUploadCatalog catalog;
    EXPECT_EQ(catalog.SetUploadMark(1), -1);
    EXPECT_EQ(Mark(1), "NULL");
}

TEST_F(CatalogTest, AMarkWaitsForTheProgramsTransactionAndKeepsItsWrite)
{
    AddPicture(1, 1, "lake.jpg");
    // From here until the commit the program holds the catalogue with an uncommitted mark of 2.
    m_program.BeginExclusiveTransaction();
    m_program.Execute(u"update PICTURE_INFO set BAK1 = '2' where PIC_ID = 1");
    std::atomic<int> result{0};
    std::thread control([&] {
        CUploadCatalog catalog;
        result = catalog.SetUploadMark(1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // 0 is the starting value; a finished call would have stored 1 or -1, so it shows that the
    // thread has not got through.
    EXPECT_EQ(result, 0) << "the control must wait while the program holds the catalogue";
    m_program.CommitTransaction();
    control.join();
    EXPECT_EQ(result, 1);
    // 3 proves that the control read the mark after the commit; computed from the older NULL it
    // would have been 1 and the program's 2 lost.
    EXPECT_EQ(Mark(1), "3");
}

TEST_F(CatalogTest, TheProgramAndTheControlMarkingAtOnceLoseNothing)
{
    constexpr int kPictures = 60;
    for (int id = 1; id <= kPictures; ++id)
        AddPicture(id, 1, ("p" + std::to_string(id) + ".jpg").c_str());
    std::atomic<int> failures{0};
    std::thread control([&] {
        CUploadCatalog catalog;
        // The control counts down from 60 while the program counts up, so the two work towards
        // each other and meet on the same rows.
        for (int id = kPictures; id >= 1; --id)
            if (catalog.SetUploadMark(id) != 1)
                ++failures;
    });
    std::thread program([&] {
        CSQLite3Connection connection;
        connection.Open(g_catalogPath);
        // Each step marks an odd picture and describes the even one after it: id 1 gets the mark,
        // id 2 the text. kPictures must be even for the pairs to cover every row.
        for (int id = 1; id <= kPictures; id += 2) {
            connection.BeginExclusiveTransaction();
            connection.Execute(u"update PICTURE_INFO set BAK1 = '2' where PIC_ID = ?", {id});
            connection.Execute(u"update PICTURE_INFO set PIC_DES = 'seen' where PIC_ID = ?", {id + 1});
            connection.CommitTransaction();
        }
    });
    control.join();
    program.join();
    EXPECT_EQ(failures, 0);
    for (int id = 1; id <= kPictures; ++id) {
        const std::string mark = Mark(id);
        if (id % 2) {
            // The program's plain update replaces the whole mark: 2 remains if it wrote last, and
            // 3 results if the control did.
            EXPECT_TRUE(mark == "2" || mark == "3") << id << ": " << mark;
        } else {
            // On even rows the two sides write different columns, so both the control's mark and
            // the program's text have to survive.
            EXPECT_EQ(mark, "1") << id;
            EXPECT_EQ(
                WideToUtf8(m_program.TableText(u"select PIC_DES from PICTURE_INFO where PIC_ID = ?", {id})), "seen");
        }
    }
}

} // namespace
