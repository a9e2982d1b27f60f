// The device import dialog: the pictures it collects below a source, on a worker while the dialog answers, the
// choices OK refuses and what it hands to the main window's import, the source and target it opens with, and the
// source menu of drives.

#include "DeviceImportDlg.h"

#include "FileSystem.h"
#include "MessageBoxLog.h"
#include "StatusSettings.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using mlt::test::CDialogDriver;
using mlt::test::ClickOf;
using mlt::test::ControlText;

// One limit for the polling waits and the condition variable waits; the held walk uses twice this
// value, so the two must keep that relation.
constexpr auto kPatience = std::chrono::milliseconds(mlt::test::kPumpPatience);

// What the dialog handed to its import callback. The fixture keeps it in an optional, so that no
// import at all can be told from an import of an empty list.
struct ImportRequest {
    CString target;
    std::vector<CString> pictures;
};

// Waits on a thread other than the user-interface thread until done() holds; false when it never did.
bool WaitOffTheWindowThread(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The condition is tested before the deadline, so one that already holds succeeds however late
    // the call comes. Nothing here pumps messages: on the user-interface thread this loop would
    // freeze the dialog it waits for.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The real walk of a source, held once it has walked it until the test lets it go, as on a card that is slow to
// read: the test looks at the dialog meanwhile.
class CHeldWalk {
public:
    // The returned function holds a pointer to this object, so the object must outlive the
    // worker's call. A test whose dialog ends before the walk does has to call WaitUntilReturned
    // before it leaves its scope.
    CPictureCollection::PictureWalk Walk()
    {
        return [this](const CString& folder, const std::atomic<bool>& stop, const PicturesFoundSoFar& foundSoFar) {
            // The source is walked in full before the mutex is taken, so every count has been
            // reported by the time m_held becomes true. A test that sees the walk held can
            // therefore expect the final count.
            std::vector<CString> pictures = PicturesBelow(folder, stop, foundSoFar);
            std::unique_lock lock(m_mutex);
            m_held = true;
            m_changed.notify_all();
            // Longer than the test waits for the dialog, so that a dialog held up by the walk shows as such.
            m_changed.wait_for(lock, 2 * kPatience, [this] { return m_released; });
            // Read after the wait, not before it, so that a stop requested while the walk was held
            // is recorded. The wait gives up the mutex meanwhile, which is what lets Release and
            // the waiting test take it.
            m_stopSeen = stop;
            m_returned = true;
            m_changed.notify_all();
            // The full list is returned even after a stop, so the cancel test shows that the
            // dialog itself discards a late list.
            return pictures;
        };
    }
    bool WaitUntilHeld() { return WaitFor(m_held); }
    bool WaitUntilReturned() { return WaitFor(m_returned); }
    void Release()
    {
        // The flag changes under the mutex so that the walk cannot miss the notification between
        // testing m_released and going to sleep.
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Whether the walk had been told to stop by the time it was let go.
    bool StopSeen()
    {
        // Meaningful only after WaitUntilReturned has succeeded; until then it gives the initial
        // false.
        const std::lock_guard lock(m_mutex);
        return m_stopSeen;
    }

private:
    // Taken by reference so that each wake-up reads the member afresh under the mutex. A copy
    // would keep the value from the call, and the wait would run to its limit.
    bool WaitFor(const bool& state)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&state] { return state; });
    }

    std::mutex m_mutex;
    // Serves both directions, the walk telling the test and the test telling the walk, so it is
    // notified with notify_all and each waiter tests its own flag.
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
    bool m_stopSeen = false;
    bool m_returned = false;
};

