/*
 * Tests which targets ShellExecuteExW agrees to open and how they reach the desktop's opener. The
 * fixture tests replace the opener with a recording one, so nothing is launched and the targets
 * can be compared. The DesktopOpenerTest cases leave the real opener in place and steer it through
 * PATH, first to a script that writes down its arguments and then to a folder without any opener.
 */
#include "ShellExecute.h"

#include "ComTestSupport.h"
#include "FileSystem.h"
#include "RecordingOpener.h"
#include "Sync.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ShellExecuteTest : public testing::Test {
protected:
    // Returns what ShellExecuteExW reports; a null verb is passed on as null, which the tests
    // expect to work like "open" for a web address.
    BOOL Open(const char16_t* file, const char16_t* verb = u"open", const char16_t* parameters = nullptr)
    {
        SHELLEXECUTEINFOW info;
        info.lpVerb = verb;
        info.lpFile = file;
        info.lpParameters = parameters;
        info.nShow = SW_SHOWMAXIMIZED;
        return ShellExecuteExW(&info);
    }

    mlt::test::CRecordingOpenerScope m_opener;
    mlt::test::CTempFolder m_folder;
};

TEST_F(ShellExecuteTest, OpensWebAddressesAndExistingFilesOnly)
{
    // The leading dash would look like an option if the bare name were handed over.
    const CString picture = m_folder.File(u"-picture.jpg");
    mlt::test::WriteFileBytes(picture, "jpeg");
    EXPECT_TRUE(Open(u"http://example.test/a b?x=1&y=2"));
    EXPECT_TRUE(Open(u"HTTPS://example.test/", nullptr));
    EXPECT_TRUE(Open(picture));
    // Targets arrive unchanged: the space is not escaped and the capitals of the scheme stay.
    EXPECT_EQ(m_opener.Opened(),
        (std::vector<std::string>{"http://example.test/a b?x=1&y=2", "HTTPS://example.test/", WideToUtf8(picture)}));

    // Without this the three targets opened above would fail the final check for emptiness.
    m_opener.Clear();
    // Refused in turn: a program name, two schemes other than http and https, a file that does not
    // exist, a verb other than "open", and a call with parameters.
    EXPECT_FALSE(Open(u"iexplore"));
    EXPECT_FALSE(Open(u"file:///etc/passwd"));
    EXPECT_FALSE(Open(u"javascript:alert(1)"));
    EXPECT_FALSE(Open(m_folder.File(u"missing.jpg")));
    EXPECT_FALSE(Open(u"http://example.test/", u"print"));
    EXPECT_FALSE(Open(u"http://example.test/", u"open", u"--new-window"));
    EXPECT_TRUE(m_opener.Opened().empty());
}

TEST_F(ShellExecuteTest, ARelativeFileIsHandedOverWithItsFullPath)
{
    mlt::test::WriteFileBytes(m_folder.File(u"-h"), "not an option");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(ToFsPath(m_folder.Path()));
    EXPECT_TRUE(Open(u"-h"));
    // The working directory belongs to the whole process, so it is put back before the ASSERT
    // below can leave the test.
    std::filesystem::current_path(previous);
    ASSERT_EQ(m_opener.Opened().size(), 1u);
    EXPECT_EQ(m_opener.Opened()[0].front(), '/');
}

// The desktop's opener receives the target as one argument, whatever it holds.
TEST(DesktopOpenerTest, XdgOpenGetsTheTargetAsItsOneArgument)
{
    mlt::test::CTempFolder folder;
    const CString record = folder.File(u"arguments");
    const CString opener = folder.File(u"xdg-open");
    // The script writes the argument count and then one argument per line. It fills a temporary
    // file and renames it, so once the record exists it is complete and the wait below cannot
    // catch it half written.
    mlt::test::WriteFileBytes(opener,
        "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + WideToUtf8(record) + ".tmp\"\nmv \"" + WideToUtf8(record)
            + ".tmp\" \"" + WideToUtf8(record) + "\"\n");
    ASSERT_EQ(::chmod(WideToUtf8(opener).c_str(), 0755), 0);
    const char* oldPath = std::getenv("PATH");
    // The folder comes first so that this xdg-open wins; the old PATH stays behind it because the
    // script needs mv.
    mlt::test::CScopedEnvironment path("PATH", WideToUtf8(folder.Path()) + ":" + (oldPath ? oldPath : ""));

    // A shell would split this at the space and semicolon and run the substitutions; the record
    // must show a count of 1 and the unchanged text.
    const char16_t* address = u"http://example.test/x?imgurl=a b;$(touch pwned)&refer=`id`";
    SHELLEXECUTEINFOW info;
    info.lpFile = address;
    ASSERT_TRUE(ShellExecuteExW(&info));
    WaitUntil([&record] { return PathExists(record); }, mlt::test::kWaitPatience);
    EXPECT_EQ(mlt::test::ReadFileBytes(record), "1\n" + WideToUtf8(address) + "\n");
    EXPECT_FALSE(PathExists(folder.File(u"pwned")));
}

TEST(DesktopOpenerTest, AMissingOpenerIsReported)
{
    mlt::test::CTempFolder emptyFolder;
    // PATH names just an empty folder, so no xdg-open can be found and the call has to return
    // FALSE.
    mlt::test::CScopedEnvironment path("PATH", WideToUtf8(emptyFolder.Path()));
    SHELLEXECUTEINFOW info;
    info.lpFile = u"http://example.test/";
    EXPECT_FALSE(ShellExecuteExW(&info));
}

} // namespace
