// The main window's sharing commands over a folder of the test's pictures: e-mail through a mail launcher that
// notes its arguments, the screen saver's folder, and the wallpaper in GSettings' keyfile backend.

#include "CommandsFrameFixture.h"

#include "DesktopProgram.h"
#include "MapiMailer.h"
#include "ProgramCommandIds.h"
#include "ProgramFolder.h"
#include "ScreenSaverFolder.h"
#include "StringTable.h"

#include <sys/stat.h>

#include <algorithm>
#include <regex>

namespace {

constexpr UINT kNoMailProgramText = 30457;
constexpr UINT kScreenSaverFolderIsLinkText = 30458;

// Fixture for commands that start outside programs or write to the user's home. A folder of the
// test's own stands first on the search path, so a script put there is found before an installed
// program of the same name, and HOME leads to a second temporary folder.
class MainFrameShare : public CommandsFrameFixture {
public:
    void SetUp() override
    {
        CommandsFrameFixture::SetUp();
        // The system's folders stay behind the test's one, because programs such as gsettings must
        // still be found. The fallback serves a run that has no PATH at all.
        const std::string systemPath = m_environment.Original("PATH").value_or("/usr/bin:/bin");
        mlt::test::CEnvironmentKeeper::Set("PATH", WideToUtf8(m_tools.Path()) + ":" + systemPath);
        mlt::test::CEnvironmentKeeper::Set("HOME", WideToUtf8(m_home.Path()));
    }

    // A folder of that many pictures, shown and all selected.
    CString ShowAndSelectPictures(int count)
    {
        std::vector<CString> names;
        for (int number = 1; number <= count; ++number)
            names.push_back(Utf8ToCString("picture-" + std::to_string(number) + ".jpg"));
        // The pointers lead into the strings of names, so they are taken only once that vector is
        // complete, and it has to outlive the MakeFolder call.
        std::vector<const char16_t*> nameTexts;
        for (const CString& name : names)
            nameTexts.push_back(name);
        const CString folder = MakeFolder(u"shared", nameTexts);
        Open();
        LogMessageBoxes();
        EXPECT_TRUE(ShowFolder(folder));
        g_thumbnailPanel.SelectAll();
        return folder;
    }

