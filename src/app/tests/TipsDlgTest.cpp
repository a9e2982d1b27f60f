// The tip of the day over a "tips.ini" of the test's own: the tips cycling, the start-up box, the first-run
// welcome after the first close, the links, and its painted face.

#include "TipsDlg.h"

#include "ConfigSettings.h"
#include "ProfileFile.h"
#include "RecordingOpener.h"
#include "SettingsFixture.h"
#include "StringTable.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "WebServiceEndpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using mlt::test::CDialogDriver;
using mlt::test::ClickOf;
using mlt::test::PostedMessage;

// Control numbers of the tips dialog, except for the last, which belongs to the welcome and is how
// the watcher recognises it.
constexpr int kTipTextId = 1003;
constexpr int kStartupBoxId = 715;
constexpr int kSiteLinkId = 1348;
constexpr int kHelpLinkId = 1350;
constexpr int kTipsCloseId = 1346;
constexpr int kNextTipId = 1000;
constexpr int kWelcomeRegisterId = 1392;

// The start-up box test looks at this message's WM_KEYDOWN to tell an end by Escape, with
// IDCANCEL, from the ends that give IDOK.
const PostedMessage kEscape{0, WM_KEYDOWN, VK_ESCAPE};

CString TipShown(CWnd& dialog)
{
    CString text;
    dialog.GetDlgItem(kTipTextId)->GetWindowText(text);
    return text;
}

// Sends the notification a button would send and returns when the dialog has handled it, so the
// new state can be read at once. The control itself gets no click: a check box would not change
// its tick.
void Click(CWnd& dialog, int id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
        reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
}

