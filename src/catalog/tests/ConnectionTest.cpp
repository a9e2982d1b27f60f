/*
 * Checks how catalogue connections open, share and close the database and the blob files. The
 * tests work on the fixture's global main catalogue, which opens the blob files, and put further
 * CPictureCatalog objects beside it that use only the database. Several destroy the main catalogue
 * and create it anew, because a changed data folder or a blocked blob file takes effect only when
 * the files are opened again. For a new data folder the order is fixed: set the environment
 * variable, recompute the program folder, then construct the catalogue.
 */
#include "CatalogFixture.h"

#include "FileSystem.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

class ConnectionTest : public CatalogFixture {};

// One flag for each blob file object in the order of BlobFileObjects(), so a comparison also shows
// which files are open, not just how many.
std::vector<bool> OpenBlobObjects()
{
    std::vector<bool> open;
    for (CBlobFileObject* object : BlobFileObjects())
        open.push_back(object->IsOpen());
    return open;
}

TEST_F(ConnectionTest, AWorkerObjectIsNotBlobOwnerAndLeavesTheBlobFilesOpen)
{
    const std::string bytes = "thumbnail";
    const int offset = Catalog().WriteThumbnailBlob(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_GE(offset, 0);
    std::thread worker([] {
        CPictureCatalog catalog;
        EXPECT_TRUE(catalog.IsOpen());
        EXPECT_FALSE(catalog.IsBlobOwner());
        EXPECT_EQ(2, catalog.GetSchemaVersion());
    });
    // The join comes first because the worker's catalogue is destroyed as its thread ends; only
    // then can the checks below show that this closed nothing.
    worker.join();
    EXPECT_TRUE(Catalog().IsBlobOwner());
    EXPECT_EQ(std::vector<bool>(6, true), OpenBlobObjects());
    const std::vector<BYTE> read = Catalog().ReadThumbnailBlob(offset, static_cast<int>(bytes.size()));
    EXPECT_EQ(bytes, std::string(read.begin(), read.end()));
}

TEST_F(ConnectionTest, DestroyingTheMainCatalogueClosesTheBlobFilesItOpened)
{
    DestroyMainCatalog();
    EXPECT_EQ(std::vector<bool>(6, false), OpenBlobObjects());

    // The face file cannot be created: the thumbnail pair opens, the rest stays closed.
    ASSERT_TRUE(DeleteFile(BlobFilePath(BlobKind::Face)));
    // A folder under the file's name makes the open fail. CreateSchemaAndOpenBlobs() then returns
    // -1, and the pair opened before the failure stays open until the main catalogue is destroyed.
    ASSERT_TRUE(CreateFolder(BlobFilePath(BlobKind::Face)));
    CreateMainCatalog();
    EXPECT_EQ(-1, Catalog().CreateSchemaAndOpenBlobs());
    EXPECT_EQ((std::vector<bool>{true, true, false, false, false, false}), OpenBlobObjects());
    DestroyMainCatalog();
    EXPECT_EQ(std::vector<bool>(6, false), OpenBlobObjects());
    CreateMainCatalog();
}

TEST_F(ConnectionTest, ReadersGoOnWhileAnotherConnectionWritesAndTheJournalGoesHomeAtTheEnd)
{
    EXPECT_EQ("wal", Text("PRAGMA journal_mode"));
    EXPECT_EQ("1", Text("PRAGMA synchronous")) << "NORMAL: commits wait for no disk sync";
    ASSERT_GT(Catalog().ImportPictureFiles(ScannedPicture(u"/p/a.jpg"), FALSE, FALSE), 0);
    {
        // In WAL mode a reader is not blocked by a writer. TimedOut() being false shows that the
        // count came back while the lock was still held.
        CCatalogLockHolder writer;
        CPictureCatalog reader;
        EXPECT_EQ(1, reader.TableInt(u"select count(*) from PICTURE_INFO"));
        EXPECT_FALSE(writer.TimedOut());
    }
    // SQLite writes the journal back when the last connection closes, so the size is taken after
    // this. The bound of 0 admits a missing file as well as an empty one.
    DestroyMainCatalog();
    const std::int64_t journal = GetFileSize(ProgramFile(u"MltTb.db-wal"));
    EXPECT_LE(journal, 0) << "everything was written back into the catalogue file";
    CreateMainCatalog();
}

TEST_F(ConnectionTest, AProgramFolderOutsideAsciiOpens)
{
    DestroyMainCatalog();
    const CString folder = PathJoin(Folder(), u"图片 ü");
    ::setenv("MIRELTO_DATA_DIR", WideToUtf8(folder).c_str(), 1);
    RecomputeProgramFolder();
    CreateMainCatalog();
    ASSERT_TRUE(Catalog().IsOpen());
    EXPECT_EQ(1, Catalog().CreateSchemaAndOpenBlobs());
    EXPECT_TRUE(IsRegularFile(PathJoin(folder, u"MltTb.db")));
    EXPECT_TRUE(IsRegularFile(PathJoin(folder, u"MltCharThumbs.db")));
}

TEST_F(ConnectionTest, AnObjectWhoseDatabaseCannotBeOpenedFailsItsMethods)
{
    ::setenv("MIRELTO_DATA_DIR", WideToUtf8(PathJoin(Folder(), u"missing/deeper")).c_str(), 1);
    RecomputeProgramFolder();
    // That the removal succeeds shows the folder existed after the recompute. Without it SQLite
    // cannot create the database file, since it makes no parent folders.
    ASSERT_TRUE(RemoveFolder(PathJoin(Folder(), u"missing/deeper")));
    CPictureCatalog catalog;
    EXPECT_FALSE(catalog.IsOpen());
    // 0 stands for a database that is not open, unlike the -1 for a blob file that fails to open
    // and the 1 for success.
    EXPECT_EQ(0, catalog.CreateSchemaAndOpenBlobs());
    EXPECT_EQ(-1, catalog.GetOrCreateDateNode(u"2007-01-01"));
    EXPECT_EQ(-1, catalog.ImportPictureFiles(ScannedPicture(u"/x/a.jpg"), FALSE, FALSE));
}

} // namespace