    // A mail launcher that writes its arguments, each ended by a zero byte, to a file.
    void AddMailRecorder()
    {
        const CString launcher = m_tools.File(u"xdg-email");
        // The shell's printf repeats its format for each argument, so one format string ends them
        // all with a zero byte. A newline could not separate them, since the message body has
        // newlines of its own.
        mlt::test::WriteFileBytes(
            launcher, "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + WideToUtf8(MailArgumentsFile()) + "'\n");
        // A launcher without the execute bit could not be started. A failed assertion here leaves
        // only this helper, not the test that called it.
        ASSERT_EQ(::chmod(WideToUtf8(launcher).c_str(), 0755), 0);
    }
    CString MailArgumentsFile() const { return m_tools.File(u"mail-arguments"); }
    std::vector<std::string> MailArguments() const
    {
        std::vector<std::string> arguments;
        // No file means that the launcher never ran, which reads as an empty list.
        if (!PathExists(MailArgumentsFile()))
            return arguments;
        const std::string bytes = mlt::test::ReadFileBytes(MailArgumentsFile());
        // Each zero byte closes one argument, so empty arguments are kept and bytes after the last
        // zero are dropped: "a", zero, zero gives "a" and an empty string.
        for (std::size_t start = 0, end = 0; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            arguments.push_back(bytes.substr(start, end - start));
        return arguments;
    }

    // Names each variable that SetUp or a test of this fixture sets.
    mlt::test::CEnvironmentKeeper m_environment{
        "PATH", "HOME", "XDG_CURRENT_DESKTOP", "XDG_CONFIG_HOME", "GSETTINGS_BACKEND"};
    mlt::test::CTempFolder m_tools;
    mlt::test::CTempFolder m_home;
};

TEST(PictureMailBody, CountsAndListsThePicturesByFileName)
{
    // The layout is written out in full, blank lines included, and only the address at the end is
    // read from the string table. The two pictures lie in different folders, which shows that the
    // body drops the folder from each path.
    const std::string expected = "您发送了 2 幅图片.\n\n\n"
                                 "    1.  x.jpg\n\n"
                                 "    2.  y.png\n\n"
                                 "\n\n来自Mirelto的图片.\n请访问这里: "
        + WideToUtf8(LoadStringResource(41359));
    EXPECT_EQ(expected, WideToUtf8(MakePictureMailBody({u"/a/x.jpg", u"/b/y.png"})));
}

TEST_F(MainFrameShare, TwentyPicturesGoIntoOneMessage)
{
    AddMailRecorder();
    const CString folder = ShowAndSelectPictures(20);
    Command(command_ids::kSendByEmailCommand);
    const std::vector<std::string> arguments = MailArguments();
    // Five leading arguments (the encoding switch, the subject and the body with their options)
    // and then an option and a path for each picture: 5 + 2 × 20 = 45.
    ASSERT_EQ(5u + 2 * 20, arguments.size());
    EXPECT_EQ((std::vector<std::string>{"--utf8", "--subject", "来自Mirelto的图片", "--body"}),
        std::vector<std::string>(arguments.begin(), arguments.begin() + 4));
    EXPECT_TRUE(arguments[4].starts_with("您发送了 20 幅图片.\n\n\n    1.  ")) << arguments[4];
    std::vector<std::string> attached;
    // The pairs start behind the body at index 5. The test on index + 1 keeps an option without a
    // path from reading past the end.
    for (std::size_t index = 5; index + 1 < arguments.size(); index += 2) {
        EXPECT_EQ("--attach", arguments[index]);
        attached.push_back(arguments[index + 1]);
    }
    // The order of the attachments is left open, and the binary search needs them sorted. With
    // twenty pairs counted above and twenty different paths found, no picture is missing or
    // attached twice.
    std::sort(attached.begin(), attached.end());
    for (int number = 1; number <= 20; ++number)
        EXPECT_TRUE(std::binary_search(
            attached.begin(), attached.end(), WideToUtf8(folder) + "/picture-" + std::to_string(number) + ".jpg"))
            << number;
    EXPECT_TRUE(LoggedMessages().empty());
}

// One picture more than the twenty that the test above sends. Neither command may leave a trace,
// so both the launcher's file and the screen saver's folder must be absent, and the two refusals
// are logged in the order of the commands.
TEST_F(MainFrameShare, TwentyOnePicturesAreRefusedForMailAndForTheScreenSaver)
{
    AddMailRecorder();
    ShowAndSelectPictures(21);
    Command(command_ids::kSendByEmailCommand);
    Command(command_ids::kMakeScreenSaverCommand);
    EXPECT_FALSE(PathExists(MailArgumentsFile()));
    EXPECT_FALSE(PathExists(ProgramFile(u"Screensaver")));
    EXPECT_EQ((std::vector<std::string>{WideToUtf8(LoadStringResource(41403)), WideToUtf8(LoadStringResource(41402))}),
        LoggedMessages());
}

TEST_F(MainFrameShare, WithoutAMailProgramTheUserIsTold)
{
    ShowAndSelectPictures(2);
    const std::vector<std::string> told{WideToUtf8(LoadStringResource(kNoMailProgramText))};
    // No launcher at all, then a launcher that finds no mail program.
    mlt::test::CEnvironmentKeeper::Set("PATH", WideToUtf8(m_tools.Path()));
    // The search path now holds only the test's still empty folder, so a launcher installed on the
    // machine cannot be found.
    Command(command_ids::kSendByEmailCommand);
    EXPECT_EQ(told, LoggedMessages());
    const CString launcher = m_tools.File(u"xdg-email");
    // The script names its shell by full path and uses only a built-in command, so it runs even
    // with the shortened search path.
    mlt::test::WriteFileBytes(launcher, "#!/bin/sh\nexit 3\n");
    ASSERT_EQ(::chmod(WideToUtf8(launcher).c_str(), 0755), 0);
    // Both failures give the same text; without this the second comparison would also see the
    // first message.
    ForgetMessages();
    Command(command_ids::kSendByEmailCommand);
    EXPECT_EQ(told, LoggedMessages());
}

TEST_F(MainFrameShare, TheScreenSaverFolderHoldsRandomlyNamedCopiesOfTheChosenPicturesOnly)
{
    const CString saverFolder = ProgramFile(u"Screensaver");
    // A file from an earlier run must go, while the sub-folder made next must survive the refill.
    mlt::test::WriteFileBytes(PathJoin(saverFolder, u"left-over.jpg"), "old");
    ASSERT_TRUE(CreateFolder(PathJoin(saverFolder, u"kept")));
    const CString folder = ShowAndSelectPictures(2);
    // xscreensaver installed: pointed at the folder, nothing to tell.
    const CString saver = m_tools.File(u"xscreensaver");
    mlt::test::WriteFileBytes(saver, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(WideToUtf8(saver).c_str(), 0755), 0);

    Command(command_ids::kMakeScreenSaverCommand);
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(saverFolder)))
        copies.push_back(entry.path().filename().string());
    std::sort(copies.begin(), copies.end());
    ASSERT_EQ(3u, copies.size()) << "two copies and the kept sub-folder";
    // The copies' names begin with digits, which sort before letters, so the sub-folder comes
    // last.
    EXPECT_EQ("kept", copies[2]);
    const std::regex randomName("[0-9]{1,5}_[0-9]{1,5}\\.jpg");
    for (std::size_t index = 0; index < 2; ++index)
        EXPECT_TRUE(std::regex_match(copies[index], randomName)) << copies[index];
    // With random names the first copy may be of either picture, so comparing sizes relies on both
    // test pictures being equally long.
    EXPECT_EQ(mlt::test::ReadFileBytes(folder + u"/picture-1.jpg").size(),
        mlt::test::ReadFileBytes(PathJoin(saverFolder, Utf8ToCString(copies[0]))).size());
    EXPECT_NE(std::string::npos,
        mlt::test::ReadFileBytes(m_home.File(u".xscreensaver")).find("imageDirectory:\t" + WideToUtf8(saverFolder)));
    EXPECT_TRUE(LoggedMessages().empty());
}

// The folder made a link to one of the user's, for the screen saver to show it: the files there are the user's,
// and the folder stays as the user made it.
TEST_F(MainFrameShare, TheScreenSaverFolderMadeALinkKeepsTheFilesItLeadsTo)
{
    const CString users = m_home.File(u"best");
    mlt::test::WriteFileBytes(PathJoin(users, u"photo.jpg"), "photo");
    const CString saverFolder = ProgramFile(u"Screensaver");
    // The link has to stand in the folder's place before the command runs.
    std::filesystem::create_directory_symlink(ToFsPath(users), ToFsPath(saverFolder));
    ShowAndSelectPictures(1);
    Command(command_ids::kMakeScreenSaverCommand);
    EXPECT_EQ("photo", mlt::test::ReadFileBytes(PathJoin(users, u"photo.jpg")));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(users)))
        names.push_back(entry.path().filename().string());
    // The exact list covers both directions: the user's file was not cleared away and no picture
    // was added.
    EXPECT_EQ(std::vector<std::string>{"photo.jpg"}, names) << "no copy went in";
    CString expected;
    expected.Format(LoadStringResource(kScreenSaverFolderIsLinkText), saverFolder);
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(expected)}, LoggedMessages());
}

