#include "UsageTimeLog.h"
#include "FileSystem.h"
#include "MachineId.h"
#include "Md5.h"
#include "SettingsFixture.h"

#include <ctime>
#include <gtest/gtest.h>

using mlt::test::ReadFileBytes;
using mlt::test::WriteFileBytes;

namespace {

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
    const unsigned char id[] = "00-11-22-33-44-55";
    EXPECT_EQ(Md5HexString(id, sizeof id), record.machineKey);
    EXPECT_EQ(32, record.machineKey.GetLength());
    EXPECT_TRUE(record.entries.empty()) << "a missing log reads as empty";
}

TEST_F(UsageTimeLogTest, ReadsHandWrittenLogsAndDeletes)
{
    WriteFileBytes(File(u"time.dat"), Utf16Le("i100/x200/o300") + "\x01");
    UsageLogRecord record;
    ReadUsageTimeLog(&record);
    ASSERT_EQ(3, record.count);
    EXPECT_EQ(100, record.entries[0].value);
    EXPECT_EQ(1, record.entries[1].flag) << "any marker but i";
    EXPECT_EQ(300, record.entries[2].value) << "a last entry without its slash";
    DeleteUsageTimeLog();
    EXPECT_FALSE(PathExists(File(u"time.dat")));
    DeleteUsageTimeLog();
}

} // namespace
