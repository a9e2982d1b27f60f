/*
 * Checks how the catalogue places thumbnail, face and feature records in their blob files. A write
 * either takes a free range listed in CALLBACK_INFO or appends, and returns the record's offset,
 * or -1 when it is refused. The tests seed free ranges by SQL, write and read through helpers that
 * choose the catalogue's method by kind, and then compare offsets, file lengths and the rows left
 * over. The later tests add competing threads and files damaged between two runs of the catalogue.
 */
#include "CatalogFixture.h"

#include "FileSystem.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <thread>

namespace {

class BlobTest : public CatalogFixture {
protected:
    // Adds the row only and leaves the file as it is, so a range may lie past the file's end.
    void AddFreeRange(BlobKind kind, int offset, int length)
    {
        Catalog().Execute(u"insert into CALLBACK_INFO (KIND, OFFSET, LENGTH) values (?, ?, ?)",
            {static_cast<int>(kind), offset, length});
    }
    std::int64_t FileLength(BlobKind kind) { return GetFileSize(BlobFilePath(kind)); }
    int Write(BlobKind kind, const std::string& bytes)
    {
        const int length = static_cast<int>(bytes.size());
        switch (kind) {
        case BlobKind::Face:
            return Catalog().WriteFaceBlob(bytes.data(), length);
        case BlobKind::Feature:
            return Catalog().WriteFeatureBlob(bytes.data(), length);
        case BlobKind::Thumbnail:
            // Thumbnail leaves the switch for the return below it, so that every path returns a
            // value without a default case.
            break;
        }
        return Catalog().WriteThumbnailBlob(bytes.data(), length);
    }
    std::string Read(BlobKind kind, int offset, int length)
    {
        std::vector<BYTE> bytes;
        switch (kind) {
        case BlobKind::Face:
            bytes = Catalog().ReadFaceBlob(offset, length);
            break;
        case BlobKind::Feature:
            bytes = Catalog().ReadFeatureBlob(offset, length);
            break;
        case BlobKind::Thumbnail:
            bytes = Catalog().ReadThumbnailBlob(offset, length);
            break;
        }
        return {bytes.begin(), bytes.end()};
    }
};

TEST_F(BlobTest, RecordsAppendAndReadBackPerKind)
{
    for (BlobKind kind : {BlobKind::Thumbnail, BlobKind::Face, BlobKind::Feature}) {
        EXPECT_EQ(0, Write(kind, "first")) << "an empty file";
        EXPECT_EQ(5, Write(kind, "second")) << "appended at the file's length";
        EXPECT_EQ("first", Read(kind, 0, 5));
        EXPECT_EQ("second", Read(kind, 5, 6));
    }
    // 5 bytes of "first" and 6 of "second".
    EXPECT_EQ(11, FileLength(BlobKind::Feature));
}

TEST_F(BlobTest, BadArgumentsWriteAndReadNothing)
{
    EXPECT_EQ(-1, Catalog().WriteThumbnailBlob(nullptr, 10));
    EXPECT_EQ(-1, Catalog().WriteThumbnailBlob("x", 0));
    EXPECT_EQ(-1, Catalog().WriteThumbnailBlob("x", -3));
    EXPECT_EQ(0, FileLength(BlobKind::Thumbnail));
    ASSERT_EQ(0, Write(BlobKind::Thumbnail, "0123456789"));
    EXPECT_EQ("", Read(BlobKind::Thumbnail, -1, 4));
    EXPECT_EQ("", Read(BlobKind::Thumbnail, 0, 0));
    // Bytes 8 and 9 exist, but 8 + 4 = 12 exceeds the length of 10; the read gives nothing rather
    // than a shortened record.
    EXPECT_EQ("", Read(BlobKind::Thumbnail, 8, 4)) << "past the end of the file";
    // The sum of these two does not fit an int, so a range check done in 32 bits would go wrong
    // here.
    EXPECT_EQ("", Read(BlobKind::Thumbnail, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
}

TEST_F(BlobTest, AFreeRangeOfTheKindIsTakenWholeAndOnlyOnce)
{
    AddFreeRange(BlobKind::Thumbnail, 100, 50);
    AddFreeRange(BlobKind::Face, 9000, 500);
    AddFreeRange(BlobKind::Thumbnail, 5000, 300);
    AddFreeRange(BlobKind::Thumbnail, 7000, 400);
    const std::string record(100, 'r');

    // Of the thumbnail ranges 50 is too short for 100 bytes, and 300 beats 400. The file is still
    // empty, so writing at 5000 also extends it to 5100.
    EXPECT_EQ(5000, Write(BlobKind::Thumbnail, record)) << "the shortest range long enough";
    EXPECT_EQ(record, Read(BlobKind::Thumbnail, 5000, 100));
    EXPECT_EQ((std::vector<std::string>{"0|100|50", "1|9000|500", "0|7000|400"}),
        Rows("select KIND, OFFSET, LENGTH from CALLBACK_INFO order by ID"))
        << "the taken row is gone; the 200 surplus bytes belong to no record";
    EXPECT_EQ(7000, Write(BlobKind::Thumbnail, record));
    // Only the 50-byte thumbnail range remains, too short again. The write before ended at 7000 +
    // 100, which is now the file's length.
    EXPECT_EQ(7100, Write(BlobKind::Thumbnail, record)) << "no range left: appended";
    EXPECT_EQ(7200, FileLength(BlobKind::Thumbnail));
    EXPECT_EQ(2, Int("select count(*) from CALLBACK_INFO")) << "the face range was never used for a thumbnail";
}

TEST_F(BlobTest, AFailedWriteInsideATransactionPutsTheRangeBack)
{
    // A range whose end would not fit the 32-bit offset column: taken, refused, and returned.
    AddFreeRange(BlobKind::Thumbnail, std::numeric_limits<int>::max() - 10, 100);
    Catalog().BeginExclusiveTransaction();
    // The range is long enough, but it starts at 2147483637 and 100 more bytes would pass
    // 2147483647.
    EXPECT_EQ(-1, Write(BlobKind::Thumbnail, std::string(100, 'x')));
    // 150 bytes do not fit the returned range of 100, so this record is appended to the empty file
    // instead of meeting the same refusal.
    EXPECT_EQ(0, Write(BlobKind::Thumbnail, std::string(150, 'y'))) << "the transaction goes on";
    Catalog().CommitTransaction();
    // Had the refused write left its removal of the row in the transaction, the commit would have
    // made it final and the count would be 0.
    EXPECT_EQ(1, Int("select count(*) from CALLBACK_INFO"));
    EXPECT_EQ(150, FileLength(BlobKind::Thumbnail));
}

TEST_F(BlobTest, ARecordThatWouldEndBeyondTheOffsetColumnsIsRefused)
{
    {
        // The inner scope lets go of this file object before the catalogue writes to the same
        // file.
        CFile file;
        ASSERT_TRUE(file.Open(BlobFilePath(BlobKind::Feature), CFile::modeWrite));
        ASSERT_TRUE(file.SetLength(std::numeric_limits<int>::max() - 60LL)) << "a sparse file";
    }
    const std::int64_t before = FileLength(BlobKind::Feature);
    // The file is 2147483587 bytes long, so the record ends exactly at 2147483647; a single byte
    // more is too much.
    EXPECT_EQ(before, Write(BlobKind::Feature, std::string(60, 'f'))) << "still fits";
    EXPECT_EQ(-1, Write(BlobKind::Feature, "x")) << "refused rather than wrapped";
    EXPECT_EQ(before + 60, FileLength(BlobKind::Feature));
}

TEST_F(BlobTest, ConcurrentWritersNeverOverlapAndReuseEveryRangeOnce)
{
    constexpr int kThreads = 6;
    constexpr int kRecordsPerThread = 40;
    constexpr int kFreeRanges = 60;
    // Free ranges scattered over a file of 64 KB.
    ASSERT_EQ(0, Write(BlobKind::Thumbnail, std::string(64 * 1024, '.')));
    // Starts are 1000 apart and lengths run from 100 to 400, so the ranges never touch: number 13
    // is 400 bytes at 13000. The last starts at 59000, well inside the 65536 bytes of the file.
    for (int i = 0; i < kFreeRanges; ++i)
        AddFreeRange(BlobKind::Thumbnail, i * 1000, 100 + i % 7 * 50);

    struct Written {
        int offset;
        int length;
        char fill;
    };
    // Sized before the threads start and not resized while they run; each thread appends to its
    // own element, so no lock is needed.
    std::vector<std::vector<Written>> written(kThreads);
    std::atomic<bool> readersRun{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &written] {
            // Built inside the thread, because a connection belongs to the thread that opened it.
            CPictureCatalog catalog;
            // Fixed seeds repeat the same lengths at each run, leaving only the interleaving to
            // chance. Seed 0 would act as seed 1 in this generator, so t + 1 keeps the first two
            // threads different.
            std::minstd_rand random(static_cast<unsigned>(t + 1));
            for (int i = 0; i < kRecordsPerThread; ++i) {
                // 60 to 359 bytes: some records fit the shortest ranges, others only the longest.
                const int length = 60 + static_cast<int>(random() % 300);
                // The highest value is 'A' + 18 + 25, which is 'l', so the sum stays within a char
                // and never equals the '.' that fills the file beforehand.
                const char fill = static_cast<char>('A' + t * kRecordsPerThread % 26 + i % 26);
                const std::string bytes(static_cast<size_t>(length), fill);
                const int offset = catalog.WriteThumbnailBlob(bytes.data(), length);
                // A failure here leaves the lambda, ending this worker but not the test.
                ASSERT_GE(offset, 0);
                written[t].push_back({offset, length, fill});
            }
        });
    // Reads while the writers run. The first 100 bytes are themselves a free range and may be
    // rewritten meanwhile, so only the size is checked.
    std::thread reader([&readersRun] {
        CPictureCatalog catalog;
        while (readersRun)
            EXPECT_EQ(100u, catalog.ReadThumbnailBlob(0, 100).size());
    });
    for (std::thread& thread : threads)
        thread.join();
    // Cleared only after the writers have finished, so that the reader can overlap with all of
    // their work.
    readersRun = false;
    reader.join();

    std::vector<Written> all;
    for (const auto& perThread : written)
        all.insert(all.end(), perThread.begin(), perThread.end());
    // Once sorted by offset, comparing neighbours is enough to rule out an overlap between any two
    // records.
    std::sort(all.begin(), all.end(), [](const Written& a, const Written& b) { return a.offset < b.offset; });
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1].offset + all[i - 1].length, all[i].offset) << "records overlap";
    for (const Written& record : all)
        EXPECT_EQ(std::string(static_cast<size_t>(record.length), record.fill),
            Read(BlobKind::Thumbnail, record.offset, record.length));
    // Appended records start at 65536 or later, so a smaller offset means a reused range.
    const int reused = static_cast<int>(
        std::count_if(all.begin(), all.end(), [](const Written& w) { return w.offset < 64 * 1024; }));
    // Without at least one reuse the count below would prove nothing about ranges being taken
    // once.
    EXPECT_GT(reused, 0);
    EXPECT_EQ(kFreeRanges - reused, Int("select count(*) from CALLBACK_INFO")) << "each reuse took one range";
}

