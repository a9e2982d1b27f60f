// The picture scan's windows: the progress window's show, hide, stop and settings buttons and its painted face;
// the scan folder settings dialog's state pictures, mode choices, sync list and what OK and Cancel leave in the
// scan settings list. Folders come from a stand-in of the disk.

#include "PictureScanProgressDlg.h"
#include "ScanFolderSettingsDlg.h"

#include "CatalogStopFlags.h"
#include "PictureScanner.h"
#include "StandInFolderSource.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using mlt::test::CDialogDriver;
using mlt::test::CStandInFolderSource;
using mlt::test::Mouse;
using mlt::test::PostedMessage;

// The three mode buttons have consecutive ids, and CheckedMode depends on it: the distance from
// the first one is compared directly with the scan modes. Renumbering or reordering them breaks
// that match.
constexpr int kOnePassButton = 1192;
constexpr int kStopScanningButton = 1193;
constexpr int kKeepInSyncButton = 1194;
constexpr int kStopButton = 1382;
constexpr int kSettingsButton = 1335;

// Presses and releases the mouse in the middle of the control, in the control's own client
// coordinates, so the button's real click handling runs. The assertion leaves only this function
// when the control is missing; the test is marked failed but its caller goes on.
void ClickControl(CWnd& dialog, int id)
{
    CWnd* control = dialog.GetDlgItem(id);
    ASSERT_TRUE(control);
    CRect place;
    control->GetClientRect(&place);
    mlt::test::SendMouse(control->GetSafeHwnd(), Mouse::LeftDown, place.CenterPoint());
    mlt::test::SendMouse(control->GetSafeHwnd(), Mouse::LeftUp, place.CenterPoint());
}

// Turns the checked button into a mode: 1193 gives 1193 - 1192 = 1. No checked button is reported
// as 0 by the dialog and becomes -1 here, so that it cannot be taken for the first mode.
int CheckedMode(CWnd& dialog)
{
    const int checked = dialog.GetCheckedRadioButton(kOnePassButton, kKeepInSyncButton);
    return checked == 0 ? -1 : checked - kOnePassButton;
}

class ScanFolderSettings : public ::testing::Test {
protected:
    // The scan settings list is global to the program, so it is emptied before and after each
    // test; a record left behind would colour the next dialog's tree. "/data" is a drive of its
    // own although its path lies under "/".
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        m_source->drives = {u"/", u"/data"};
        for (const char16_t* path : {u"/photos/2007", u"/photos/2008", u"/music", u"/data/camera"})
            m_source->AddFolder(path);
        g_scanFolderRecords.clear();
    }
    void TearDown() override { g_scanFolderRecords.clear(); }

    // Runs the dialog: inspect looks at it and drives it on the user-interface thread, then the message ends it.
    INT_PTR Run(const std::function<void(CScanFolderSettingsDlg&)>& inspect, PostedMessage end)
    {
        // The driver has to exist before DoModal, which does not return until the dialog closes:
        // inspect runs inside that call, and the end message then closes the dialog. The dialog is
        // gone when Run returns, so whatever a test wants to check later must be copied out within
        // inspect.
        CScanFolderSettingsDlg dialog(nullptr, m_source);
        const CDialogDriver driver({end}, [&](CWnd&) { inspect(dialog); });
        return dialog.DoModal();
    }

    // Looks at one level only: the direct children of the parent, or the drives when the parent is
    // null. A folder whose parent has not been opened yet is not found, and the result is null.
    static HTREEITEM Find(CCheckFolderTreeCtrl& tree, HTREEITEM parent, const CString& text)
    {
        for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item;
             item = tree.GetNextSiblingItem(item)) {
            if (tree.GetItemText(item) == text)
                return item;
        }
        return nullptr;
    }
    // Expands the item as the user does and waits for its sub-folders.
    static HTREEITEM Open(CCheckFolderTreeCtrl& tree, HTREEITEM item, const CString& firstChild)
    {
        // The right arrow key expands the selected item, hence the selection first; it also means
        // Open changes the selection, and with it the mode the dialog shows.
        tree.SelectItem(item);
        mlt::test::SendKey(tree.GetSafeHwnd(), VK_RIGHT);
        HTREEITEM found = nullptr;
        // The sub-folders arrive some time after the key, so messages are pumped until the named
        // child is there. If it never comes, the result is null and the caller has to check it.
        EXPECT_TRUE(mlt::test::PumpUntil([&] { return (found = Find(tree, item, firstChild)) != nullptr; }));
        return found;
    }
    static std::vector<CString> SyncListed(CScanFolderSettingsDlg& dialog)
    {
        std::vector<CString> items;
        for (int i = 0; i < dialog.SyncList().GetItemCount(); ++i)
            items.push_back(dialog.SyncList().GetItemText(i, 0));
        return items;
    }

    // Shared with the dialog, which reads its folders from here; no test touches the real disk.
    std::shared_ptr<CStandInFolderSource> m_source = std::make_shared<CStandInFolderSource>();
};

