// The desktop's programs as the mail, wallpaper and screen-saver stand-ins run them: recorder scripts on PATH
// take their place and note every argument, and the real gsettings runs over its keyfile backend in a home of
// the test's own.

#include "DesktopProgram.h"
#include "DesktopWallpaper.h"
#include "FileSystem.h"
#include "MailComposer.h"
#include "PictureScreenSaver.h"
#include "Sync.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Call = std::vector<std::string>;

// The variables the desktop's programs read, set for one test and put back after it.
class DesktopTest : public ::testing::Test {
protected:
    // The tools folder goes first on PATH, so a recorder there is found before an installed
    // program of the same name. The picture's name has an apostrophe and spaces, which makes every
    // test that passes it on check the quoting as well.
    void SetUp() override
    {
        // The recorders need sh and cat, so a run without PATH falls back to the usual system
        // folders.
        m_systemPath = m_environment.Original("PATH").value_or("/usr/bin:/bin");
        SetVariable("HOME", WideToUtf8(m_home.Path()));
        SetVariable("PATH", WideToUtf8(m_tools.Path()) + ":" + m_systemPath);
        m_picture = m_pictures.File(u"it's a picture.jpg");
        mlt::test::WriteFileBytes(m_picture, "jpeg");
    }

    // Only names that m_environment lists are set through here, as those are the ones put back
    // after the test.
    static void SetVariable(const char* name, const std::string& value)
    {
        mlt::test::CEnvironmentKeeper::Set(name, value);
    }

    // A program of that name that notes its arguments, prints what "<name>.out" holds and exits with the status
    // "<name>.exit" holds (0 without one).
    void AddRecorder(const char* name)
    {
        // All recorders of a test append to one log, so it also keeps the order of calls between
        // different programs.
        const std::string log = WideToUtf8(m_tools.File(u"calls"));
        const CString program = PathJoin(m_tools.Path(), Utf8ToCString(name));
        // Each argument is preceded by the byte octal 037 and each call ended by 036, so spaces,
        // quotes and line breaks inside arguments come through unharmed: "tool --list" is noted as
        // tool, 037, --list, 036. The output and the status are looked up beside the script when
        // it runs, so a test may set or change them after the recorder was added.
        mlt::test::WriteFileBytes(program,
            "#!/bin/sh\n{ printf '%s' \"${0##*/}\"; for a in \"$@\"; do printf '\\037%s' \"$a\"; done; "
            "printf '\\036'; } >> '"
                + log + "'\n[ -f \"$0.out\" ] && cat \"$0.out\"\nexit $(cat \"$0.exit\" 2>/dev/null || echo 0)\n");
        // Without the execute bit the script could not be started from PATH.
        ASSERT_EQ(::chmod(WideToUtf8(program).c_str(), 0755), 0);
    }
    void SetRecorderOutput(const char* name, const std::string& output)
    {
        mlt::test::WriteFileBytes(PathJoin(m_tools.Path(), Utf8ToCString(name)) + u".out", output);
    }
    void SetRecorderExit(const char* name, int code)
    {
        mlt::test::WriteFileBytes(PathJoin(m_tools.Path(), Utf8ToCString(name)) + u".exit", std::to_string(code));
    }

    // Splits the log into one list per call, the program's name first and its arguments after it.
    // No log means that no recorder ran, which gives an empty list.
    std::vector<Call> Calls() const
    {
        const CString log = m_tools.File(u"calls");
        std::vector<Call> calls;
        if (!PathExists(log))
            return calls;
        const std::string bytes = mlt::test::ReadFileBytes(log);
        std::size_t start = 0;
        // Only calls closed by their 036 byte are taken; anything after the last one is ignored.
        for (std::size_t end = bytes.find('\036'); end != std::string::npos; end = bytes.find('\036', start)) {
            Call call;
            std::size_t field = start;
            // The search runs over the whole log, so the bound by end keeps it from taking
            // arguments of the next call.
            for (std::size_t next = bytes.find('\037', field); next != std::string::npos && next < end;
                 next = bytes.find('\037', field)) {
                call.push_back(bytes.substr(field, next - field));
                field = next + 1;
            }
            // The last field is ended by the call's own end mark. For tool, 037, --list, 036 the
            // loop above takes "tool" from 0 to 4, and this line takes "--list" from 5 to 11; the
            // next call then starts at 12.
            call.push_back(bytes.substr(field, end - field));
            calls.push_back(call);
            start = end + 1;
        }
        return calls;
    }

