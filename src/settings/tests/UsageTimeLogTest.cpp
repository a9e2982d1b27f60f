/*
 * Exercises the usage log time.dat, to which each mark adds a letter, the time in seconds and a
 * slash in UTF-16 with no line breaks. Tests append marks or write raw bytes, then read a record
 * back with its entries and the digest of the machine id. Missing, oversized or replaced logs must
 * give an empty record, and a mark that cannot be written whole must leave nothing behind.
 */
#include "UsageTimeLog.h"
#include "FileSystem.h"
#include "MachineId.h"
#include "Md5.h"
#include "SettingsFixture.h"

#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using mlt::test::CTestMount;
using mlt::test::ReadFileBytes;
using mlt::test::WriteFileBytes;

namespace {

// Follows each character with a zero high byte, which is right for ASCII only.
std::string Utf16Le(const std::string& ascii)
{
    std::string bytes;
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

class UsageTimeLogTest : public SettingsFixture {};

TEST_F(UsageTimeLogTest, MarksAreAppendedAsUtf16WithoutLineBreaks)
{
    const long long before = std::time(nullptr);
    AppendUsageTimeMark(u"i");
    AppendUsageTimeMark(u"o");
    const std::string bytes = ReadFileBytes(File(u"time.dat"));
    ASSERT_GE(bytes.size(), 4u);
    // The length is given because the literal would otherwise end at its zero byte.
    EXPECT_EQ(std::string("i\0", 2), bytes.substr(0, 2)) << "no byte-order mark";
    EXPECT_EQ(std::string::npos, bytes.find('\n'));

    UsageLogRecord record;
    ReadUsageTimeLog(&record);
    ASSERT_EQ(2, record.count);
    ASSERT_EQ(2u, record.entries.size());
    EXPECT_EQ(0, record.entries[0].flag);
    EXPECT_EQ(1, record.entries[1].flag);
    EXPECT_GE(record.entries[0].value, before);
    EXPECT_LE(record.entries[1].value, std::time(nullptr));
    const std::string expected
        = Utf16Le("i" + std::to_string(record.entries[0].value) + "/o" + std::to_string(record.entries[1].value) + "/");
    EXPECT_EQ(expected, bytes);
}

TEST_F(UsageTimeLogTest, MachineKeyDigestsTheIdWithItsTerminator)
{
    WriteFileBytes(File(u"StatusSetting.ini"), "[IPCONFIG]\nMAC ADDRESS:=00-11-22-33-44-55\n");
    UsageLogRecord record;
    ReadUsageTimeLog(&record);
    // sizeof counts the closing zero, so 18 bytes are digested for 17 characters.
    const unsigned char id[] = "00-11-22-33-44-55";
    EXPECT_EQ(Md5HexString(id, sizeof id), record.machineKey);
    EXPECT_EQ(32, record.machineKey.GetLength());
    EXPECT_TRUE(record.entries.empty()) << "a missing log reads as empty";
}

TEST_F(UsageTimeLogTest, ReadsHandWrittenLogsAndDeletes)
{
    // The extra byte leaves half a UTF-16 unit at the end, which must not disturb the third entry.
    WriteFileBytes(File(u"time.dat"), Utf16Le("i100/x200/o300") + "\x01");
    UsageLogRecord record;
    ReadUsageTimeLog(&record);
    ASSERT_EQ(3, record.count);
    EXPECT_EQ(100, record.entries[0].value);
    EXPECT_EQ(1, record.entries[1].flag) << "any marker but i";
    EXPECT_EQ(300, record.entries[2].value) << "a last entry without its slash";
    DeleteUsageTimeLog();
    EXPECT_FALSE(PathExists(File(u"time.dat")));
    // A second delete finds no file and must pass quietly.
    DeleteUsageTimeLog();
}

TEST_F(UsageTimeLogTest, ALogGrownByAFaultToGigabytesReadsAsEmpty)
{
    WriteFileBytes(File(u"time.dat"), Utf16Le("i100/"));
    // Extends the file to 1 TiB as a hole, which takes almost no disk space; the valid entry at
    // its start is not reported either.
    ASSERT_EQ(0, ::truncate(WideToUtf8(File(u"time.dat")).c_str(), std::int64_t{1} << 40));
    UsageLogRecord record;
    ReadUsageTimeLog(&record);
    EXPECT_EQ(0, record.count);
    EXPECT_TRUE(record.entries.empty());
    EXPECT_EQ(32, record.machineKey.GetLength());
}

// Start-up marks the log: a pipe another program left in its place must not hold it until a reader comes.
TEST_F(UsageTimeLogTest, APipeInTheLogsPlaceIsLeftAlone)
{
    const std::string log = WideToUtf8(File(u"time.dat"));
    ASSERT_EQ(0, ::mkfifo(log.c_str(), 0600));
    AppendUsageTimeMark(u"i");
    UsageLogRecord record;
    ReadUsageTimeLog(&record);
    EXPECT_EQ(0, record.count);
    struct stat status {};
    ASSERT_EQ(0, ::stat(log.c_str(), &status));
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// The log's bytes run up to the end of a memory page of the small file system, so that the next mark needs a new
// page; once the disk is full only the start of the mark fits.
TEST_F(UsageTimeLogTest, AMarkThatFindsTheDiskFullLeavesTheLogAsItWas)
{
    CTestMount mount(Folder());
    if (!mount.Fresh(64 * 1024))
        GTEST_SKIP() << "mounting a small file system is not allowed here";
    std::string earlier;
    // 682 marks of 3 characters at 2 bytes each make 4092 bytes, 4 short of a 4096-byte page.
    for (int i = 0; i < 682; ++i)
        earlier += "i1/";
    const std::string log = Utf16Le(earlier);
    ASSERT_EQ(4096u - 4u, log.size());
    WriteFileBytes(File(u"time.dat"), log);
    ASSERT_TRUE(mount.Fill());

    // With a ten-digit time the mark takes 24 bytes, of which 4 fit, so the partial write has to
    // be undone.
    AppendUsageTimeMark(u"o");
    const std::string after = ReadFileBytes(File(u"time.dat"));
    EXPECT_TRUE(after == log) << "a torn mark of " << after.size() - log.size() << " bytes was left";

    // Frees space again; a leftover piece would run into the next mark and spoil its value or the
    // entry count.
    ASSERT_TRUE(DeleteFile(PathJoin(Folder(), CTestMount::kFillerName)));
    AppendUsageTimeMark(u"i");
    const std::vector<UsageTimeEntry> entries = ParseUsageTimeEntries(ReadFileBytes(File(u"time.dat")));
    ASSERT_EQ(ParseUsageTimeEntries(log).size() + 1, entries.size());
    EXPECT_EQ(0, entries.back().flag);
    EXPECT_GE(entries.back().value, 1'000'000'000) << "the mark after the full disk is whole";
}

} // namespace