TEST_F(ScanFolderSettings, AFreshSettingsListShowsNoChoiceAndStopScanningSelected)
{
    const INT_PTR result = Run(
        [&](CScanFolderSettingsDlg& dialog) {
            CCheckFolderTreeCtrl& tree = dialog.Tree();
            // State 0 is a drive without a picture, that is, without a choice of its own or from
            // above.
            for (HTREEITEM drive = tree.GetRootItem(); drive; drive = tree.GetNextSiblingItem(drive))
                EXPECT_EQ(0u, tree.GetCheckState(drive)) << WideToUtf8(tree.GetItemText(drive));
            EXPECT_TRUE(SyncListed(dialog).empty());
            // The stop button is checked by default, yet this is no choice: PendingChoices stays
            // empty until a mode button is clicked.
            EXPECT_EQ(kScanStopped, CheckedMode(dialog));
            // Clicking a folder's picture chooses nothing: only the mode buttons do.
            const HTREEITEM root = tree.GetRootItem();
            CRect row;
            // TRUE asks for the rectangle of the text alone, so a point 20 pixels left of it falls
            // on the state picture in front of the text.
            tree.GetItemRect(root, &row, TRUE);
            mlt::test::SendMouse(tree.GetSafeHwnd(), Mouse::LeftDown, CPoint(row.left - 20, row.CenterPoint().y));
            EXPECT_EQ(0u, tree.GetCheckState(root));
            EXPECT_TRUE(dialog.PendingChoices().empty());
            mlt::test::SaveScreenshot(dialog.GetSafeHwnd(), "scan_folder_settings_fresh");
        },
        {0, WM_COMMAND, IDCANCEL});
    EXPECT_EQ(IDCANCEL, result);
}

