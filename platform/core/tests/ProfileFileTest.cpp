/*
 * Checks the reading and writing of ini files through GetPrivateProfileString,
 * GetPrivateProfileInt and WritePrivateProfileString. Tests lay files down and compare them as raw
 * bytes with WriteFileBytes and ReadFileBytes where the exact text on disk matters, and otherwise
 * read back through the profile calls themselves. Every test works in a CTempFolder of its own, so
 * none sees a file another one left.
 */
#include "ProfileFile.h"
#include "FileSystem.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using mlt::test::CTempFolder;
using mlt::test::ReadFileBytes;
using mlt::test::WriteFileBytes;

namespace {

TEST(ProfileFile, MissingFileSectionOrKeyGivesTheDefault)
{
    CTempFolder dir;
    const CString ini = dir.File(u"StatusSetting.ini");
    EXPECT_EQ(CString(u"dflt"), GetPrivateProfileString(u"SliderSetting", u"SliderPos:", u"dflt", ini));
    EXPECT_EQ(20, GetPrivateProfileInt(u"SliderSetting", u"SliderPos:", 20, ini));
    // The wanted key stands only under another section, and the wanted section holds only another
    // key: a search that ignored section borders would find 5 here.
    WriteFileBytes(ini, "[Other]\nSliderPos:=5\n[SliderSetting]\nSize:=3\n");
    EXPECT_EQ(20, GetPrivateProfileInt(u"SliderSetting", u"SliderPos:", 20, ini));
    EXPECT_EQ(20, GetPrivateProfileInt(u"Missing", u"SliderPos:", 20, ini));
}

TEST(ProfileFile, WritingCreatesFileSectionAndKey)
{
    CTempFolder dir;
    const CString ini = dir.File(u"config.ini");
    ASSERT_TRUE(WritePrivateProfileString(u"Version", u"Ver:", u"1.0.0.1", ini));
    ASSERT_TRUE(WritePrivateProfileString(u"FirstRun", u"First:", u"1", ini));
    // A key added to a section that is not the last goes to the end of that section, before
    // [FirstRun], and not to the end of the file.
    ASSERT_TRUE(WritePrivateProfileString(u"Version", u"Other:", u"x", ini));
    ASSERT_TRUE(WritePrivateProfileString(u"version", u"VER:", u"2.0.0.0", ini));
    EXPECT_EQ("[Version]\nVer:=2.0.0.0\nOther:=x\n[FirstRun]\nFirst:=1\n", ReadFileBytes(ini));
    EXPECT_EQ(CString(u"2.0.0.0"), GetPrivateProfileString(u"VERSION", u"ver:", u"", ini));
    EXPECT_EQ(1, GetPrivateProfileInt(u"FirstRun", u"First:", 0, ini));
}

TEST(ProfileFile, RemovingKeysAndSections)
{
    CTempFolder dir;
    const CString ini = dir.File(u"config.ini");
    WriteFileBytes(ini, "; comment\n[A]\nk1=1\nk2=2\n\n[B]\nk=3\n");
    ASSERT_TRUE(WritePrivateProfileString(u"A", u"k1", nullptr, ini));
    EXPECT_EQ(CString(u"-"), GetPrivateProfileString(u"A", u"k1", u"-", ini));
    EXPECT_EQ(CString(u"2"), GetPrivateProfileString(u"A", u"k2", u"-", ini));
    // The new key goes right after the section's last key, before the blank line that parts it
    // from [B].
    ASSERT_TRUE(WritePrivateProfileString(u"A", u"k3", u"new", ini));
    EXPECT_EQ("; comment\n[A]\nk2=2\nk3=new\n\n[B]\nk=3\n", ReadFileBytes(ini));
    // A null key removes the whole section together with its blank line; the comment above the
    // first section stays.
    ASSERT_TRUE(WritePrivateProfileString(u"A", nullptr, nullptr, ini));
    EXPECT_EQ("; comment\n[B]\nk=3\n", ReadFileBytes(ini));
}

TEST(ProfileFile, ValuesAreTrimmedUnquotedAndCut)
{
    CTempFolder dir;
    const CString ini = dir.File(u"x.ini");
    // The byte order mark, the CRLF line ends and the blanks around key and value must not reach
    // the caller. Quotes are dropped, but the blanks inside them are kept.
    WriteFileBytes(ini, "\xEF\xBB\xBF[S]\r\n  Folder: =  /home/图片 \r\nq=\"  padded  \"\r\nlong=abcdefgh\r\n");
    EXPECT_EQ(CString(u"/home/图片"), GetPrivateProfileString(u"S", u"Folder:", u"", ini));
    EXPECT_EQ(CString(u"  padded  "), GetPrivateProfileString(u"S", u"q", u"", ini));
    // The size counts the closing null, so 4 leaves room for three characters of abcdefgh.
    EXPECT_EQ(CString(u"abc"), GetPrivateProfileString(u"S", u"long", u"", ini, 4));
}

TEST(ProfileFile, IntegersReadAsFarAsTheyGo)
{
    CTempFolder dir;
    const CString ini = dir.File(u"x.ini");
    WriteFileBytes(
        ini, "[S]\na=35\nb=-12\nc=0x1F\nd=7px\ne=px\nf=\ng=+4\nh=-2147483648\ni=4294967295\nj=-0x80000000\n");
    // An empty value (f) gives the default 99, but text that starts with no digit (e) gives 0.
    // Values past the range of int wrap to 32 bits: 4294967295 is 0xFFFFFFFF and reads as -1.
    const std::pair<const char16_t*, int> cases[] = {{u"a", 35}, {u"b", -12}, {u"c", 31}, {u"d", 7}, {u"e", 0},
        {u"f", 99}, {u"g", 4}, {u"h", INT_MIN}, {u"i", -1}, {u"j", INT_MIN}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(expected, GetPrivateProfileInt(u"S", key, 99, ini)) << WideToUtf8(key);
}

TEST(ProfileFile, ConcurrentWritersLoseNothingAndReadersSeeWholeFiles)
{
    CTempFolder dir;
    const CString ini = dir.File(u"config.ini");
    constexpr int kThreads = 4;
    constexpr int kKeys = 40;
    std::atomic<bool> done{false};
    std::atomic<int> badReads{0};
    std::thread reader([&] {
        while (!done) {
            const CString v = GetPrivateProfileString(u"T0", u"k0", u"", ini);
            // Empty means that the key is not written yet. Any other text than v0 would come from
            // a file caught half written.
            if (!v.IsEmpty() && v != u"v0")
                ++badReads;
        }
    });
    std::vector<std::thread> writers;
    // Each writer has its own section, so no key is written twice, and a key missing at the end
    // means that one writer put back a file without another's change.
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            CString section;
            section.Format(u"T%d", t);
            for (int k = 0; k < kKeys; ++k) {
                CString key, value;
                key.Format(u"k%d", k);
                value.Format(u"v%d", k);
                WritePrivateProfileString(section, key, value, ini);
            }
        });
    for (auto& w : writers)
        w.join();
    // The reader loops until this is set, so it has to come before the join.
    done = true;
    reader.join();
    EXPECT_EQ(0, badReads.load());
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k) {
            CString section, key, value;
            section.Format(u"T%d", t);
            key.Format(u"k%d", k);
            value.Format(u"v%d", k);
            EXPECT_EQ(value, GetPrivateProfileString(section, key, u"", ini));
        }
}