    std::string PicturePath() const { return WideToUtf8(m_picture); }

    // Declared first, so it is constructed before SetUp changes any variable and destroyed after
    // the folders below.
    mlt::test::CEnvironmentKeeper m_environment{
        "PATH", "HOME", "XDG_CURRENT_DESKTOP", "XDG_CONFIG_HOME", "GSETTINGS_BACKEND"};
    // Kept apart so that a test can take the system's programs off PATH and bring them back.
    std::string m_systemPath;
    mlt::test::CTempFolder m_home;
    mlt::test::CTempFolder m_tools;
    mlt::test::CTempFolder m_pictures;
    CString m_picture;
};

// --- Running the desktop's programs.

// The program runs for as long as its hold file is there. The hold goes once the run has returned, or after the
// patience: a run that waited for the program's end would then find it finished.
TEST_F(DesktopTest, AProgramThatTakesLongIsLeftRunningWithoutHoldingUpTheCaller)
{
    const CString hold = m_tools.File(u"hold");
    mlt::test::WriteFileBytes(hold, "");
    const CString slow = m_tools.File(u"slow-program");
    // The script looks for the hold file every 0.05 seconds and ends by itself once the file is
    // deleted, so it doesn't outlive the test for long.
    mlt::test::WriteFileBytes(slow, "#!/bin/sh\nwhile [ -e '" + WideToUtf8(hold) + "' ]; do sleep 0.05; done\n");
    ASSERT_EQ(::chmod(WideToUtf8(slow).c_str(), 0755), 0);
    CEvent returned(true, false);
    std::thread letGo([&] {
        returned.Wait(mlt::test::kWaitPatience);
        DeleteFile(hold);
    });
    // The hold is still there when the limit of 200 runs out, so the call has to come back while
    // the program runs.
    const DesktopProgramRun run = RunDesktopProgram({"slow-program"}, 200);
    // The event and the join come before the check because the thread uses locals of this test,
    // and a std::thread destroyed without a join ends the whole process.
    returned.SetEvent();
    letGo.join();
    EXPECT_EQ(DesktopProgramRun::Outcome::StillRunning, run.outcome);
}

TEST_F(DesktopTest, AProgramsExitStatusAndOutputAreReported)
{
    AddRecorder("tool");
    SetRecorderOutput("tool", "listed\n");
    SetRecorderExit("tool", 4);
    std::string output;
    const DesktopProgramRun run = RunDesktopProgram({"tool", "--list"}, 5000, &output);
    EXPECT_EQ(DesktopProgramRun::Outcome::Finished, run.outcome);
    EXPECT_EQ(4, run.exitCode);
    EXPECT_EQ("listed\n", output);
    // A program that can't be found has an outcome of its own, so it isn't mistaken for one that
    // ran and failed.
    EXPECT_EQ(DesktopProgramRun::Outcome::NotStarted, RunDesktopProgram({"no-such-program-here"}, 5000).outcome);
}

// --- Mail.

TEST_F(DesktopTest, TheMailLauncherGetsSubjectBodyAndEachExistingAttachmentAsArguments)
{
    AddRecorder("xdg-email");
    // A shell that read this name would run the command inside it. It has to arrive as part of one
    // argument, and since the full path is passed, the leading dash can't be taken for an option.
    const CString second = m_pictures.File(u"-second; $(touch pwned).png");
    mlt::test::WriteFileBytes(second, "png");
    const CString gone = m_pictures.File(u"gone.jpg");
    // The file "gone" is never written, so it gets no --attach, yet the message is still composed
    // with the other two in their order.
    ASSERT_TRUE(ComposeMail(u"来自Mirelto的图片", u"line one\n\n\"quoted\" $HOME `id`", {m_picture, gone, second}));
    const std::vector<Call> expected{{"xdg-email", "--utf8", "--subject", "来自Mirelto的图片", "--body",
        "line one\n\n\"quoted\" $HOME `id`", "--attach", PicturePath(), "--attach", WideToUtf8(second)}};
    EXPECT_EQ(expected, Calls());
    EXPECT_FALSE(PathExists(PathJoin(m_tools.Path(), u"pwned")));
}

