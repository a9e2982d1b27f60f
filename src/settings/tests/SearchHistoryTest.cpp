/*
 * Exercises the search history through its ini file in a fresh program folder: tests write raw
 * text, load it into a history object, and compare the texts or the bytes saved back. A load goes
 * by the stored count and closes gaps, so the texts are renumbered from 0 on the next save.
 * Remembering reports true just when the list has grown.
 */
#include "SearchHistory.h"

#include "SettingsFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using mlt::test::ReadFileBytes;
using mlt::test::WriteFileBytes;

namespace {

class SearchHistoryTest : public SettingsFixture {
protected:
    void WriteHistoryFile(const std::string& text) { WriteFileBytes(SearchHistoryFile(), text); }

    // Uses a new history object each time, so the result can come from the file alone.
    std::vector<CString> Loaded()
    {
        CSearchHistory history;
        history.Load(SearchHistoryFile());
        return history.Texts();
    }
};

TEST_F(SearchHistoryTest, LivesInTheProgramFolder)
{
    EXPECT_EQ(File(u"search.ini"), SearchHistoryFile());
}

TEST_F(SearchHistoryTest, ReadsTheCountedTextsInOrderSkippingEmptyOnes)
{
    const struct {
        std::string file;
        std::vector<CString> texts;
    } cases[] = {
        {"", {}},
        {"[SearchString]\nNumber:=3\nPath 0:=海边\nPath 1:=\nPath 2:=Beach 2023\n", {u"海边", u"Beach 2023"}},
        // Gaps are skipped, keys past the count are not read, and an entry holds at most 259 characters.
        {"[SearchString]\nNumber:=4\nPath 3:=last\nPath 0:=first\nPath 4:=beyond\n", {u"first", u"last"}},
        {"[SearchString]\nNumber:=-2\nPath 0:=ignored\n", {}},
        {"[SearchString]\nNumber:=1\nPath 0:=" + std::string(300, 'x') + "\n", {CString(std::u16string(259, u'x'))}},
    };
    for (const auto& c : cases) {
        // The first case writes nothing, so it covers a missing file; later cases overwrite the
        // file of the one before.
        if (!c.file.empty())
            WriteHistoryFile(c.file);
        EXPECT_EQ(c.texts, Loaded()) << c.file;
    }
}

TEST_F(SearchHistoryTest, RemembersEachTextOnceAndAtMostEleven)
{
    CSearchHistory history;
    EXPECT_FALSE(history.Remember(u"")) << "an empty search is not worth a row of the list";
    EXPECT_TRUE(history.Remember(u"猫"));
    EXPECT_TRUE(history.Remember(u"dog"));
    EXPECT_FALSE(history.Remember(u"猫")) << "a repeated search keeps its place";
    EXPECT_TRUE(history.Remember(u"Dog")) << "texts compare exactly";
    // Three texts are held by now, so with a limit of eleven this adds eight more, "d" to "k", and
    // the list is full.
    for (int i = 3; i < CSearchHistory::kMaxTexts; ++i)
        EXPECT_TRUE(history.Remember(CString(std::u16string(1, static_cast<char16_t>(u'a' + i)))));
    EXPECT_FALSE(history.Remember(u"twelfth")) << "searched, but not remembered";
    ASSERT_EQ(CSearchHistory::kMaxTexts, static_cast<int>(history.Texts().size()));
    EXPECT_EQ(CString(u"猫"), history.Texts().front());
    EXPECT_EQ(CString(u"Dog"), history.Texts()[2]);
}

TEST_F(SearchHistoryTest, WritesTheTextsBackCountedFromZero)
{
    // Keys 0, 2 and 3 are absent, so three texts load; a fourth makes the saved count 4 and the
    // keys 0 to 3.
    WriteHistoryFile("[SearchString]\nNumber:=6\nPath 1:=一\nPath 4:=二\nPath 5:=三\n");
    CSearchHistory history;
    history.Load(SearchHistoryFile());
    ASSERT_TRUE(history.Remember(u"四 «quoted»"));
    ASSERT_TRUE(history.Save(SearchHistoryFile()));

    EXPECT_EQ(std::vector<CString>({u"一", u"二", u"三", u"四 «quoted»"}), Loaded());
    const std::string written = ReadFileBytes(SearchHistoryFile());
    EXPECT_NE(std::string::npos, written.find("Number:=4")) << written;
    EXPECT_NE(std::string::npos, written.find("Path 0:=一")) << written;
    // The old fifth and sixth keys stay in the file, but the count no longer reaches them.
    EXPECT_NE(std::string::npos, written.find("Path 5:=三")) << written;
}

TEST_F(SearchHistoryTest, ADamagedCountDoesNotHoldUpTheStart)
{
    // Key 999 is still read, so the cap on the count must stay at 1000 or above.
    WriteHistoryFile("[SearchString]\nNumber:=2147483647\nPath 0:=kept\nPath 999:=last read\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(std::vector<CString>({u"kept", u"last read"}), Loaded());
    // Reading up to the damaged count would take far longer than the patience.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(mlt::test::kWaitPatience));
}

TEST_F(SearchHistoryTest, AnUnwritableFileIsReported)
{
    CSearchHistory history;
    ASSERT_TRUE(history.Remember(u"x"));
    // The parent folder does not exist, and saving neither creates it nor hides the failure.
    EXPECT_FALSE(history.Save(File(u"missing folder/search.ini")));
}

} // namespace
