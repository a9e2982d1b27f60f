// Compaction survives being killed at any moment: every live record stays readable at the offset its row names.
// The compaction runs in a forked child that is killed at a random moment; each round is checked record by
// record, and the next round compacts on from what the killed one left.

#include "BlobFiles.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPictures = 1500;

std::string RecordBytes(int id, std::int64_t length)
{
    std::string bytes(static_cast<size_t>(length), '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((id * 31 + i * 7) % 251);
    return bytes;
}

// A catalogue whose thumbnails lie scattered with gaps of every size, and whose faces lie behind one another.
void BuildFragmentedCatalogue(std::minstd_rand& random)
{
    CreateMainCatalog();
    ASSERT_EQ(1, g_mainCatalog->CreateSchemaAndOpenBlobs());
    std::string thumbnails;
    g_mainCatalog->BeginExclusiveTransaction();
    g_mainCatalog->Execute(u"delete from PICTURE_INFO");
    for (int id = 1; id <= kPictures; ++id) {
        thumbnails.append(static_cast<size_t>(random() % 3 == 0 ? random() % 20000 : random() % 64), 'g');
        const std::int64_t length = 500 + random() % 8000;
        g_mainCatalog->Execute(
            u"insert into PICTURE_INFO (PIC_ID, PIC_FILENAME, PIC_OFFSET, PIC_LENGTH) values (?, 'p.jpg', ?, ?)",
            {id, static_cast<std::int64_t>(thumbnails.size()), length});
        thumbnails += RecordBytes(id, length);
    }
    g_mainCatalog->CommitTransaction();
    DestroyMainCatalog();
    ASSERT_TRUE(WriteWholeFileAtomically(BlobFilePath(BlobKind::Thumbnail), thumbnails));
}

// Every record at the place its row names; the number of records checked.
int CheckEveryRecord(const std::string& round)
{
    CSQLite3Connection db;
    db.Open(WideToUtf8(ProgramFile(u"MltTb.db")));
    EXPECT_STREQ("ok", db.Query("PRAGMA integrity_check").FieldText(0)) << round;
    std::string file;
    EXPECT_TRUE(ReadWholeFile(BlobFilePath(BlobKind::Thumbnail), file));
    int checked = 0;
    for (CSQLite3Cursor row = db.Query("select PIC_ID, PIC_OFFSET, PIC_LENGTH from PICTURE_INFO"); !row.AtEnd();
         row.Step()) {
        const int id = row.FieldInt(0);
        const std::int64_t offset = row.FieldInt64(1);
        const std::int64_t length = row.FieldInt64(2);
        const bool whole = offset >= 0 && offset + length <= static_cast<std::int64_t>(file.size())
            && file.compare(static_cast<size_t>(offset), static_cast<size_t>(length), RecordBytes(id, length)) == 0;
        EXPECT_TRUE(whole) << round << ": record " << id << " at " << offset;
        checked += whole ? 1 : 0;
    }
    return checked;
}

// Compacts in a child process; kills it after the given time (never when negative). True when it ended by
// itself with success.
bool CompactInChild(std::chrono::microseconds killAfter)
{
    const pid_t child = ::fork();
    if (child == 0) {
        CreateMainCatalog();
        const int opened = g_mainCatalog->CreateSchemaAndOpenBlobs();
        ::_exit(opened == 1 && g_mainCatalog->CompactBlobFiles() == 0 ? 0 : 1);
    }
    if (killAfter.count() >= 0) {
        ::usleep(static_cast<useconds_t>(killAfter.count()));
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(CompactionKill, AKilledCompactionLeavesEveryRecordWhereItsRowNamesIt)
{
    mlt::test::CTempFolder folder;
    ::setenv("MIRELTO_DATA_DIR", WideToUtf8(folder.Path()).c_str(), 1);
    RecomputeProgramFolder();
    std::minstd_rand random(20071001);

    // How long a whole compaction takes here, so that the kills fall within it.
    BuildFragmentedCatalogue(random);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(CompactInChild(std::chrono::microseconds(-1)));
    const auto whole
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(kPictures, CheckEveryRecord("whole run"));

    for (int round = 0; round < 6; ++round) {
        std::minstd_rand layout(static_cast<unsigned>(round + 1));
        BuildFragmentedCatalogue(layout);
        // Two kills in a row, the second one compacting on from what the first left, then a run to the end.
        for (int kill = 0; kill < 2; ++kill) {
            CompactInChild(std::chrono::microseconds(random() % (whole.count() + 1)));
            EXPECT_EQ(kPictures, CheckEveryRecord("round " + std::to_string(round) + " kill " + std::to_string(kill)));
        }
        EXPECT_TRUE(CompactInChild(std::chrono::microseconds(-1)));
        EXPECT_EQ(kPictures, CheckEveryRecord("round " + std::to_string(round) + " finished"));
    }
    ::unsetenv("MIRELTO_DATA_DIR");
}

} // namespace