TEST_F(DesktopTest, NoMailLauncherOrNoMailProgramFailsTheMessage)
{
    // Only the tools folder, still without a recorder, is searched, so even an installed launcher
    // is not found.
    SetVariable("PATH", WideToUtf8(m_tools.Path()));
    EXPECT_FALSE(ComposeMail(u"subject", u"body", {m_picture}));
    // The launcher's answer when it finds no mail program.
    SetVariable("PATH", WideToUtf8(m_tools.Path()) + ":" + m_systemPath);
    // The system's folders had to be back on PATH first, because the recorder runs cat to read its
    // exit status.
    AddRecorder("xdg-email");
    SetRecorderExit("xdg-email", 3);
    EXPECT_FALSE(ComposeMail(u"subject", u"body", {m_picture}));
}

// --- Wallpaper.

TEST(DesktopKindTest, TheFirstKnownDesktopOfTheListCounts)
{
    // This test doesn't use the fixture, so it needs its own keeper to put the variable back.
    const mlt::test::CEnvironmentKeeper environment{"XDG_CURRENT_DESKTOP"};
    // The list is split at colons and read from the left: "ubuntu" is unknown and passed over, so
    // GNOME counts, while in "Budgie:GNOME" Budgie comes first and wins. Case doesn't matter, but
    // a name must match as a whole, so "GNOMEish" is nothing known.
    const std::vector<std::pair<const char*, DesktopKind>> cases{
        {"GNOME", DesktopKind::Gnome},
        {"ubuntu:GNOME", DesktopKind::Gnome},
        {"Budgie:GNOME", DesktopKind::Budgie},
        {"X-Cinnamon", DesktopKind::Cinnamon},
        {"MATE", DesktopKind::Mate},
        {"XFCE", DesktopKind::Xfce},
        {"KDE", DesktopKind::Plasma},
        {"kde", DesktopKind::Plasma},
        {"sway", DesktopKind::Unknown},
        {"", DesktopKind::Unknown},
        {"GNOMEish:Hyprland", DesktopKind::Unknown},
    };
    for (const auto& [names, desktop] : cases) {
        ::setenv("XDG_CURRENT_DESKTOP", names, 1);
        EXPECT_EQ(desktop, CurrentDesktop()) << names;
    }
    ::unsetenv("XDG_CURRENT_DESKTOP");
    // An unset variable, for which getenv returns null, must give the same answer as the empty one
    // in the table.
    EXPECT_EQ(DesktopKind::Unknown, CurrentDesktop());
}

TEST_F(DesktopTest, EachGSettingsDesktopGetsItsOwnKeysInEachStyle)
{
    AddRecorder("gsettings");
    // The address is percent-encoded, so the apostrophe becomes %27 and nothing inside the quotes
    // needs escaping. MATE gets a plain path instead, where the apostrophe stays and must have a
    // backslash before it to keep the quoted value from ending early.
    const std::string address = "'file://" + WideToUtf8(m_pictures.Path()) + "/it%27s%20a%20picture.jpg'";
    const std::string quotedPath = "'" + WideToUtf8(m_pictures.Path()) + "/it\\'s a picture.jpg'";
    struct Case {
        const char* desktop;
        int style;
        std::vector<Call> calls;
    };
    // Styles 0, 1 and 2 become 'centered', 'wallpaper' and 'stretched'. The expected calls are
    // compared in order, the options before the picture. Only the GNOME schema, which Budgie
    // shares, has a second key for the dark style.
    const std::vector<Case> cases{
        {"GNOME", 0,
            {{"gsettings", "set", "org.gnome.desktop.background", "picture-options", "'centered'"},
                {"gsettings", "set", "org.gnome.desktop.background", "picture-uri", address},
                {"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", address}}},
        {"Budgie:GNOME", 1,
            {{"gsettings", "set", "org.gnome.desktop.background", "picture-options", "'wallpaper'"},
                {"gsettings", "set", "org.gnome.desktop.background", "picture-uri", address},
                {"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", address}}},
        {"X-Cinnamon", 2,
            {{"gsettings", "set", "org.cinnamon.desktop.background", "picture-options", "'stretched'"},
                {"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri", address}}},
        {"MATE", 1,
            {{"gsettings", "set", "org.mate.background", "picture-options", "'wallpaper'"},
                {"gsettings", "set", "org.mate.background", "picture-filename", quotedPath}}},
    };
    // The recorders append to their log, so it is deleted before each case; otherwise the calls of
    // earlier desktops would be compared too.
    for (const Case& test : cases) {
        SetVariable("XDG_CURRENT_DESKTOP", test.desktop);
        ::unlink(WideToUtf8(m_tools.File(u"calls")).c_str());
        EXPECT_EQ(1, SetWallpaper(m_picture, test.style)) << test.desktop;
        EXPECT_EQ(test.calls, Calls()) << test.desktop;
    }
}

