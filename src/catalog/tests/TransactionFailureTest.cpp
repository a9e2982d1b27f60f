#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "CatalogPaths.h"
#include "FailureInjection.h"
#include "FileSystem.h"
#include "StringTable.h"
#include "Unicode.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// What the operations work on: picture 1 with a face of a person and in an album, picture 2 beside it, both in
// folder 1 with real files and cached as an import leaves them.
struct Pictures {
    CString first;
    int album = 0;
    int person = 0;
    int face = 0;
};

// What the user is told when the catalogue cannot be written.
const std::string kNotWritableNotice = "Message(" + WideToUtf8(LoadStringResource(30140)) + ")";

// Operations whose statements fail part-way: each is all or nothing, in the catalogue and in its caches.
class TransactionFailureTest : public CatalogFixture {
protected:
    // Every row of every table the operations write.
    std::vector<std::string> Snapshot()
    {
        std::vector<std::string> rows;
        for (const char* table : {"PICTURE_INFO", "FOLDER_INFO", "PIC_ABL_RELATION", "PIC_PER_RELATION", "TRAIN_INFO",
                 "WEB_PICTURE_INFO", "CALLBACK_INFO"})
            for (const std::string& row : Rows(std::string("select * from ") + table + " order by 1"))
                rows.push_back(table + ("|" + row));
        return rows;
    }
    static std::vector<size_t> CacheSizes()
    {
        CCacheReadLock lock;
        return {g_pictureRecords.size(), g_folderRecords.size(), g_dateIdByName.size(), g_faceRecords.size(),
            g_folderIdToPictureIds.size(), g_albumIdToPictureIds.size(), g_personIdToPictureIds.size(),
            g_tagWordsById.size()};
    }

    Pictures SetUpPictures();
};

Pictures TransactionFailureTest::SetUpPictures()
{
    Pictures pictures;
    pictures.first = PathJoin(Folder(), u"p/a.jpg");
    const CString second = PathJoin(Folder(), u"p/b.jpg");
    WritePicture(pictures.first, 64, 48);
    WritePicture(second, 64, 48);
    ImportPictures(Catalog(), {pictures.first.GetString(), second.GetString()});
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (1, 'album', '1|2|')");
    pictures.album = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().Execute(
        u"insert into PIC_ABL_RELATION (PIC_ID, ABL_ID) values (1, ?), (2, ?)", {pictures.album, pictures.album});
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (3, 'Ann', '1|')");
    pictures.person = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().Execute(
        u"insert into PIC_PER_RELATION (PIC_ID, PER_ID, PIC_FACE_OFFSET, PIC_FACE_LENGTH) values (1, ?, 0, 10)",
        {pictures.person});
    pictures.face = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().Execute(u"insert into TRAIN_INFO (ID) values (?)", {pictures.face});
    g_thumbnailJobQueue.RemoveAll();
    windows.Clear();
    return pictures;
}

TEST_F(TransactionFailureTest, AnImportIntoAFullCatalogueIsWholeOrLeavesNoTrace)
{
    // Long date texts fill pages with date nodes, so that the disk fills up under a new date node as often as
    // under a picture's row.
    const auto queue = [] {
        for (int i = 0; i < 40; ++i) {
            CString path;
            path.Format(u"/new/p%02d.jpg", i);
            CString date;
            date.Format(u"%02d-", i);
            g_scannedPictureQueue.Append(ScannedPicture(path, date + CString(std::u16string(500, u'x'))));
        }
    };
    const std::vector<std::string> before = Snapshot();
    CFailingCatalog catalog;
    catalog.EnableQueuedImport();
    int result = -1;
    for (int room = 0; result < 0; ++room) {
        SCOPED_TRACE(room);
        ASSERT_LT(room, 100);
        queue();
        catalog.HoldToPages(room);
        result = catalog.ImportScannedPictures();
        if (result < 0) {
            EXPECT_EQ(before, Snapshot());
            EXPECT_EQ(CacheSizes(), std::vector<size_t>(CacheSizes().size(), 0));
            EXPECT_EQ(std::vector<std::string>{kNotWritableNotice}, windows.Calls()) << "the user is told once";
            EXPECT_EQ(0, g_thumbnailJobQueue.GetCount());
        }
    }
    EXPECT_EQ(40, Int("select count(*) from PICTURE_INFO"));
    EXPECT_EQ(0,
        Int("select count(*) from PICTURE_INFO where PIC_DATE_ID not in "
            "(select F_ID from FOLDER_INFO where F_KIND = 2)"));
    ExpectCacheInvariants();
}