TEST_F(ScanFolderSettings, ChoicesShowInTheTreeAndListAndOkWritesThemOverTheFoldersBelow)
{
    // One record to hand down, one below it that overrides it, and one with a mode the dialog does
    // not know. Between them they show inheritance, override and fallback in the tree.
    g_scanFolderRecords = {{u"/photos/", kScanKeptInSync}, {u"/photos/2008/", kScanStopped}, {u"/music/", 7}};
    // Kept outside the lambda because the dialog, and its pending choices with it, is gone by the
    // time the checks at the end run.
    std::vector<ScanFolderRecord> pendingAfterChild;
    const INT_PTR result = Run(
        [&](CScanFolderSettingsDlg& dialog) {
            CCheckFolderTreeCtrl& tree = dialog.Tree();
            EXPECT_EQ(std::vector<CString>{u"/photos/"}, SyncListed(dialog));
            const HTREEITEM root = Find(tree, nullptr, u"/");
            // Each level must be opened before the next can be searched. Once 2007 has appeared,
            // its sibling 2008 is looked up without another wait.
            const HTREEITEM photos = Open(tree, root, u"photos");
            const HTREEITEM y2007 = Open(tree, photos, u"2007");
            const HTREEITEM y2008 = Find(tree, photos, u"2008");
            const HTREEITEM music = Find(tree, root, u"music");
            ASSERT_TRUE(y2007 && y2008 && music);
            struct Shown {
                HTREEITEM item;
                UINT state;
            };
            // Sync 3, stop 1, inherited from the parent; a mode the dialog does not know chooses nothing.
            for (const Shown s : {Shown{root, 0}, Shown{photos, 3}, Shown{y2007, 3}, Shown{y2008, 1}, Shown{music, 0}})
                EXPECT_EQ(s.state, tree.GetCheckState(s.item)) << WideToUtf8(tree.GetItemPath(s.item));

            // Selecting a folder shows its mode; a folder without a picture keeps the last one.
            tree.SelectItem(y2008);
            EXPECT_EQ(kScanStopped, CheckedMode(dialog));
            tree.SelectItem(y2007);
            EXPECT_EQ(kScanKeptInSync, CheckedMode(dialog));
            tree.SelectItem(music);
            // "music" has no mode to show, so the button checked for 2007 stays; the checked
            // button alone does not say that the selected folder has a mode.
            EXPECT_EQ(kScanKeptInSync, CheckedMode(dialog));

            // One pass for the whole drive: every shown folder follows, and the drive's synced folders leave
            // the list.
            tree.SelectItem(root);
            // The choice for the drive overrides the records below it in the view at once: 2008
            // loses its own stop, "music" its unknown mode, and all five show state 2.
            ClickControl(dialog, kOnePassButton);
            for (const HTREEITEM item : {root, photos, y2007, y2008, music})
                EXPECT_EQ(2u, tree.GetCheckState(item)) << WideToUtf8(tree.GetItemPath(item));
            EXPECT_TRUE(SyncListed(dialog).empty());

            tree.SelectItem(y2007);
            ClickControl(dialog, kKeepInSyncButton);
            EXPECT_EQ(3u, tree.GetCheckState(y2007));
            EXPECT_EQ(std::vector<CString>{u"/photos/2007/"}, SyncListed(dialog));
            // Taken between two clicks, while the choices for the drive and for 2007 stand side by
            // side. A choice made below an earlier one is added; it does not replace the one
            // above.
            pendingAfterChild = dialog.PendingChoices();
            mlt::test::SaveScreenshot(dialog.GetSafeHwnd(), "scan_folder_settings_choices");

            // The parent again: the child's choice goes.
            tree.SelectItem(photos);
            // A choice for a parent removes the pending ones beneath it, so 2007 falls back to
            // inheriting the stop, state 1, and leaves the sync list.
            ClickControl(dialog, kStopScanningButton);
            EXPECT_EQ(1u, tree.GetCheckState(y2007));
            EXPECT_TRUE(SyncListed(dialog).empty());
        },
        {0, WM_COMMAND, IDOK});
    EXPECT_EQ(IDOK, result);
    ASSERT_EQ(2u, pendingAfterChild.size());
    EXPECT_EQ(CString(u"/"), pendingAfterChild[0].path);
    EXPECT_EQ(CString(u"/photos/2007/"), pendingAfterChild[1].path);
    // What OK wrote: the list's records under each choice went, the choices came in order.
    ASSERT_EQ(2u, g_scanFolderRecords.size());
    EXPECT_EQ(CString(u"/"), g_scanFolderRecords[0].path);
    EXPECT_EQ(kScanOnePass, g_scanFolderRecords[0].mode);
    EXPECT_EQ(CString(u"/photos/"), g_scanFolderRecords[1].path);
    EXPECT_EQ(kScanStopped, g_scanFolderRecords[1].mode);
}

TEST_F(ScanFolderSettings, CancelLeavesTheSettingsListAsItWas)
{
    g_scanFolderRecords = {{u"/photos/", kScanKeptInSync}};
    const INT_PTR result = Run(
        [&](CScanFolderSettingsDlg& dialog) {
            dialog.Tree().SelectItem(dialog.Tree().GetRootItem());
            ClickControl(dialog, kStopScanningButton);
            // The choice is really pending before Cancel. Had it been written, the record for
            // "/photos/" would have given way to one for "/".
            EXPECT_EQ(1u, dialog.PendingChoices().size());
        },
        {0, WM_COMMAND, IDCANCEL});
    EXPECT_EQ(IDCANCEL, result);
    ASSERT_EQ(1u, g_scanFolderRecords.size());
    EXPECT_EQ(CString(u"/photos/"), g_scanFolderRecords[0].path);
}

class ScanProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        ASSERT_TRUE(m_window.Create(nullptr));
        // Start lowers the stop and pause flags, which are global, so each test begins with a scan
        // that is neither stopped nor paused.
        g_pictureScanner.Start();
    }
    void TearDown() override
    {
        m_window.DestroyWindow();
        g_pictureScanner.Start(); // clears the flags the tests raised
        g_wholeDiskScanOn = 0;
    }
    // Sends the notification a button gives its parent when clicked, without using the mouse. It
    // therefore works while the window is hidden, as in the settings test, and the handler has
    // finished when it returns.
    void Click(int id)
    {
        m_window.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
            reinterpret_cast<LPARAM>(m_window.GetDlgItem(id)->GetSafeHwnd()));
    }

    CPictureScanProgressDlg m_window;
};