// Answers every first-run welcome that shows while it lives with its Close button, and counts them.
class CWelcomeWatcher {
public:
    // The welcome is modal and blocks the thread that runs the dialog, so a second thread has to
    // look for it and answer it.
    CWelcomeWatcher()
        : m_thread([this] {
              // A dialog that has been answered may still be shown at the next round, as the
              // answer is only posted. Remembering its handle keeps it from being counted and
              // answered twice.
              std::vector<HWND> answered;
              while (!m_stop) {
                  for (const HWND dialog : mlt::test::ShownDialogs()) {
                      CWnd* window = CWnd::FromHandle(dialog);
                      // The tips dialog is passed over here, as it has no register button.
                      if (!window || !window->GetDlgItem(kWelcomeRegisterId)
                          || std::find(answered.begin(), answered.end(), dialog) != answered.end())
                          continue;
                      answered.push_back(dialog);
                      // Counted before the answer is posted: by the time the welcome has closed
                      // and the test reads the count, this one is included.
                      ++m_count;
                      ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {}
    // The thread works on this object through its address, so the object must be neither copied
    // nor moved.
    CWelcomeWatcher(const CWelcomeWatcher&) = delete;
    CWelcomeWatcher& operator=(const CWelcomeWatcher&) = delete;
    ~CWelcomeWatcher()
    {
        // The order matters: joining before the stop is set would wait for a loop that never ends.
        // The join also keeps the thread from touching members that are gone.
        m_stop = true;
        m_thread.join();
    }
    int Count() const { return m_count; }

private:
    // Both are shared between the two threads and therefore atomic. The thread is declared last so
    // that they are initialised before it starts reading them.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_count{0};
    std::thread m_thread;
};

// Keeps the first-run flag at 1 and gives the tests one way to run the dialog: Run blocks until
// the posted messages have ended it, after which the stored values can be read from "tips.ini".
class TipsDlg : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        mlt::test::SetUpProgramLook();
        // The welcome has been shown already, unless a test says otherwise.
        WriteFirstRunFlag(1);
    }

    CString TipsFile() const { return File(u"tips.ini"); }
    // The default "-" makes a missing key differ from one stored empty.
    CString Stored(const char16_t* key) const { return GetPrivateProfileString(u"Tip", key, u"-", TipsFile()); }

    // Runs the dialog: inspect looks at it (and drives it) on the user-interface thread, then the messages end it.
    INT_PTR Run(const std::function<void(CWnd&)>& inspect, std::vector<PostedMessage> end)
    {
        // The driver has to exist before DoModal, which returns only when the dialog has ended.
        // After that nobody could inspect the dialog or post the closing messages.
        const CDialogDriver driver(std::move(end), inspect);
        CTipsDlg dialog;
        return dialog.DoModal();
    }
};

TEST_F(TipsDlg, NextTipCyclesThroughTheFileAndTheDialogGoesOnWhereTheLastStopped)
{
    struct Case {
        const char* name;
        std::string file;
        int nextClicks;
        // Holds one text more than there are clicks, as the tip shown at the opening comes first.
        std::vector<CString> shown;
        CString storedPosition;
    };
    // The stored position is the tip the next dialog begins with, not the one last seen. With
    // three tips and FilePos=3, "Third" shows, one click wraps to "First", and 2 is stored. A
    // position without a tip shows an empty text and goes on with the first; 2147483647 is the
    // case where adding 1 first would overflow an int.
    const Case cases[] = {
        {"no file", "", 1, {u"", u""}, u"1"},
        {"one tip", "[Tip]\nNumber=1\nTIP1=Only tip\n", 2, {u"Only tip", u"Only tip", u"Only tip"}, u"1"},
        {"wrap-around from the last tip", "[Tip]\nNumber=3\nTIP1=First\nTIP2=Second\nTIP3=Third\nFilePos=3\n", 1,
            {u"Third", u"First"}, u"2"},
        {"the largest position a file can hold", "[Tip]\nNumber=2\nTIP1=First\nTIP2=Second\nFilePos=2147483647\n",
            1, {u"", u"First"}, u"2"},
        {"a position past the last tip", "[Tip]\nNumber=2\nTIP1=First\nTIP2=Second\nFilePos=5\n", 2,
            {u"", u"First", u"Second"}, u"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text stands for no file at all, so the one left by the case before is removed
        // and not merely emptied.
        if (c.file.empty())
            ::remove(WideToUtf8(TipsFile()).c_str());
        else
            mlt::test::WriteFileBytes(TipsFile(), c.file);
        std::vector<CString> shown;
        const INT_PTR result = Run(
            [&](CWnd& dialog) {
                shown.push_back(TipShown(dialog));
                for (int i = 0; i < c.nextClicks; ++i) {
                    Click(dialog, kNextTipId);
                    shown.push_back(TipShown(dialog));
                }
            },
            {kEscape});
        EXPECT_EQ(IDCANCEL, result);
        EXPECT_EQ(c.shown, shown);
        EXPECT_EQ(c.storedPosition, Stored(u"FilePos"));
    }
    // The next dialog starts where this one stopped.
    std::vector<CString> shown;
    // Relies on the last case above: it stored position 1, so "First" is due. Reordering the cases
    // changes what is expected here.
    Run([&](CWnd& dialog) { shown.push_back(TipShown(dialog)); }, {kEscape});
    EXPECT_EQ(std::vector<CString>{u"First"}, shown);
}

TEST_F(TipsDlg, TheStartupBoxIsStoredAtEachClickAndAtClose)
{
    struct Case {
        const char* name;
        const char16_t* stored;
        bool tickedAtStart;
        int boxClicks;
        std::vector<CString> storedAfterClicks;
        PostedMessage end;
        const char16_t* storedAtEnd;
    };
    // After the clicks a next tip refreshes the controls; the box must stay as the user left it.
    const Case cases[] = {
        {"nothing stored, Close", nullptr, true, 0, {}, ClickOf(IDOK), u"0"},
        {"ticked, Close", u"1", false, 1, {u"0"}, ClickOf(IDOK), u"0"},
        {"ticked and cleared again, Escape", u"1", false, 2, {u"0", u"1"}, kEscape, u"1"},
        {"cleared, Escape", u"0", true, 1, {u"1"}, kEscape, u"1"},
        {"cleared, the caption's close button", u"0", true, 1, {u"1"}, ClickOf(kTipsCloseId), u"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null value removes the key, which gives the first case its state with nothing stored.
        WritePrivateProfileString(u"Tip", u"StartUp", c.stored, TipsFile());
        bool tickedAtStart = false;
        std::vector<CString> storedAfterClicks;
        const INT_PTR result = Run(
            [&](CWnd& dialog) {
                tickedAtStart = dialog.IsDlgButtonChecked(kStartupBoxId) == BST_CHECKED;
                for (int i = 0; i < c.boxClicks; ++i) {
                    // A real click on the box, which changes the tick and notifies the dialog. The
                    // file is read straight after it, to show that storing does not wait for the
                    // close.
                    dialog.GetDlgItem(kStartupBoxId)->SendMessage(BM_CLICK);
                    storedAfterClicks.push_back(Stored(u"StartUp"));
                }
                Click(dialog, kNextTipId);
            },
            {c.end});
        // The caption's close button counts as Close and gives IDOK; Escape alone gives IDCANCEL.
        EXPECT_EQ(c.end.message == WM_KEYDOWN ? IDCANCEL : IDOK, result);
        EXPECT_EQ(c.tickedAtStart, tickedAtStart);
        EXPECT_EQ(c.storedAfterClicks, storedAfterClicks);
        EXPECT_EQ(CString(c.storedAtEnd), Stored(u"StartUp"));
    }
}

TEST_F(TipsDlg, TheFirstCloseOfAnInstallationShowsTheWelcomeOnce)
{
    struct Case {
        const char* name;
        int firstRunBefore;
        PostedMessage end;
        int welcomes;
    };
    // Escape neither shows the welcome nor uses it up: the flag stays 0 and a later Close can
    // still show it. The caption's button behaves like Close.
    const Case cases[] = {
        {"Escape on a new installation", 0, kEscape, 0},
        {"Close on a new installation", 0, ClickOf(IDOK), 1},
        {"Close again", 1, ClickOf(IDOK), 0},
        {"the caption's close button on a new installation", 0, ClickOf(kTipsCloseId), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFirstRunFlag(c.firstRunBefore);
        // Must be running before the dialog, since a welcome opens inside Run and would hold it
        // until somebody answers.
        const CWelcomeWatcher watcher;
        Run({}, {c.end});
        EXPECT_EQ(c.welcomes, watcher.Count());
        // The flag ends as 1 if it was set before or a welcome was shown. For Escape on a new
        // installation both are false, so 0 is expected.
        EXPECT_EQ(c.firstRunBefore != 0 || c.welcomes != 0 ? 1 : 0, ReadFirstRunFlag());
    }
}

TEST_F(TipsDlg, TheLinksOpenTheServicesHomeAndHelpPages)
{
    const mlt::test::CRecordingOpenerScope opener;
    Run(
        [&](CWnd& dialog) {
            CRect help;
            dialog.GetDlgItem(kHelpLinkId)->GetWindowRect(&help);
            // The mouse messages below go to the dialog itself, so the link's screen rectangle is
            // turned into the dialog's client coordinates.
            dialog.ScreenToClient(&help);
            // A release beside the help link opens nothing; on it, the help page.
            dialog.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(help.left - 30, help.CenterPoint().y));
            dialog.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(help.CenterPoint().x, help.CenterPoint().y));
            // This link acts on a button press sent to its own control, while the help link is
            // reached by a release on the dialog.
            dialog.GetDlgItem(kSiteLinkId)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
        },
        {kEscape});
    // The help page comes first because it was released on first. A third entry would mean that
    // the release beside the link had opened something.
    EXPECT_EQ(
        (std::vector<std::string>{"http://" + g_serviceWebHost + "/softhelp", WideToUtf8(LoadStringResource(41359))}),
        opener.Opened());
}

TEST_F(TipsDlg, PaintsItsCaptionFrameAndRulesAroundTheTip)
{
    // A long tip makes the text in the saved picture run over several lines.
    mlt::test::WriteFileBytes(TipsFile(),
        "[Tip]\nNumber=2\nTIP1=在缩略图上按住Ctrl键再单击,可以选中多张图片;按住Shift键单击,"
        "可以选中一组连续的图片。选中后"
        "按Delete键即可把它们移到回收站。\nTIP2=Second\n");
    CRect window;
    // Filled while the dialog is open and compared after it has ended, when there is no window
    // left to capture.
    COLORREF frame = 0, upperRule = 0, belowRule = 0, behindTip = 0;
    Run(
        [&](CWnd& dialog) {
            dialog.GetWindowRect(&window);
            // A capture before the first paint would give pixels that are not yet the dialog's
            // own.
            mlt::test::PumpUntil([&] { return mlt::test::IsPainted(dialog.GetSafeHwnd()); });
            const CWindowImage image = CaptureWindow(dialog.GetSafeHwnd());
            frame = image.GetPixel(1, 200);
            // Two neighbouring rows of one column: the grey rule is at row 90 and the white line
            // directly below it at 91.
            upperRule = image.GetPixel(300, 90);
            belowRule = image.GetPixel(300, 91);
            behindTip = image.GetPixel(300, 300);
            mlt::test::SaveScreenshot(dialog.GetSafeHwnd(), "tips_dialog");
        },
        {kEscape});
    EXPECT_EQ(CSize(CTipsDlg::kWidth, CTipsDlg::kHeight), window.Size());
    EXPECT_EQ(RGB(17, 69, 142), frame);
    EXPECT_EQ(RGB(187, 192, 199), upperRule);
    EXPECT_EQ(RGB(255, 255, 255), belowRule);
    EXPECT_EQ(CTipsDlg::kBackground, behindTip) << "the tip's static is transparent on the face";
}

} // namespace
