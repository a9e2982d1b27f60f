// Blob file usage and compaction: records move down into one stretch, their rows follow, the free ranges go.

#include "BlobFiles.h"
#include "CatalogFixture.h"
#include "CatalogTransaction.h"
#include "FailureInjection.h"
#include "SQLite3Connection.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// The bytes a test record of that id holds.
std::string RecordBytes(int id, std::int64_t length)
{
    std::string bytes(static_cast<size_t>(length), '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((id * 31 + i * 7) % 251);
    return bytes;
}

class CompactionTest : public CatalogFixture {
protected:
    // A thumbnail record of a new picture row, written at the offset into the thumbnail file.
    void AddThumbnail(int pictureId, std::int64_t offset, std::int64_t length)
    {
        WriteAt(BlobKind::Thumbnail, offset, RecordBytes(pictureId, length));
        Catalog().Execute(u"insert into PICTURE_INFO (PIC_ID, PIC_FILENAME, PIC_OFFSET, PIC_LENGTH) values (?,?,?,?)",
            {pictureId, "p.jpg", offset, length});
    }
    static void WriteAt(BlobKind kind, std::int64_t offset, const std::string& bytes)
    {
        CFile file;
        ASSERT_TRUE(file.Open(BlobFilePath(kind), CFile::modeReadWrite));
        ASSERT_EQ(offset, file.Seek(offset, CFile::begin));
        ASSERT_TRUE(file.Write(bytes.data(), static_cast<std::int64_t>(bytes.size())));
    }
    // Every thumbnail row with its offset, each checked against the bytes of its record.
    std::vector<std::string> CheckedThumbnails()
    {
        std::vector<std::string> rows;
        for (const std::string& row : Rows("select PIC_ID, PIC_OFFSET, PIC_LENGTH from PICTURE_INFO order by PIC_ID")) {
            int id = 0, offset = 0, length = 0;
            std::sscanf(row.c_str(), "%d|%d|%d", &id, &offset, &length);
            const std::vector<BYTE> bytes = Catalog().ReadThumbnailBlob(offset, length);
            EXPECT_EQ(RecordBytes(id, length), std::string(bytes.begin(), bytes.end())) << "record " << id;
            rows.push_back(row);
        }
        return rows;
    }
    static std::int64_t FileLength(BlobKind kind) { return GetFileSize(BlobFilePath(kind)); }
};

TEST_F(CompactionTest, RecordsMoveDownTheirRowsFollowAndTheFreeRangesGo)
{
    AddThumbnail(1, 0, 100);
    AddThumbnail(2, 300, 100);
    AddThumbnail(3, 400, 50);
    Catalog().Execute(u"insert into CALLBACK_INFO (KIND, OFFSET, LENGTH) values (0, 100, 200), (1, 0, 10)");
    // A face with a crop and a feature record, each behind a gap of its file.
    WriteAt(BlobKind::Face, 0, std::string(40, 'x') + RecordBytes(7, 60));
    WriteAt(BlobKind::Feature, 0, std::string(5, 'x') + RecordBytes(8, 20));
    Catalog().Execute(u"insert into PIC_PER_RELATION (ID, PIC_ID, PIC_FACE_OFFSET, PIC_FACE_LENGTH, "
                      u"PIC_CHARA_OFFSET, PIC_CHARA_LENGTH) values (5, 1, 40, 60, 5, 20)");

    EXPECT_EQ(0, Catalog().CompactBlobFiles());
    EXPECT_EQ((std::vector<std::string>{"1|0|100", "2|100|100", "3|200|50"}), CheckedThumbnails());
    EXPECT_EQ(250, FileLength(BlobKind::Thumbnail));
    EXPECT_EQ((std::vector<std::string>{"0|60|0|20"}),
        Rows("select PIC_FACE_OFFSET, PIC_FACE_LENGTH, PIC_CHARA_OFFSET, PIC_CHARA_LENGTH from PIC_PER_RELATION"));
    const std::vector<BYTE> face = Catalog().ReadFaceBlob(0, 60);
    EXPECT_EQ(RecordBytes(7, 60), std::string(face.begin(), face.end()));
    const std::vector<BYTE> feature = Catalog().ReadFeatureBlob(0, 20);
    EXPECT_EQ(RecordBytes(8, 20), std::string(feature.begin(), feature.end()));
    EXPECT_EQ(60, FileLength(BlobKind::Face));
    EXPECT_EQ(20, FileLength(BlobKind::Feature));
    EXPECT_EQ(0, Int("select count(*) from CALLBACK_INFO"));
    EXPECT_EQ(5, Catalog().CountStoredBlobs());
}

TEST_F(CompactionTest, ThumbnailsStoredMeanwhileByAnotherThreadKeepTheirBytesAndSoDoTheOthers)
{
    // Records behind gaps that are free ranges: compaction moves records into them, a writer reuses them.
    for (int id = 1; id <= 200; ++id) {
        AddThumbnail(id, id * 1000, 400);
        Catalog().Execute(u"insert into CALLBACK_INFO (KIND, OFFSET, LENGTH) values (0, ?, 600)", {id * 1000 + 400});
    }
    std::atomic<int> stored{0};
    std::atomic<bool> compacted{false};
    // Stores thumbnails as the thumbnail loader does: the record and the row that names it in one commit.
    std::thread writer([&] {
        CPictureCatalog catalog;
        for (int id = 1001; !compacted; ++id) {
            const std::string bytes = RecordBytes(id, 300);
            try {
                CCatalogTransaction transaction(catalog);
                const int offset = catalog.WriteThumbnailBlob(bytes.data(), 300);
                ASSERT_GE(offset, 0);
                catalog.Execute(u"insert into PICTURE_INFO (PIC_ID, PIC_FILENAME, PIC_OFFSET, PIC_LENGTH) values (?, "
                                u"'w.jpg', ?, 300)",
                    {id, offset});
                transaction.Commit();
                ++stored;
            } catch (const CSQLite3Exception& error) {
                ADD_FAILURE() << error.ErrorMessage();
            }
        }
    });
    while (stored < 5)
        std::this_thread::yield();
    EXPECT_EQ(0, CPictureCatalog().CompactBlobFiles());
    compacted = true;
    writer.join();
    EXPECT_EQ(size_t{200} + stored, CheckedThumbnails().size());
}

// Each moved record is synced to the blob file before its row is committed, and a later run may write over the
// old place, or the file's cut may drop it: the rows must reach the disk as surely as the records do.
TEST_F(CompactionTest, APowerLossAfterTheCompactionLeavesEveryRowOnItsRecord)
{
    constexpr std::int64_t kMiB = 1024 * 1024;
    // Two runs, the second written over the first's old place, then the file cut below both old places.
    AddThumbnail(1, 100, 64);
    AddThumbnail(2, kMiB, 2 * kMiB);
    AddThumbnail(3, 3 * kMiB, kMiB);

    std::map<std::string, std::string> durable;
    {
        CFailingFileLayer layer;
        CPictureCatalog compaction;
        ASSERT_EQ(0, compaction.CompactBlobFiles());
        durable = layer.DurableFiles();
    }
    mlt::test::CTempFolder afterPowerLoss;
    const std::string catalogueFile = WideToUtf8(ProgramFile(u"MltTb.db"));
    for (const auto& [path, bytes] : durable) {
        ASSERT_EQ(0u, path.rfind(catalogueFile, 0)) << path;
        mlt::test::WriteFileBytes(
            PathJoin(afterPowerLoss.Path(), Utf8ToCString(path.substr(path.rfind('/') + 1))), bytes);
    }
    const std::string blobs = mlt::test::ReadFileBytes(BlobFilePath(BlobKind::Thumbnail));

    CSQLite3Connection db;
    db.Open(WideToUtf8(PathJoin(afterPowerLoss.Path(), u"MltTb.db")));
    for (CSQLite3Cursor row = db.Query("select PIC_ID, PIC_OFFSET, PIC_LENGTH from PICTURE_INFO"); !row.AtEnd();
         row.Step()) {
        const std::int64_t offset = row.FieldInt64(1);
        const std::int64_t length = row.FieldInt64(2);
        ASSERT_LE(offset + length, static_cast<std::int64_t>(blobs.size())) << "record " << row.FieldInt(0);
        EXPECT_TRUE(RecordBytes(row.FieldInt(0), length) == blobs.substr(static_cast<size_t>(offset), length))
            << "record " << row.FieldInt(0) << " at " << offset;
    }
}

TEST_F(CompactionTest, AFullDiskEndsTheCompactionWithEveryRecordWhereItsRowNamesIt)
{
    DestroyMainCatalog();
    const CString dataFolder = PathJoin(Folder(), u"small");
    ASSERT_TRUE(CreateFolder(dataFolder));
    if (!MountSmallFileSystem(dataFolder, 1024 * 1024))
        GTEST_SKIP() << "mounting is not allowed here";
    const CMountGuard mount(dataFolder);
    ::setenv("MIRELTO_DATA_DIR", WideToUtf8(dataFolder).c_str(), 1);
    RecomputeProgramFolder();
    CreateMainCatalog();
    ASSERT_EQ(1, Catalog().CreateSchemaAndOpenBlobs());
    // The second record's new place overlaps its old one: it must be parked past the end of the file first.
    AddThumbnail(1, 100, 50);
    AddThumbnail(2, 1000, 200 * 1024);
    const std::vector<std::string> before = CheckedThumbnails();
    const CString filler = PathJoin(dataFolder, u"filler");
    {
        CFile file;
        ASSERT_TRUE(file.Open(filler, CFile::modeWrite | CFile::modeCreate));
        const std::string block(4096, 'f');
        while (file.Write(block.data(), static_cast<std::int64_t>(block.size()))) {}
    }

    EXPECT_EQ(-1, Catalog().CompactBlobFiles());
    EXPECT_EQ(before, CheckedThumbnails());

    ASSERT_TRUE(DeleteFile(filler));
    EXPECT_EQ(0, Catalog().CompactBlobFiles());
    EXPECT_EQ((std::vector<std::string>{"1|0|50", "2|50|204800"}), CheckedThumbnails());
    DestroyMainCatalog();
}

TEST_F(CompactionTest, AFileWithoutRecordsIsCutToNothing)
{
    WriteAt(BlobKind::Thumbnail, 0, std::string(500, 'x'));
    Catalog().Execute(u"insert into PICTURE_INFO (PIC_FILENAME, PIC_OFFSET, PIC_LENGTH) values ('none.jpg', 0, 0)");
    EXPECT_EQ(0, Catalog().CompactBlobFiles());
    EXPECT_EQ(0, FileLength(BlobKind::Thumbnail));
}

TEST_F(CompactionTest, StretchesAndRecordsLargerThanOneRunMoveInPieces)
{
    constexpr std::int64_t kMiB = 1024 * 1024;
    // Five records of 1 MiB end to end behind a small gap: their new place overlaps the old.
    for (int id = 1; id <= 5; ++id)
        AddThumbnail(id, 10 + (id - 1) * kMiB, kMiB);
    // A record of 3 MiB behind a gap larger than itself, and one of 5 MiB behind a small gap.
    AddThumbnail(6, 5 * kMiB + 10 + 4 * kMiB, 3 * kMiB);
    AddThumbnail(7, 12 * kMiB + 100, 5 * kMiB);

    EXPECT_EQ(0, Catalog().CompactBlobFiles());
    EXPECT_EQ((std::vector<std::string>{"1|0|1048576", "2|1048576|1048576", "3|2097152|1048576", "4|3145728|1048576",
                  "5|4194304|1048576", "6|5242880|3145728", "7|8388608|5242880"}),
        CheckedThumbnails());
    EXPECT_EQ(13 * kMiB, FileLength(BlobKind::Thumbnail));
}

TEST_F(CompactionTest, TheUsageRatioIsOfferedOnlyWhenEnoughIsFree)
{
    EXPECT_EQ(-1, Catalog().GetBlobUsageRatio(0.75f)) << "empty files";
    AddThumbnail(1, 0, 700);
    WriteAt(BlobKind::Thumbnail, 700, std::string(300, 'x'));
    EXPECT_EQ(-1, Catalog().GetBlobUsageRatio(0.75f)) << "30 % free";
    WriteAt(BlobKind::Thumbnail, 1000, std::string(2500, 'x'));
    EXPECT_NEAR(0.2, Catalog().GetBlobUsageRatio(0.75f), 1e-6) << "80 % free";
}

TEST_F(CompactionTest, AFileThatCannotBeOpenedIsReportedAndChangesNothing)
{
    AddThumbnail(1, 100, 10);
    ASSERT_TRUE(DeleteFile(BlobFilePath(BlobKind::Thumbnail)));
    ASSERT_TRUE(CreateFolder(BlobFilePath(BlobKind::Thumbnail)));
    EXPECT_EQ(-1, Catalog().CompactBlobFiles());
    EXPECT_EQ((std::vector<std::string>{"1|100|10"}), Rows("select PIC_ID, PIC_OFFSET, PIC_LENGTH from PICTURE_INFO"));
    EXPECT_EQ((std::vector<std::string>{"Message(Open binary file Failed!)"}), windows.Calls());
}

} // namespace