// A copy never takes the place of a file in the folder: one under its name, or the user's through a folder made a
// link.
TEST(ScreenSaverFolder, ACopyReplacesNoFile)
{
    const mlt::test::CTempFolder pictures;
    const CString picture = pictures.File(u"sea.jpg");
    mlt::test::WriteFileBytes(picture, "new picture");

    const mlt::test::CTempFolder saver;
    mlt::test::WriteFileBytes(saver.File(u"sea.jpg"), "copied before");
    // FALSE keeps the picture's own name, which is already taken here, so the copy has to move on
    // to "sea (2).jpg".
    CopyToScreenSaverFolder({picture}, saver.Path(), FALSE);
    EXPECT_EQ("copied before", mlt::test::ReadFileBytes(saver.File(u"sea.jpg")));
    EXPECT_EQ("new picture", mlt::test::ReadFileBytes(saver.File(u"sea (2).jpg"))) << "under a free name";

    const mlt::test::CTempFolder users;
    const CString linked = pictures.File(u"linked");
    std::filesystem::create_directory_symlink(ToFsPath(users.Path()), ToFsPath(linked));
    // The link is refused whichever way the copies are named.
    for (const BOOL randomNames : {TRUE, FALSE}) {
        CopyToScreenSaverFolder({picture}, linked, randomNames);
        EXPECT_TRUE(std::filesystem::is_empty(ToFsPath(users.Path()))) << "nothing copied through the link";
    }
}