// How a read inside an operation fails: refused as it is compiled (the transaction lives on), or with an I/O
// error while it runs (SQLite ends the transaction).
enum class ReadFailure { Denied, IoError };

struct FailingReadCase {
    const char* name;
    const char* table;
    const char* column;
    // Runs the operation on the catalogue object whose read fails; its result.
    int (*operation)(const Pictures& pictures, CPictureCatalog& catalog);
    // Readies the catalogue for the operation, if it needs more than the pictures.
    void (*prepare)(const Pictures& pictures) = nullptr;
};

void PrintTo(const FailingReadCase& failing, std::ostream* out)
{
    *out << failing.name;
}

const FailingReadCase kFailingReads[] = {
    {"ImportOfAFile", "FOLDER_INFO", "F_KIND",
        [](const Pictures&, CPictureCatalog& catalog) {
            return catalog.ImportPictureFiles(ScannedPicture(u"/q/new.jpg"), FALSE, FALSE);
        }},
    {"RemovalOfAPictureInAnAlbum", "PIC_ABL_RELATION", "ABL_ID",
        [](const Pictures&, CPictureCatalog& catalog) {
            return catalog.RemovePictures({{1, 1}});
        }},
    {"DeletionOfANamedFace", "PIC_PER_RELATION", "PER_ID",
        [](const Pictures& pictures, CPictureCatalog& catalog) {
            return catalog.DeleteFaces({{pictures.face, 1, pictures.person}});
        }},
    {"RepairOfAFolderList", "FOLDER_INFO", "F_PICLIST",
        [](const Pictures&, CPictureCatalog& catalog) {
            catalog.LoadPictureRecords(u"select PIC_ID, PIC_FILENAME,PIC_DIR_ID,PIC_DATE_ID,PIC_TAG_ID,PIC_PLACE,"
                                       u"PIC_OFFSET,PIC_LENGTH,PIC_DES,PIC_NWIDTH,PIC_NHIGTH,PIC_SEAR_FAC,"
                                       u"PIC_MODY_TIME,BAK1 from PICTURE_INFO where PIC_ID = 2",
                {}, 1, CPictureCatalog::kNoStopCheck);
            return -1;
        },
        [](const Pictures& pictures) {
            // Picture 2 has moved to another folder, on disk and in its row, but its old folder still lists it.
            const CString elsewhere = PathJoin(PathFolder(PathFolder(pictures.first)), u"elsewhere");
            ASSERT_TRUE(CreateFolder(elsewhere));
            ASSERT_TRUE(MoveFile(PathJoin(PathFolder(pictures.first), u"b.jpg"), PathJoin(elsewhere, u"b.jpg")));
            g_mainCatalog->Execute(u"update PICTURE_INFO set PIC_DIR_ID = ? where PIC_ID = 2",
                {g_mainCatalog->RegisterDiskFolder(elsewhere)});
            CPictureCatalog::RemovePictureFromCaches(2);
        }},
};

class FailingReadTest : public TransactionFailureTest,
                        public ::testing::WithParamInterface<std::tuple<FailingReadCase, ReadFailure>> {};