// A blob file cut short (a crash, a copy that did not finish) or missing beside its catalogue no longer holds the
// records that rows name past its end; those rows must never come to name the records written there later.
TEST_F(BlobTest, RowsNamingRecordsPastTheEndOfAShortOrMissingFileNeverReadTheRecordsWrittenThereLater)
{
    struct KindRows {
        BlobKind kind;
        const char* ranges;
    };
    const KindRows kinds[] = {
        {BlobKind::Thumbnail, "select PIC_OFFSET, PIC_LENGTH from PICTURE_INFO order by PIC_ID"},
        {BlobKind::Face, "select PIC_FACE_OFFSET, PIC_FACE_LENGTH from PIC_PER_RELATION order by ID"},
        {BlobKind::Feature, "select PIC_CHARA_OFFSET, PIC_CHARA_LENGTH from PIC_PER_RELATION order by ID"},
    };
    const std::string records[] = {"AAAAAAAA", "BBBBBBBB"};
    struct Damage {
        const char* name;
        // Bytes the file keeps; none: the file is gone.
        std::optional<std::int64_t> kept;
    };
    // Keeping 12 bytes leaves the first record, bytes 0 to 7, whole and cuts the second, bytes 8
    // to 15, in half.
    for (const Damage& damage :
        {Damage{"the file is missing", std::nullopt}, Damage{"the file ends inside the second record", 12}}) {
        for (const KindRows& damaged : kinds) {
            SCOPED_TRACE(std::string(damage.name) + ", kind " + std::to_string(static_cast<int>(damaged.kind)));
            // The fixture is set up once per test, so each round renews it by hand. The files are
            // deleted in between, since leftover records would shift the offsets 0 and 8 that the
            // rows below rely on.
            TearDown();
            for (const char16_t* name : {u"MltTb.db", u"MltThumbs.db", u"MltFacThumbs.db", u"MltCharThumbs.db"})
                DeleteFile(PathJoin(Folder(), name));
            SetUp();
            for (const KindRows& kind : kinds)
                for (const std::string& record : records)
                    Write(kind.kind, record);
            for (int id : {1, 2})
                Catalog().Execute(
                    u"insert into PICTURE_INFO (PIC_ID, PIC_OFFSET, PIC_LENGTH) values (?, ?, 8)", {id, (id - 1) * 8});
            for (int id : {1, 2})
                Catalog().Execute(u"insert into PIC_PER_RELATION (ID, PIC_ID, PER_ID, PIC_FACE_OFFSET, "
                                  u"PIC_FACE_LENGTH, PIC_CHARA_OFFSET, PIC_CHARA_LENGTH) values (?, ?, 7, ?, 8, ?, 8)",
                    {id, id, (id - 1) * 8, (id - 1) * 8});
            // The damage is done between two catalogues, so that the new one meets the changed
            // file when it opens the blobs.
            DestroyMainCatalog();
            if (damage.kept) {
                CFile file;
                ASSERT_TRUE(file.Open(BlobFilePath(damaged.kind), CFile::modeWrite));
                ASSERT_TRUE(file.SetLength(*damage.kept));
            } else {
                ASSERT_TRUE(DeleteFile(BlobFilePath(damaged.kind)));
            }
            CreateMainCatalog();
            ASSERT_EQ(1, Catalog().CreateSchemaAndOpenBlobs());
            // 16 bytes are as many as both old records held, so a write at offset 0 would cover
            // both places. Only success is demanded, not a particular offset.
            ASSERT_LE(0, Write(damaged.kind, std::string(16, 'C')));

            for (const KindRows& kind : kinds) {
                const std::vector<std::string> ranges = Rows(kind.ranges);
                ASSERT_EQ(2u, ranges.size()) << "no row is dropped";
                for (size_t i = 0; i < ranges.size(); ++i) {
                    // A row such as "8|8" splits into offset 8 and length 8.
                    const size_t bar = ranges[i].find('|');
                    const std::string read
                        = Read(kind.kind, std::stoi(ranges[i].substr(0, bar)), std::stoi(ranges[i].substr(bar + 1)));
                    // Intact are both records of the undamaged kinds and, in the shortened file,
                    // the first one. With the file missing, both rows of the damaged kind must
                    // read as nothing.
                    if (kind.kind != damaged.kind || (damage.kept && i == 0)) {
                        EXPECT_EQ(records[i], read) << "a record the file still holds keeps its row";
                    } else {
                        EXPECT_EQ("", read) << "row " << i + 1 << " names bytes that are not its record";
                    }
                }
            }
            EXPECT_EQ((std::vector<std::string>{"1|7", "2|7"}), Rows("select PIC_ID, PER_ID from PIC_PER_RELATION"))
                << "the faces keep their pictures and persons";
        }
    }
}

} // namespace