// A file that no run of ours wrote (another program's pipe, a file grown by a fault to gigabytes) reads as the
// defaults, without waiting for a writer or taking its size in memory, and no write replaces it with one key.
TEST(ProfileFile, AFileNotOursReadsAsDefaultsAndIsLeftAsItIs)
{
    CTempFolder dir;
    const CString huge = dir.File(u"huge.ini");
    WriteFileBytes(huge, "[S]\nk=1\n");
    // The file grows to 2 to the 40th bytes without data being written. Its first lines still say
    // k=1, so getting the default shows that the whole file was refused.
    ASSERT_EQ(0, ::truncate(WideToUtf8(huge).c_str(), std::int64_t{1} << 40));
    const CString pipe = dir.File(u"pipe.ini");
    // Nobody opens the other end of this pipe, so a plain blocking open in the code under test
    // would hang here.
    ASSERT_EQ(0, ::mkfifo(WideToUtf8(pipe).c_str(), 0600));

    for (const CString& ini : {huge, pipe}) {
        SCOPED_TRACE(WideToUtf8(PathFileName(ini)));
        EXPECT_EQ(CString(u"-"), GetPrivateProfileString(u"S", u"k", u"-", ini));
        EXPECT_EQ(7, GetPrivateProfileInt(u"S", u"k", 7, ini));
        EXPECT_FALSE(WritePrivateProfileString(u"S", u"k", u"2", ini));
    }
    EXPECT_EQ(std::int64_t{1} << 40, GetFileSize(huge));
    // A write that replaced the path by a new file would leave a regular file in place of the
    // pipe.
    struct stat status {};
    ASSERT_EQ(0, ::stat(WideToUtf8(pipe).c_str(), &status));
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(ProfileFile, UnwritableLocationFails)
{
    CTempFolder dir;
    // The folder in the path does not exist, and a write does not create it.
    EXPECT_FALSE(WritePrivateProfileString(u"S", u"k", u"v", dir.File(u"missing/x.ini")));
}

} // namespace