TEST_P(FailingReadTest, TheOperationChangesNothing)
{
    const auto& [failing, failure] = GetParam();
    const Pictures pictures = SetUpPictures();
    if (failing.prepare)
        failing.prepare(pictures);
    // The layer is in place before the connection opens, and goes after it.
    CFailingFileLayer layer;
    CFailingCatalog catalog;
    const std::vector<std::string> before = Snapshot();
    const std::vector<size_t> cached = CacheSizes();
    if (failure == ReadFailure::Denied)
        catalog.DenyReading(failing.table, failing.column);
    else
        catalog.FailWhileReading(failing.table, failing.column, layer);

    EXPECT_EQ(-1, failing.operation(pictures, catalog));
    EXPECT_EQ(before, Snapshot());
    EXPECT_EQ(cached, CacheSizes());
    EXPECT_TRUE(windows.Calls().empty());
    ExpectCacheInvariants();
}

INSTANTIATE_TEST_SUITE_P(Reads, FailingReadTest,
    ::testing::Combine(
        ::testing::ValuesIn(kFailingReads), ::testing::Values(ReadFailure::Denied, ReadFailure::IoError)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == ReadFailure::Denied ? "Denied" : "IoError");
    });

// Writes that need pages of their own: long texts do not fit beside the rows there are. Each fails; the catalogue
// is still read.
void WriteTwice(CPictureCatalog& catalog)
{
    const CString longText(std::u16string(8000, u'x'));
    EXPECT_EQ(-1, catalog.ImportPictureFiles(ScannedPicture(u"/p/" + longText + u".jpg"), FALSE, FALSE));
    EXPECT_EQ(-1, catalog.UpdatePicturesProperties({1}, {u"", u"2007-10-01", longText, u""}));
    EXPECT_EQ(CString(u"/p/a.jpg"), catalog.GetPicturePath(1));
}

TEST_F(TransactionFailureTest, AFullDiskIsToldOnce)
{
    ImportPictures(Catalog(), {u"/p/a.jpg"});
    windows.Clear();
    CFailingCatalog catalog;
    catalog.HoldToPages(0);
    WriteTwice(catalog);
    EXPECT_EQ(std::vector<std::string>{kNotWritableNotice}, windows.Calls());
}

TEST_F(TransactionFailureTest, AReadOnlyCatalogueIsToldOnce)
{
    ImportPictures(Catalog(), {u"/p/a.jpg"});
    windows.Clear();
    // No other connection to the file has been opened yet, whose way of opening it a new one would share.
    const std::string file = WideToUtf8(ProgramFile(u"MltTb.db"));
    ::chmod(file.c_str(), 0444);
    mlt::test::RunWithPermissionsEnforced([] {
        CPictureCatalog catalog;
        WriteTwice(catalog);
    });
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(std::vector<std::string>{kNotWritableNotice}, windows.Calls());
}

// A refresh of a changed picture inside an import undoes itself alone when it fails; when SQLite ended the whole
// transaction under it, the import must not go on without it.
TEST_F(TransactionFailureTest, AnImportWhoseRefreshEndedTheTransactionCataloguesNothing)
{
    const Pictures pictures = SetUpPictures();
    {
        CCacheEditor editor;
        g_pictureInfoCache.at(1)->thumbLength = 10;
    }
    CFailingFileLayer layer;
    CFailingCatalog catalog;
    const std::vector<std::string> before = Snapshot();
    catalog.FailWhileReading("PICTURE_INFO", "PIC_SEAR_FAC", layer);
    g_scannedPictureQueue.Append(ScannedPicture(pictures.first, u"2007-10-01", u"2008-1-2 3:4:5"));
    g_scannedPictureQueue.Append(ScannedPicture(u"/q/new.jpg"));
    catalog.EnableQueuedImport();
    EXPECT_EQ(-1, catalog.ImportScannedPictures());
    EXPECT_EQ(before, Snapshot());
    EXPECT_TRUE(windows.Calls().empty());
    EXPECT_EQ(0, g_thumbnailJobQueue.GetCount());
}

} // namespace