TEST_F(DesktopTest, XfceGetsThePictureOnEveryBackdropItKnows)
{
    AddRecorder("xfconf-query");
    SetVariable("XDG_CURRENT_DESKTOP", "XFCE");
    // Only properties that end in last-image stand for a backdrop. The color-style line and the
    // desktop icons must not lead to any call, so four listed lines give two backdrops.
    SetRecorderOutput("xfconf-query",
        "/backdrop/screen0/monitorVirtual-1/workspace0/color-style\n"
        "/backdrop/screen0/monitorVirtual-1/workspace0/last-image\n"
        "/backdrop/screen0/monitorHDMI-1/workspace1/last-image\n"
        "/desktop-icons/style\n");
    ASSERT_EQ(1, SetWallpaper(m_picture, 1));
    // Builds the one form that each setting call must have; --create lets it succeed for a
    // property that doesn't exist yet.
    const auto set = [&](const std::string& property, const char* type, const std::string& value) {
        return Call{"xfconf-query", "--channel", "xfce4-desktop", "--property", property, "--create", "--type", type,
            "--set", value};
    };
    // The style's property is the listed one with its last part replaced by image-style, and it is
    // set before the picture. Style 1 is written as 2 here, and style 0 further down as 1.
    const std::vector<Call> expected{
        {"xfconf-query", "--channel", "xfce4-desktop", "--list"},
        set("/backdrop/screen0/monitorVirtual-1/workspace0/image-style", "int", "2"),
        set("/backdrop/screen0/monitorVirtual-1/workspace0/last-image", "string", PicturePath()),
        set("/backdrop/screen0/monitorHDMI-1/workspace1/image-style", "int", "2"),
        set("/backdrop/screen0/monitorHDMI-1/workspace1/last-image", "string", PicturePath()),
    };
    EXPECT_EQ(expected, Calls());

    // A desktop that never had a picture gets one on its first monitor.
    SetRecorderOutput("xfconf-query", "");
    ::unlink(WideToUtf8(m_tools.File(u"calls")).c_str());
    ASSERT_EQ(1, SetWallpaper(m_picture, 0));
    const std::vector<Call> first{
        {"xfconf-query", "--channel", "xfce4-desktop", "--list"},
        set("/backdrop/screen0/monitor0/workspace0/image-style", "int", "1"),
        set("/backdrop/screen0/monitor0/workspace0/last-image", "string", PicturePath()),
    };
    EXPECT_EQ(first, Calls());
}

TEST_F(DesktopTest, PlasmaRunsAScriptWhoseStringThePathCannotEnd)
{
    AddRecorder("dbus-send");
    SetVariable("XDG_CURRENT_DESKTOP", "KDE");
    ASSERT_EQ(1, SetWallpaper(m_picture, 2));
    const std::vector<Call> calls = Calls();
    // Asserted before calls[0] is read, since an empty list has no first element.
    ASSERT_EQ(1u, calls.size());
    const Call& call = calls[0];
    ASSERT_EQ(7u, call.size());
    // The script is the seventh and last argument and is checked in parts below, so only the six
    // before it are compared as a whole.
    EXPECT_EQ((Call{"dbus-send", "--session", "--print-reply", "--dest=org.kde.plasmashell", "/PlasmaShell",
                  "org.kde.PlasmaShell.evaluateScript"}),
        Call(call.begin(), call.end() - 1));
    const std::string& script = call.back();
    EXPECT_TRUE(script.starts_with("string:var all = desktops();")) << script;
    // The address stands in a single-quoted string of the script, which a bare apostrophe would
    // end; the encoded %27 can't.
    EXPECT_NE(std::string::npos,
        script.find("d.writeConfig('Image', 'file://" + WideToUtf8(m_pictures.Path()) + "/it%27s%20a%20picture.jpg');"))
        << script;
    // Style 2, stretched on the other desktops, is fill mode 0 here.
    EXPECT_NE(std::string::npos, script.find("d.writeConfig('FillMode', 0);")) << script;
}

