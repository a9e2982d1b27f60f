#include "CatalogFixture.h"

#include "FileSystem.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <thread>

namespace {

class BlobTest : public CatalogFixture {
protected:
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
    EXPECT_EQ("", Read(BlobKind::Thumbnail, 8, 4)) << "past the end of the file";
    EXPECT_EQ("", Read(BlobKind::Thumbnail, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
}

TEST_F(BlobTest, AFreeRangeOfTheKindIsTakenWholeAndOnlyOnce)
{
    AddFreeRange(BlobKind::Thumbnail, 100, 50);
    AddFreeRange(BlobKind::Face, 9000, 500);
    AddFreeRange(BlobKind::Thumbnail, 5000, 300);
    AddFreeRange(BlobKind::Thumbnail, 7000, 400);
    const std::string record(100, 'r');

    EXPECT_EQ(5000, Write(BlobKind::Thumbnail, record)) << "the shortest range long enough";
    EXPECT_EQ(record, Read(BlobKind::Thumbnail, 5000, 100));
    EXPECT_EQ((std::vector<std::string>{"0|100|50", "1|9000|500", "0|7000|400"}),
        Rows("select KIND, OFFSET, LENGTH from CALLBACK_INFO order by ID"))
        << "the taken row is gone; the 200 surplus bytes belong to no record";
    EXPECT_EQ(7000, Write(BlobKind::Thumbnail, record));
    EXPECT_EQ(7100, Write(BlobKind::Thumbnail, record)) << "no range left: appended";
    EXPECT_EQ(7200, FileLength(BlobKind::Thumbnail));
    EXPECT_EQ(2, Int("select count(*) from CALLBACK_INFO")) << "the face range was never used for a thumbnail";
}

TEST_F(BlobTest, AFailedWriteInsideATransactionPutsTheRangeBack)
{
    // A range whose end would not fit the 32-bit offset column: taken, refused, and returned.
    AddFreeRange(BlobKind::Thumbnail, std::numeric_limits<int>::max() - 10, 100);
    Catalog().BeginExclusiveTransaction();
    EXPECT_EQ(-1, Write(BlobKind::Thumbnail, std::string(100, 'x')));
    EXPECT_EQ(0, Write(BlobKind::Thumbnail, std::string(150, 'y'))) << "the transaction goes on";
    Catalog().CommitTransaction();
    EXPECT_EQ(1, Int("select count(*) from CALLBACK_INFO"));
    EXPECT_EQ(150, FileLength(BlobKind::Thumbnail));
}

TEST_F(BlobTest, ARecordThatWouldEndBeyondTheOffsetColumnsIsRefused)
{
    {
        CFile file;
        ASSERT_TRUE(file.Open(BlobFilePath(BlobKind::Feature), CFile::modeWrite));
        ASSERT_TRUE(file.SetLength(std::numeric_limits<int>::max() - 60LL)) << "a sparse file";
    }
    const std::int64_t before = FileLength(BlobKind::Feature);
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
    for (int i = 0; i < kFreeRanges; ++i)
        AddFreeRange(BlobKind::Thumbnail, i * 1000, 100 + i % 7 * 50);

    struct Written {
        int offset;
        int length;
        char fill;
    };
    std::vector<std::vector<Written>> written(kThreads);
    std::atomic<bool> readersRun{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &written] {
            CPictureCatalog catalog;
            std::minstd_rand random(static_cast<unsigned>(t + 1));
            for (int i = 0; i < kRecordsPerThread; ++i) {
                const int length = 60 + static_cast<int>(random() % 300);
                const char fill = static_cast<char>('A' + t * kRecordsPerThread % 26 + i % 26);
                const std::string bytes(static_cast<size_t>(length), fill);
                const int offset = catalog.WriteThumbnailBlob(bytes.data(), length);
                ASSERT_GE(offset, 0);
                written[t].push_back({offset, length, fill});
            }
        });
    std::thread reader([&readersRun] {
        CPictureCatalog catalog;
        while (readersRun)
            EXPECT_EQ(100u, catalog.ReadThumbnailBlob(0, 100).size());
    });
    for (std::thread& thread : threads)
        thread.join();
    readersRun = false;
    reader.join();

    std::vector<Written> all;
    for (const auto& perThread : written)
        all.insert(all.end(), perThread.begin(), perThread.end());
    std::sort(all.begin(), all.end(), [](const Written& a, const Written& b) { return a.offset < b.offset; });
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1].offset + all[i - 1].length, all[i].offset) << "records overlap";
    for (const Written& record : all)
        EXPECT_EQ(std::string(static_cast<size_t>(record.length), record.fill),
            Read(BlobKind::Thumbnail, record.offset, record.length));
    const int reused = static_cast<int>(
        std::count_if(all.begin(), all.end(), [](const Written& w) { return w.offset < 64 * 1024; }));
    EXPECT_GT(reused, 0);
    EXPECT_EQ(kFreeRanges - reused, Int("select count(*) from CALLBACK_INFO")) << "each reuse took one range";
}

} // namespace