// Gives each test a temporary folder that also holds the home folder, the configuration folder and
// the message box log. The extensions, the last choices and the environment belong to the whole
// process, so TearDown sets them again for the tests that follow.
class DeviceImportDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        m_savedExtensions = g_pictureExtensions;
        g_pictureExtensions = {u".jpg", u".png"};
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        m_savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("HOME", WideToUtf8(Path(u"home")).c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", WideToUtf8(Path(u"home/.config")).c_str(), 1);
        ::setenv("MLT_MESSAGE_BOX_LOG", WideToUtf8(Path(u"messages.log")).c_str(), 1);
        ASSERT_TRUE(CreateFolderTree(Path(u"home")));
        // A choice confirmed in an earlier test would otherwise be what the next dialog opens
        // with.
        g_lastImportSource.Empty();
        g_lastImportTarget.Empty();
    }
    void TearDown() override
    {
        g_pictureExtensions = m_savedExtensions;
        ::setenv("HOME", m_savedHome.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("MLT_MESSAGE_BOX_LOG");
        g_lastImportSource.Empty();
        g_lastImportTarget.Empty();
    }

    CString Path(const char16_t* relative) const { return PathJoin(m_folder.Path(), relative); }
    std::vector<CString> Paths(std::initializer_list<const char16_t*> relatives) const
    {
        std::vector<CString> paths;
        for (const char16_t* relative : relatives)
            paths.push_back(Path(relative));
        return paths;
    }
    // The bytes are no real image: the tests expect files to be collected by their name and kind,
    // not by their content.
    void Write(const char16_t* relative) { mlt::test::WriteFileBytes(Path(relative), "picture"); }
    std::vector<std::string> Messages() const { return mlt::gui::ReadMessageBoxLog(WideToUtf8(Path(u"messages.log"))); }

    // The dialog over the drives, recording what it hands to the import.
    CDeviceImportDlg Dialog(std::vector<CString> drives = {})
    {
        // The import callback captures the fixture, so the dialog must not outlive the test. The
        // drives are captured by value, because the parameter is gone once this function returns.
        return CDeviceImportDlg(
            [this](const CString& target, const std::vector<CString>& pictures) {
                m_imported = ImportRequest{target, pictures};
            },
            nullptr, [drives] { return drives; });
    }

    mlt::test::CTempFolder m_folder;
    std::optional<ImportRequest> m_imported;

private:
    std::vector<CString> m_savedExtensions;
    std::string m_savedHome;
};

TEST_F(DeviceImportDlgTest, CollectsEveryPictureBelowTheSourceButHiddenOnes)
{
    // Eight files, of which four count: the hidden file, the one in a hidden folder, the text file
    // and the .xmp file, whose name only contains .jpg, are left out. IMG_1.JPG counts although
    // the list has .jpg in lower case.
    for (const char16_t* file :
        {u"card/DCIM/100/IMG_1.JPG", u"card/DCIM/100/IMG_2.jpg", u"card/DCIM/101/a.png", u"card/top.jpg",
            u"card/DCIM/100/.hidden.jpg", u"card/.thumbnails/t.jpg", u"card/notes.txt", u"card/DCIM/100/IMG_2.jpg.xmp"})
        Write(file);
    // A link back to the card's root is not walked round.
    ASSERT_EQ(0, ::symlink(WideToUtf8(Path(u"card")).c_str(), WideToUtf8(Path(u"card/DCIM/loop")).c_str()));
    // Neither a named pipe nor a device is a picture, whatever its name.
    ASSERT_EQ(0, ::mkfifo(WideToUtf8(Path(u"card/DCIM/100/pipe.jpg")).c_str(), 0600));
    ASSERT_EQ(0, ::symlink("/dev/null", WideToUtf8(Path(u"card/DCIM/100/device.jpg")).c_str()));

    CDeviceImportDlg dialog = Dialog();
    EXPECT_EQ(4, dialog.CollectPictures(Path(u"card")));
    std::vector<CString> found = dialog.GetPictureFiles();
    // The order in which a folder's entries are read is not fixed, so both sides are compared
    // sorted.
    std::sort(found.begin(), found.end());
    EXPECT_EQ((std::vector<CString>{Path(u"card/DCIM/100/IMG_1.JPG"), Path(u"card/DCIM/100/IMG_2.jpg"),
                  Path(u"card/DCIM/101/a.png"), Path(u"card/top.jpg")}),
        found);
    EXPECT_EQ(4, dialog.CollectPictures(Path(u"nowhere"))) << "an unreadable folder adds nothing";
    // The result is the length of the whole list, not the number just added: 4 from the card,
    // still 4 after the unreadable folder, then 5. The fifth is a.png, collected a second time, so
    // duplicates are kept.
    EXPECT_EQ(5, dialog.CollectPictures(Path(u"card/DCIM/101"))) << "the list is appended to";
}