TEST_F(DesktopTest, ARefusedSettingAnUnknownDesktopOrAMissingPictureFails)
{
    AddRecorder("gsettings");
    SetVariable("XDG_CURRENT_DESKTOP", "Hyprland");
    // An unknown desktop must be refused without calling any settings program, so the log stays
    // empty.
    EXPECT_EQ(0, SetWallpaper(m_picture, 2));
    EXPECT_TRUE(Calls().empty());

    SetVariable("XDG_CURRENT_DESKTOP", "GNOME");
    // The picture and the style are checked before anything is set: a missing file, or the style 3
    // outside 0 to 2, must leave the desktop's settings as they were.
    EXPECT_EQ(0, SetWallpaper(m_pictures.File(u"gone.jpg"), 2));
    EXPECT_EQ(0, SetWallpaper(m_picture, 3));
    EXPECT_TRUE(Calls().empty());
    // Here the call is made, but the tool's own failure has to reach the caller as 0.
    SetRecorderExit("gsettings", 1);
    EXPECT_EQ(0, SetWallpaper(m_picture, 2));
}

// The real settings tool over its keyfile backend: what the desktop would read.
TEST_F(DesktopTest, GnomesPictureKeysReadBackThroughGSettings)
{
    if (!IsProgramOnPath("gsettings"))
        GTEST_SKIP() << "gsettings is not installed";
    // No recorder is added in this test, so the installed gsettings is found through the system's
    // part of PATH. The keyfile backend and the config folder in the test's home keep the user's
    // own settings out of it.
    SetVariable("XDG_CURRENT_DESKTOP", "GNOME");
    SetVariable("GSETTINGS_BACKEND", "keyfile");
    SetVariable("XDG_CONFIG_HOME", WideToUtf8(m_home.File(u"config")));
    ASSERT_EQ(1, SetWallpaper(m_picture, 1));
    // Each value is read by a new process, so it comes from what was stored. The tool prints
    // strings with their quotes and a line break, which is why the expected values have both.
    const auto get = [](const char* key) {
        std::string value;
        RunDesktopProgram({"gsettings", "get", "org.gnome.desktop.background", key}, 5000, &value);
        return value;
    };
    const std::string address = "'file://" + WideToUtf8(m_pictures.Path()) + "/it%27s%20a%20picture.jpg'\n";
    EXPECT_EQ(address, get("picture-uri"));
    EXPECT_EQ("'wallpaper'\n", get("picture-options"));
    // Shows that the settings went into the test's home and not elsewhere.
    EXPECT_TRUE(PathExists(m_home.File(u"config/glib-2.0/settings/keyfile")));
}

// --- The picture screen saver.

TEST_F(DesktopTest, XScreenSaverIsPointedAtTheFolderKeepingItsOtherSettings)
{
    const CString settings = m_home.File(u".xscreensaver");
    // The old imageDirectory line has to go. The last line only looks like one: the backslash
    // before it makes it part of the programs entry, so it must stay.
    mlt::test::WriteFileBytes(settings,
        "timeout:\t0:10:00\nimageDirectory:\t/old/pictures\nprograms:\t\\\n  glslideshow -root\t\\n\\\n"
        "  imageDirectory: continued\n");
    ASSERT_TRUE(PointPictureScreenSaverAt(u"/data/Screensaver"));
    // The other lines keep their order and text, and the three settings are added at the end.
    EXPECT_EQ("timeout:\t0:10:00\nprograms:\t\\\n  glslideshow -root\t\\n\\\n  imageDirectory: continued\n"
              "imageDirectory:\t/data/Screensaver\ngrabDesktopImages:\tFalse\nchooseRandomImages:\tTrue\n",
        mlt::test::ReadFileBytes(settings));
    // A line break in the folder's name would start a new line in the settings file, so such a
    // name is refused.
    EXPECT_FALSE(PointPictureScreenSaverAt(u"/data/two\nlines"));
}

TEST_F(DesktopTest, WithoutXScreenSaverNoScreenSaverIsPointed)
{
    // With only the tools folder on PATH, an installed xscreensaver can't be found and change the
    // result.
    SetVariable("PATH", WideToUtf8(m_tools.Path()));
    EXPECT_FALSE(PointPictureScreenSaverAt(u"/data/Screensaver"));
    // The refusal must not leave a settings file behind either.
    EXPECT_FALSE(PathExists(m_home.File(u".xscreensaver")));

    // Installed but never set up: the settings file starts with ours.
    AddRecorder("xscreensaver");
    // The same call now succeeds because the program is on PATH, and the file that didn't exist is
    // created with the three settings alone.
    ASSERT_TRUE(PointPictureScreenSaverAt(u"/data/Screensaver"));
    EXPECT_EQ("imageDirectory:\t/data/Screensaver\ngrabDesktopImages:\tFalse\nchooseRandomImages:\tTrue\n",
        mlt::test::ReadFileBytes(m_home.File(u".xscreensaver")));
}

} // namespace
