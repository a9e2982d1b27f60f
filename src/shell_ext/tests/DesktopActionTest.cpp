/*
 * Checks the desktop entry in two ways: as text built by DesktopActionEntry, and as the file that
 * registration installs and a test then runs. ExecArguments turns the Exec line back into an
 * argument list, so the quoting is judged by what a launcher would pass on. In the fixture a small
 * script takes the opener's place and records its arguments in a file. The environment has to be
 * set before the library registers, because the entry's place depends on it.
 */
#include "DesktopAction.h"
#include "ComTestSupport.h"
#include "FileSystem.h"
#include "MltShellModule.h"
#include "ServerLibrary.h"
#include "ShellExtTestValues.h"
#include "Sync.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

namespace {

using mlt::test::RunProgram;

const std::string kHost = MLT_SHELL_HOST_PATH;

// The Exec key read as a desktop's launcher reads it: the value's escapes first, then the quoting, then the
// field code %F replaced by the files.
std::vector<std::string> ExecArguments(const std::string& entry, const std::vector<std::string>& files)
{
    // A later Exec line replaces an earlier one; with none the result is empty.
    std::istringstream lines(entry);
    std::string line;
    std::string value;
    while (std::getline(lines, line))
        if (line.rfind("Exec=", 0) == 0)
            value = line.substr(5);
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            unescaped += value[i];
            continue;
        }
        const char next = value[++i];
        // A character without a special meaning stands for itself, so two backslashes give one.
        unescaped += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next == 's' ? ' ' : next;
    }
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < unescaped.size(); ++i) {
        const char ch = unescaped[i];
        if (quoted) {
            if (ch == '\\' && i + 1 < unescaped.size())
                current += unescaped[++i];
            else if (ch == '"')
                quoted = false;
            else
                current += ch;
        } else if (ch == ' ') {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            // Set at an opening quote too, so a pair of quotes with nothing between them counts as
            // an empty argument.
            inArgument = true;
            if (ch == '"')
                quoted = true;
            else
                current += ch;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    std::vector<std::string> expanded;
    for (const std::string& argument : arguments) {
        // %F must be the whole argument; each file then becomes one argument, whatever blanks its
        // name holds.
        if (argument == "%F") {
            expanded.insert(expanded.end(), files.begin(), files.end());
            continue;
        }
        std::string plain;
        // i++ yields the first sign and skips the second, so 100%% becomes 100%; a single sign is
        // copied.
        for (size_t i = 0; i < argument.size(); ++i)
            plain += argument[i] == '%' && i + 1 < argument.size() && argument[i + 1] == '%' ? argument[i++]
                                                                                             : argument[i];
        expanded.push_back(plain);
    }
    return expanded;
}

TEST(DesktopActionTest, EachPathIsOneArgumentOfTheCommand)
{
    // The path holds characters that quoting and field codes treat specially: quotes, dollar,
    // backtick, backslash and percent.
    const CString host = u"/opt/my \"host\" $HOME `x` back\\slash 100%/MltShellHost";
    const CString library = u"/opt/lib dir/MltShell.so";
    const std::string entry = DesktopActionEntry(host, library);
    EXPECT_NE(entry.find("\nName=Mirelto明星搜\n"), std::string::npos);
    EXPECT_NE(entry.find("\nMimeType=image/jpeg;"), std::string::npos);
    EXPECT_EQ(ExecArguments(entry, {"/p/a.jpg", "/p/b c.jpg"}),
        (std::vector<std::string>{WideToUtf8(host), WideToUtf8(library), "/p/a.jpg", "/p/b c.jpg"}));
}

// The file manager's road: the entry that registration installed runs the host, which loads the library, hands it
// the selected file and carries out its item; the desktop's opener gets the search address.
class DesktopRoadTest : public testing::Test {
protected:
    DesktopRoadTest()
        : m_dataHome("XDG_DATA_HOME", WideToUtf8(m_folder.File(u"data"))),
          m_path("PATH", WideToUtf8(m_folder.Path()) + ":/usr/bin:/bin")
    {
        const std::string record = WideToUtf8(m_folder.File(u"opened"));
        const CString opener = m_folder.File(u"xdg-open");
        // The record is written under another name and then renamed, so a waiting test cannot read
        // half of it.
        mlt::test::WriteFileBytes(opener,
            "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record + ".tmp\"\nmv \"" + record + ".tmp\" \"" + record
                + "\"\n");
        EXPECT_EQ(::chmod(WideToUtf8(opener).c_str(), 0755), 0);

        CServerLibrary library;
        EXPECT_EQ(library.Load(Utf8ToCString(kLibrary)), S_OK);
        EXPECT_EQ(library.RegisterServer(), S_OK);
        std::string entry;
        EXPECT_TRUE(ReadWholeFile(DesktopActionPath(), entry));
        m_entry = entry;
    }

    // What the opener was given, one line each after their count; empty when it was not run.
    std::string Opened()
    {
        const CString record = m_folder.File(u"opened");
        WaitUntil([&record] { return PathExists(record); }, mlt::test::kWaitPatience);
        std::string text;
        ReadWholeFile(record, text);
        return text;
    }

    CString Picture(const char16_t* name)
    {
        CString path = m_folder.File(name);
        mlt::test::WriteFileBytes(path, "picture");
        return path;
    }

    mlt::test::CTempRegistry m_registry;
    // Declared before the two variables below, whose values are made from its path.
    mlt::test::CTempFolder m_folder;
    mlt::test::CScopedEnvironment m_dataHome;
    // The folder comes first in PATH, so the script is found before a real xdg-open.
    mlt::test::CScopedEnvironment m_path;
    std::string m_entry;
};

TEST_F(DesktopRoadTest, ChoosingTheActionOnAPictureOpensItsSearch)
{
    const CString picture = Picture(u"trip \u00E9t\u00E9 & co.JPG");
    const std::vector<std::string> command = ExecArguments(m_entry, {WideToUtf8(picture)});
    ASSERT_EQ(command.front(), kHost);
    EXPECT_EQ(RunProgram(command), 0);
    // Replacing slashes is enough as long as the folder's path has no other character that gets
    // encoded.
    const std::string encodedFolder = [&] {
        std::string folder = WideToUtf8(m_folder.Path());
        std::string encoded;
        for (const char ch : folder)
            encoded += ch == '/' ? std::string("%2F") : std::string(1, ch);
        return encoded;
    }();
    // The count 1 shows that the blanks and '&' did not split the address.
    EXPECT_EQ(Opened(), "1\n" + kSearchPrefix + encodedFolder + "%2Ftrip %C3%A9t%C3%A9 & co.JPG&refer=\n");
}

TEST_F(DesktopRoadTest, NothingOpensForSeveralFilesOrAFileThatIsNoPicture)
{
    EXPECT_EQ(RunProgram(ExecArguments(m_entry, {WideToUtf8(Picture(u"a.jpg")), WideToUtf8(Picture(u"b.jpg"))})), 1);
    EXPECT_EQ(RunProgram(ExecArguments(m_entry, {WideToUtf8(Picture(u"notes.js"))})), 1);
    EXPECT_EQ(RunProgram({kHost, WideToUtf8(m_folder.File(u"missing.so")), WideToUtf8(Picture(u"c.jpg"))}), 2);
    // Asked directly, since Opened() would wait for a file that is not expected.
    EXPECT_FALSE(PathExists(m_folder.File(u"opened")));
}

} // namespace