// Two things are kept apart: whether the window is visible and whether it is meant to be. Stop
// hides it but leaves the intent, so IsShown stays true; Hide takes back the intent as well. Stop
// also has to reach the scan in two places, the whole-disk switch and the stop flag.
TEST_F(ScanProgress, StopHidesTheWindowAndStopsTheScanAndTheNextShowBringsItBack)
{
    EXPECT_FALSE(m_window.IsWindowVisible()) << "created hidden";
    m_window.Show();
    EXPECT_TRUE(m_window.IsWindowVisible());
    g_wholeDiskScanOn = 1;
    Click(kStopButton);
    EXPECT_FALSE(m_window.IsWindowVisible());
    EXPECT_TRUE(m_window.IsShown()) << "still meant to be shown";
    EXPECT_EQ(0, g_wholeDiskScanOn);
    EXPECT_EQ(1, g_scanStop.load());
    m_window.Show();
    EXPECT_TRUE(m_window.IsWindowVisible());
    m_window.Hide();
    EXPECT_FALSE(m_window.IsWindowVisible());
    // Hidden on purpose, it hides again when something shows it behind its back and it comes to paint.
    m_window.ShowWindow(SW_SHOWNOACTIVATE);
    // The window checks the intent when it paints, so a paint has to be asked for and messages
    // pumped before it can hide itself.
    m_window.Invalidate();
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return !m_window.IsWindowVisible(); }));
}

TEST_F(ScanProgress, SettingsPauseTheScanAndOnlyACancelledDialogResumesIt)
{
    for (const INT_PTR answer : {IDCANCEL, IDOK}) {
        // Each round starts unpaused; otherwise the pause seen in the dialog could be left over
        // from before.
        g_pictureScanner.Resume();
        int pausedMeanwhile = -1;
        // Stands in for the modal dialog, noting the pause flag while the dialog would be open;
        // the -1 above shows if it was never called. It holds references to locals of this round,
        // so the settings button must not be clicked after the loop.
        m_window.m_runSettingsDialog = [&] {
            pausedMeanwhile = g_scanPaused;
            return answer;
        };
        Click(kSettingsButton);
        EXPECT_EQ(1, pausedMeanwhile) << answer;
        // OK leaves the scan paused, flag 1; Cancel lets it go on, flag 0.
        EXPECT_EQ(answer == IDOK ? 1 : 0, g_scanPaused.load()) << answer;
    }
}

TEST_F(ScanProgress, PaintsItsCaptionBorderAndButtonsOnTheLightBackground)
{
    m_window.Show();
    mlt::test::PumpFor(300); // the animation's first frame
    const CWindowImage image = CaptureWindow(m_window.GetSafeHwnd());
    CRect client;
    m_window.GetClientRect(&client);
    // The picture is as wide as the client area, so the window has no side frame and client
    // coordinates can be used as picture coordinates below.
    ASSERT_EQ(client.Width(), image.Width());
    const COLORREF captionMiddle = image.GetPixel(client.Width() / 2, 12);
    // The three channels together stay under 330, an average below 110 each: the strip only has to
    // be dark, its exact shade is left open.
    EXPECT_LT(GetRValue(captionMiddle) + GetGValue(captionMiddle) + GetBValue(captionMiddle), 3 * 110)
        << "a dark caption strip";
    EXPECT_EQ(RGB(20, 24, 33), image.GetPixel(0, client.Height() / 2)) << "the left border";
    EXPECT_EQ(RGB(20, 24, 33), image.GetPixel(client.Width() / 2, client.Height() - 1)) << "the bottom border";
    EXPECT_EQ(RGB(249, 249, 249), image.GetPixel(client.Width() - 8, client.Height() / 2 + 4));
    // Alpha 0 is fully transparent, so the corner pixel is cut out of the window instead of being
    // painted in some background colour.
    EXPECT_EQ(0, image.GetAlpha(0, 0)) << "the rounded top-left corner";
    for (const int id : {kStopButton, kSettingsButton}) {
        CRect button;
        m_window.GetDlgItem(id)->GetWindowRect(&button);
        EXPECT_GT(button.Width(), 30) << id;
    }
    mlt::test::SaveScreenshot(m_window.GetSafeHwnd(), "picture_scan_progress");
}

} // namespace