TEST_F(DeviceImportDlgTest, OkRefusesAChoiceItCannotImportAndKeepsTheDialogOpen)
{
    Write(u"pictures/a.jpg");
    Write(u"pictures/inner/b.jpg");
    Write(u"empty/notes.txt");
    Write(u"empty/.hidden.jpg");
    const CString pictures = Path(u"pictures");
    const CString card = Path(u"card");
    // The last two rows mark the limits of the refusals. "cardboard" begins with the text "card"
    // but is not inside that drive, so a bare prefix comparison would refuse it wrongly; and a
    // target is refused for being the source itself, not for lying below it.
    const struct {
        const char* what;
        CString source;
        CString target;
        const char* message; // nullptr: imported
    } cases[] = {
        {"no source", u"", Path(u"home"), "请选择导入源!"},
        {"no target", pictures, u"", "请选择目标文件夹!"},
        {"a target on a removable drive", pictures, PathJoin(card, u"DCIM"), "目标文件夹不能为移动设备!"},
        {"the removable drive itself", pictures, card, "目标文件夹不能为移动设备!"},
        {"the source as the target", pictures, pictures, "源文件夹与目标文件夹相同"},
        {"no picture at any depth", Path(u"empty"), Path(u"home"), "该设备中没有图片"},
        {"a folder beside the drive whose name begins with the drive's", pictures, Path(u"cardboard"), nullptr},
        {"a target inside the source", pictures, Path(u"pictures/inner"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The wait below ends at the first logged message, so one left from the previous row would
        // end it too early and spoil the comparison.
        std::filesystem::remove(ToFsPath(Path(u"messages.log")));
        m_imported.reset();
        // The last confirmed choice of the run is what the dialog opens with (without one, the default target).
        g_lastImportSource = c.source;
        g_lastImportTarget = c.target;
        CDeviceImportDlg dialog = Dialog({card});
        INT_PTR result = 0;
        bool okAgain = false;
        {
            // A refused choice leaves the dialog open, and the user then cancels it.
            const CDialogDriver driver({ClickOf(IDOK)}, {}, u"#32770", [&](HWND shown) {
                // A refusal logs a message and an accepted choice closes the window. Waiting for
                // either keeps the accepted rows from running into the time limit.
                ASSERT_TRUE(WaitOffTheWindowThread([&] { return !Messages().empty() || !IsWindow(shown); }));
                if (!IsWindow(shown))
                    return;
                // This callback runs beside the user-interface thread, so the button's state is
                // fetched through that thread rather than read directly.
                okAgain = mlt::gui::CallOnUiThread([&] { return dialog.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE; });
                ::PostMessage(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            });
            result = dialog.DoModal();
        }
        if (c.message) {
            EXPECT_EQ(IDCANCEL, result) << "the dialog stayed open for the user to choose again";
            EXPECT_EQ(std::vector<std::string>{c.message}, Messages());
            EXPECT_TRUE(okAgain) << "OK can be pressed again";
            // A refusal that comes after the walk, as for the folder without pictures, must also
            // bring back the ordinary caption in place of the progress text.
            EXPECT_EQ(u"导入", dialog.GetCaption());
            EXPECT_FALSE(m_imported);
        } else {
            EXPECT_EQ(IDOK, result);
            EXPECT_TRUE(Messages().empty());
            ASSERT_TRUE(m_imported);
            EXPECT_EQ(c.target, m_imported->target);
            std::vector<CString> imported = m_imported->pictures;
            std::sort(imported.begin(), imported.end());
            // Both accepted rows import the same two pictures. In the last row b.jpg already lies
            // in the target folder and is handed over all the same.
            EXPECT_EQ((std::vector<CString>{Path(u"pictures/a.jpg"), Path(u"pictures/inner/b.jpg")}), imported);
            EXPECT_EQ(c.source, g_lastImportSource);
            EXPECT_EQ(c.target, g_lastImportTarget);
        }
    }
}

TEST_F(DeviceImportDlgTest, AWalkCountsWhatItFindsAndEndsAtItsNextEntryOnceToldToStop)
{
    for (const char16_t* file : {u"card/DCIM/100/IMG_1.jpg", u"card/DCIM/100/IMG_2.jpg", u"card/DCIM/101/IMG_3.jpg",
             u"card/DCIM/102/IMG_4.jpg", u"card/top.jpg"})
        Write(file);
    std::atomic<bool> stop = false;
    std::vector<std::size_t> counts;
    const std::vector<CString> found = PicturesBelow(Path(u"card"), stop, [&](std::size_t count) {
        counts.push_back(count);
        // Becomes true with the second picture. Of the five files two are then returned and the
        // counts are 1 and 2, so the callback runs once for each picture with a running total, and
        // nothing is added after the stop.
        stop = count == 2;
    });
    EXPECT_EQ(2u, found.size());
    EXPECT_EQ((std::vector<std::size_t>{1, 2}), counts);
}

// OK walks the source on a worker: the dialog goes on answering and shows the count found so far, with OK and the
// two choices waiting, and the import starts once the walk is done.
TEST_F(DeviceImportDlgTest, TheDialogAnswersAndShowsTheCountWhileTheSourceIsWalked)
{
    Write(u"card/DCIM/100/IMG_1.jpg");
    Write(u"card/DCIM/101/IMG_2.jpg");
    g_lastImportSource = Path(u"card");
    g_lastImportTarget = Path(u"home");
    CDeviceImportDlg dialog = Dialog();
    CHeldWalk walk;
    dialog.SetPictureWalk(walk.Walk());
    // Atomic because the window's thread sets it while the driver's callback polls it from another
    // thread.
    std::atomic<bool> looked = false;
    bool lookedWhileWalking = false;
    CString caption;
    std::vector<bool> enabled;
    INT_PTR result = 0;
    {
        const CDialogDriver driver({ClickOf(IDOK)}, {}, u"#32770", [&](HWND shown) {
            // Both pictures have been counted once the walk is held, which makes the caption's
            // number a certain 2 instead of a matter of timing.
            ASSERT_TRUE(walk.WaitUntilHeld());
            PostWindowCall(shown, [&](CWnd&) {
                caption = dialog.GetCaption();
                for (const int id : {IDOK, CDeviceImportDlg::kSourceButton, CDeviceImportDlg::kTargetButton, IDCANCEL})
                    enabled.push_back(dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE);
                // Set last, so that the caption and the four button states are complete when the
                // waiting callback sees it.
                looked = true;
            });
            // The walk may be released only after this look; released earlier, it could finish and
            // close the dialog before its waiting state was read.
            lookedWhileWalking = WaitOffTheWindowThread([&] { return looked.load(); });
            walk.Release();
        });
        result = dialog.DoModal();
    }
    EXPECT_TRUE(lookedWhileWalking) << "the dialog answered while its source was walked";
    EXPECT_EQ(u"正在查找要导入的图片，已找到 2 张……", caption);
    EXPECT_EQ((std::vector<bool>{false, false, false, true}), enabled) << "OK, source, target, Cancel";
    EXPECT_EQ(IDOK, result);
    ASSERT_TRUE(m_imported);
    std::vector<CString> imported = m_imported->pictures;
    std::sort(imported.begin(), imported.end());
    EXPECT_EQ(Paths({u"card/DCIM/100/IMG_1.jpg", u"card/DCIM/101/IMG_2.jpg"}), imported);
    EXPECT_EQ(Path(u"card"), g_lastImportSource);
}

// Cancel while the source is walked ends the dialog at once, without waiting for the walk, which is told to stop
// and whose list starts no import.
TEST_F(DeviceImportDlgTest, CancelWhileTheSourceIsWalkedEndsTheDialogAtOnceAndImportsNothing)
{
    Write(u"card/DCIM/100/IMG_1.jpg");
    g_lastImportSource = Path(u"earlier card");
    g_lastImportTarget = Path(u"home");
    CDeviceImportDlg dialog = Dialog();
    // Gives the dialog a source other than the remembered "earlier card", so the last check would
    // notice if Cancel stored the dialog's source.
    dialog.SetFoundPictures(Path(u"card"), {});
    CHeldWalk walk;
    dialog.SetPictureWalk(walk.Walk());
    bool endedWhileWalking = false;
    INT_PTR result = 0;
    {
        const CDialogDriver driver({ClickOf(IDOK)}, {}, u"#32770", [&](HWND shown) {
            ASSERT_TRUE(walk.WaitUntilHeld());
            ::PostMessage(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            // The walk is still held here and would hold for twice this wait, so a dialog that
            // ends in time cannot have been waiting for it.
            endedWhileWalking = WaitOffTheWindowThread([&] { return !IsWindow(shown); });
            walk.Release();
        });
        result = dialog.DoModal();
    }
    EXPECT_TRUE(endedWhileWalking) << "the dialog ended while its source was still walked";
    EXPECT_EQ(IDCANCEL, result);
    // DoModal has returned while the worker may still be inside the walk. This wait makes the
    // recorded stop flag final and keeps the walk object alive until the worker has finished with
    // it.
    ASSERT_TRUE(walk.WaitUntilReturned());
    EXPECT_TRUE(walk.StopSeen());
    // Delivers whatever is still queued for this thread, so that an import started by a late
    // message would show in the next check.
    PumpWaitingMessages();
    EXPECT_FALSE(m_imported);
    EXPECT_EQ(Path(u"earlier card"), g_lastImportSource) << "Cancel confirms nothing";
}

TEST_F(DeviceImportDlgTest, OpensWithTheArrivedDriveOrTheLastChoiceAndTheDefaultTargetTheFirstTime)
{
    const CString documentsPictures = Path(u"home/我的Mirelto图片");
    // An empty preset stands for opening from the menu. A preset replaces only the source; the
    // target still comes from the last choice or, without one, from the default.
    const struct {
        const char* what;
        bool picturesFolderExists;
        CString lastSource;
        CString lastTarget;
        CString preset;
        CString shownSource;
        CString shownTarget;
    } cases[] = {
        {"the first run from the menu", false, u"", u"", u"", u"", Path(u"home")},
        {"the first run, with the documents' picture folder", true, u"", u"", u"", u"", documentsPictures},
        {"a later run from the menu", true, u"/media/card", u"/photos", u"", u"/media/card", u"/photos"},
        {"a drive that arrived", true, u"/media/card", u"/photos", u"/media/camera", u"/media/camera", u"/photos"},
        {"a drive that arrived in the first run", false, u"", u"", u"/media/camera", u"/media/camera", Path(u"home")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts without the folder, since its presence alone decides the default target:
        // the documents' picture folder if it exists, otherwise the home folder. Removing a folder
        // that is absent is no error.
        std::filesystem::remove(ToFsPath(documentsPictures));
        if (c.picturesFolderExists) {
            ASSERT_TRUE(CreateFolder(documentsPictures));
        }
        g_lastImportSource = c.lastSource;
        g_lastImportTarget = c.lastTarget;
        CDeviceImportDlg dialog = Dialog();
        if (!c.preset.IsEmpty()) {
            Write(u"media/camera/IMG_1.jpg");
            dialog.SetFoundPictures(c.preset, {Path(u"media/camera/IMG_1.jpg")});
        }
        CString source;
        CString target;
        // The edits are read while the dialog is shown, because its controls no longer exist once
        // DoModal returns.
        const CDialogDriver driver({ClickOf(IDCANCEL)}, [&](CWnd& shown) {
            source = ControlText(shown, CDeviceImportDlg::kSourceEdit);
            target = ControlText(shown, CDeviceImportDlg::kTargetEdit);
            if (!c.preset.IsEmpty())
                mlt::test::SaveScreenshot(shown.GetSafeHwnd(), "device_import_dialog");
        });
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        EXPECT_EQ(c.shownSource, source);
        EXPECT_EQ(c.shownTarget, target);
        EXPECT_TRUE(dialog.GetPictureFiles().empty()) << "the arrival's list is collected anew by OK";
        EXPECT_EQ(c.lastSource, g_lastImportSource) << "Cancel confirms nothing";
    }
}

TEST_F(DeviceImportDlgTest, TheSourceMenuOffersTheDrivesAndAFolderChoice)
{
    g_lastImportSource = u"/earlier";
    g_lastImportTarget = u"/photos";
    CDeviceImportDlg dialog = Dialog({u"/media/card", u"/run/media/ann/CAMERA"});
    CString afterEscape;
    CString afterChoice;
    const CDialogDriver driver({ClickOf(IDCANCEL)}, [&](CWnd& shown) {
        // The click is sent rather than posted, so the call returns after the menu has closed and
        // the edit can be read on the next line. The keys for the menu must therefore be arranged
        // before each call.
        const auto openMenu
            = [&] { shown.SendMessage(WM_COMMAND, MAKEWPARAM(CDeviceImportDlg::kSourceButton, BN_CLICKED), 0); };
        // Dismissed, the menu changes nothing.
        mlt::test::WhileMenuTracking({[](HWND popup) { mlt::test::SendKey(popup, VK_ESCAPE); }});
        openMenu();
        afterEscape = ControlText(shown, CDeviceImportDlg::kSourceEdit);
        // The first Down reaches /media/card and the second the CAMERA drive, which Return then
        // chooses.
        mlt::test::WhileMenuTracking({[](HWND popup) { mlt::test::SendKey(popup, VK_DOWN); },
            [](HWND popup) { mlt::test::SendKey(popup, VK_DOWN); },
            [&](HWND popup) {
                mlt::test::SaveScreenshot({shown.GetSafeHwnd(), popup}, "device_import_source_menu");
            },
            [](HWND popup) { mlt::test::SendKey(popup, VK_RETURN); }});
        openMenu();
        afterChoice = ControlText(shown, CDeviceImportDlg::kSourceEdit);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(u"/earlier", afterEscape);
    EXPECT_EQ(u"/run/media/ann/CAMERA", afterChoice);
    // The choice stays in the dialog object after its window is gone, even though the dialog was
    // cancelled.
    EXPECT_EQ(u"/run/media/ann/CAMERA", dialog.GetSourcePath());
}

} // namespace