TEST_F(MainFrameShare, WithoutAPictureScreenSaverTheCopiesAreMadeAndTheUserTold)
{
    // Leaves out the system's folders, so that an xscreensaver installed on the machine does not
    // change the outcome.
    mlt::test::CEnvironmentKeeper::Set("PATH", WideToUtf8(m_tools.Path()));
    ShowAndSelectPictures(1);
    Command(command_ids::kMakeScreenSaverCommand);
    const CString saverFolder = ProgramFile(u"Screensaver");
    // Asking this of a folder that does not exist throws, so the test also fails if the folder was
    // never made.
    EXPECT_FALSE(std::filesystem::is_empty(ToFsPath(saverFolder)));
    CString expected;
    expected.Format(LoadStringResource(30456), saverFolder);
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(expected)}, LoggedMessages());
}

TEST_F(MainFrameShare, TheCurrentPictureBecomesTheDesktopsWallpaper)
{
    if (!IsProgramOnPath("gsettings"))
        GTEST_SKIP() << "gsettings is not installed";
    mlt::test::CEnvironmentKeeper::Set("XDG_CURRENT_DESKTOP", "GNOME");
    // The keyfile backend stores settings in a file below XDG_CONFIG_HOME, here in the test's
    // home, so the desktop of whoever runs the test keeps its wallpaper. The program's write and
    // the read below must see the same variables.
    mlt::test::CEnvironmentKeeper::Set("GSETTINGS_BACKEND", "keyfile");
    mlt::test::CEnvironmentKeeper::Set("XDG_CONFIG_HOME", WideToUtf8(m_home.File(u"config")));
    ShowAndSelectPictures(2);
    const CString current = g_thumbnailPanel.GetCurrentPath();
    ASSERT_FALSE(current.IsEmpty());
    const auto get = [](const char* key) {
        std::string value;
        RunDesktopProgram({"gsettings", "get", "org.gnome.desktop.background", key}, 5000, &value);
        return value;
    };
    Command(command_ids::kWallpaperTileCommand);
    // gsettings prints a string value in single quotes and ends it with a newline, hence both in
    // the expected text.
    EXPECT_EQ("'file://" + WideToUtf8(current) + "'\n", get("picture-uri"));
    EXPECT_EQ("'wallpaper'\n", get("picture-options"));
    // Run after the tile command, so the option has to change from the value just checked.
    Command(command_ids::kWallpaperDefaultCommand);
    EXPECT_EQ("'stretched'\n", get("picture-options"));
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(MainFrameShare, AnUnknownDesktopIsToldAndNothingRuns)
{
    mlt::test::CEnvironmentKeeper::Set("XDG_CURRENT_DESKTOP", "Hyprland");
    ShowAndSelectPictures(1);
    Command(command_ids::kWallpaperTileCommand);
    // Comparing the whole list also shows that the user is told just once.
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(LoadStringResource(30455))}, LoggedMessages());
}

} // namespace
