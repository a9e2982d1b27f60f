// The webcam dialog on the test capture source: no camera, the live picture and its layout, the driver's
// format dialog, the device choice, snapshots saved as JPEG or bitmap files, and the ways it closes.

#include "CaptureDlg.h"
#include "CaptureDeviceDlg.h"

#include "CaptureChoiceDlg.h"
#include "ComboBox.h"
#include "FileDialog.h"
#include "FileSystem.h"
#include "GuiTestSupport.h"
#include "ImageTypes.h"
#include "MessageBoxLog.h"
#include "MessageMap.h"
#include "StringTable.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

using mlt::test::PumpFor;
using mlt::test::PumpUntil;

constexpr int kButtonWidth = 68; // a frame of the format strip
constexpr int kButtonHeight = 24;

// Once a dialog of that title shows, acts on it on the user-interface thread (inside the modal loop that runs
// it); joins on destruction.
class CDialogActor {
public:
    // The waiting is done on a thread of its own because the test's thread will be inside the
    // modal loop. An actor must therefore be made before the call that opens its dialog.
    CDialogActor(const char16_t* title, std::function<void(CWnd&)> act)
        : m_thread([title, act = std::move(act)] {
              const HWND dialog = mlt::test::WaitForShownDialog(title);
              if (dialog == nullptr) {
                  // The failure is recorded without ending the test, and the thread returns so
                  // that the destructor's join can finish.
                  ADD_FAILURE() << "no dialog showed";
                  return;
              }
              // The lambda takes dialog and act by reference, so it relies on this call returning
              // after the action has run.
              mlt::gui::CallOnUiThread([&] { act(*CWnd::FromHandle(dialog)); });
          })
    {}
    CDialogActor(const CDialogActor&) = delete;
    CDialogActor& operator=(const CDialogActor&) = delete;
    // Joining means that whatever act captured by reference is needed until the actor goes out of
    // scope, and no longer.
    ~CDialogActor() { m_thread.join(); }

private:
    std::thread m_thread;
};

// Runs the steps inside the dialog's modal loop once it is up, then closes it with its close button.
class CDrivenCaptureDlg : public CCaptureDlg {
public:
    explicit CDrivenCaptureDlg(std::function<void(CDrivenCaptureDlg&)> steps) : m_steps(std::move(steps)) {}

    BOOL OnInitDialog() override
    {
        CCaptureDlg::OnInitDialog();
        // The message is posted, so the steps start from the modal loop after initialisation, not
        // in the middle of it.
        PostMessage(kRunStepsMessage);
        return TRUE;
    }

    // Sending returns when the handler has finished, including a dialog that it opens, so the next
    // line of a test can check the outcome.
    void Click(int id) { SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED)); }

    CWindowImage Picture() { return CaptureWindow(*GetDlgItem(kCaptureWindowId)); }

    // Waits until the live picture has shown a frame, then until it shows another one.
    bool PictureMoves()
    {
        if (!PumpUntil([&] { return GetCaptureWindow().GetShownFrame() != nullptr; }))
            return false;
        const CaptureFrame first = GetCaptureWindow().GetShownFrame();
        const CWindowImage before = Picture();
        // A new frame alone does not prove that it was painted, so the window's pixels must change
        // as well.
        return PumpUntil([&] { return GetCaptureWindow().GetShownFrame() != first; })
            && PumpUntil([&] { return !SamePixels(before, Picture()); });
    }

    // Presses the snapshot button and answers the save dialog with the path, or cancels it; a path that names a
    // file is to be replaced, as the chooser asks.
    void Snapshot(const CString& path)
    {
        const CDialogActor answer(u"另存为", [path](CWnd& dialog) {
            // An empty path is the callers' way to ask for Cancel.
            if (path.IsEmpty()) {
                dialog.SendMessage(WM_COMMAND, IDCANCEL);
                return;
            }
            // This puts the path into the chooser's file name field. The text must last just for
            // the call, as the message is sent.
            dialog.SendMessage(CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(path.GetString()));
            // The replace question comes up while IDOK is being handled, and the send below does
            // not return until then. The answer is therefore queued beforehand and runs in the
            // question's loop.
            if (PathExists(path))
                mlt::gui::PostToUiThread([] { EXPECT_TRUE(mlt::test::AnswerReplaceQuestion(true)); });
            dialog.SendMessage(WM_COMMAND, IDOK);
        });
        // Click stays inside the save dialog's loop while the actor answers it, and the actor is
        // joined when this method ends.
        Click(kSnapshotButtonId);
    }

    static bool SamePixels(const CWindowImage& a, const CWindowImage& b)
    {
        if (a.Width() != b.Width() || a.Height() != b.Height())
            return false;
        // A sample is enough here: each seventh row and third column, 35 × 107 = 3745 points of a
        // 320 × 240 picture. Changes that fall between those points go unnoticed.
        for (int y = 0; y < a.Height(); y += 7)
            for (int x = 0; x < a.Width(); x += 3)
                if (a.GetPixel(x, y) != b.GetPixel(x, y))
                    return false;
        return true;
    }

protected:
    // A message of the dialog's own, not a posted task: the modal loops the steps open deliver other tasks.
    LRESULT OnRunSteps(WPARAM, LPARAM)
    {
        if (m_steps)
            m_steps(*this);
        // The steps may have ended the dialog themselves; without a window there is nothing left
        // to close.
        if (GetSafeHwnd())
            Click(kCloseButtonId);
        return 0;
    }

    DECLARE_MESSAGE_MAP()

private:
    static constexpr UINT kRunStepsMessage = WM_USER + 900;

    std::function<void(CDrivenCaptureDlg&)> m_steps;
};

BEGIN_MESSAGE_MAP(CDrivenCaptureDlg, CCaptureDlg)
ON_MESSAGE(kRunStepsMessage, &CDrivenCaptureDlg::OnRunSteps)
END_MESSAGE_MAP()

CRect ChildRect(CWnd& dialog, int id)
{
    CRect rect;
    dialog.GetDlgItem(id)->GetWindowRect(&rect);
    // Client coordinates make the expected places independent of where the window stands on the
    // screen.
    dialog.ScreenToClient(&rect);
    return rect;
}

// Gives each test one test camera, an empty pictures folder and a log of the message boxes. The
// set-up works through environment variables, so it must come before a dialog is made.
class CaptureDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        UseTestSources("1");
        m_messageBoxLog = WideToUtf8(m_folder.File(u"boxes.txt"));
        setenv("MLT_MESSAGE_BOX_LOG", m_messageBoxLog.c_str(), 1);
    }

    void TearDown() override
    {
        // The variables belong to the whole process and would otherwise reach the tests that run
        // later.
        unsetenv(kTestCaptureVariable);
        unsetenv("MLT_MESSAGE_BOX_LOG");
    }

    static void UseTestSources(const char* count) { setenv(kTestCaptureVariable, count, 1); }

    std::vector<std::string> MessageBoxes() const { return mlt::gui::ReadMessageBoxLog(m_messageBoxLog); }

    std::vector<CString> PicturesInFolder() const
    {
        std::vector<CString> names;
        for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(m_pictures)))
            names.push_back(FromFsPath(entry.path().filename()));
        return names;
    }

    mlt::test::CTempFolder m_folder;
    // Members are initialised in the order of their declaration, so this one must stay below
    // m_folder, whose path it uses.
    CString m_pictures = [this] {
        const CString folder = m_folder.File(u"pictures");
        CreateFolder(folder);
        return folder;
    }();
    std::string m_messageBoxLog;
};

TEST_F(CaptureDlgTest, WithoutACameraItSaysSoAndEnds)
{
    // Replaces the one source from SetUp; this works because the dialog does not exist yet.
    UseTestSources("0");
    bool stepsRan = false;
    CDrivenCaptureDlg dialog([&](CDrivenCaptureDlg&) { stepsRan = true; });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(LoadStringResource(41374))}, MessageBoxes());
    EXPECT_FALSE(stepsRan) << "the dialog ended before it showed";
}

TEST_F(CaptureDlgTest, TheLivePictureMovesInALayoutSizedToIt)
{
    CDrivenCaptureDlg dialog([&](CDrivenCaptureDlg& shown) {
        // A failed ASSERT leaves just this lambda; OnRunSteps then still closes the dialog, so the
        // test does not hang in DoModal.
        ASSERT_TRUE(shown.PictureMoves()) << "the live picture runs";
        CRect client;
        shown.GetClientRect(&client);
        // For a 320 × 240 picture the client area is 350 × 371: 30 more in width, and two button
        // heights plus 83 more in height.
        EXPECT_EQ(CSize(320 + 30, 240 + 2 * kButtonHeight + 83), client.Size());
        // Three buttons leave 350 - 204 = 146 pixels for four gaps, 36 each after rounding down.
        // The buttons then start at 36, 140 and 244, and the two pixels left over go to the right
        // end.
        const int gap = (client.Width() - 3 * kButtonWidth) / 4;
        struct Placed {
            int id;
            CRect rect;
        };
        const Placed placed[] = {
            {CCaptureDlg::kVideoFormatButtonId, CRect(CPoint(gap, 40), CSize(kButtonWidth, kButtonHeight))},
            {CCaptureDlg::kVideoSourceButtonId,
                CRect(CPoint(2 * gap + kButtonWidth, 40), CSize(kButtonWidth, kButtonHeight))},
            {CCaptureDlg::kSnapshotButtonId,
                CRect(CPoint(3 * gap + 2 * kButtonWidth, 40), CSize(kButtonWidth, kButtonHeight))},
            {CCaptureDlg::kCaptureWindowId, CRect(CPoint(15, kButtonHeight + 51), CSize(320, 240))},
            {CCaptureDlg::kPreviewFrameId, CRect(CPoint(15, kButtonHeight + 51), CSize(320, 240))},
            {CCaptureDlg::kCloseButtonId,
                CRect(CPoint(client.Width() - 15 - kButtonWidth, client.Height() - 16 - kButtonHeight),
                    CSize(kButtonWidth, kButtonHeight))},
        };
        for (const Placed& p : placed)
            EXPECT_EQ(p.rect, ChildRect(shown, p.id)) << "control " << p.id;
        mlt::test::SaveScreenshot(shown.GetSafeHwnd(), "webcam_live");
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    // The dialog object outlives its window, so the capture's state can still be asked for after
    // DoModal.
    EXPECT_FALSE(dialog.GetCaptureWindow().IsConnected()) << "closing stops the capture";
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(CaptureDlgTest, ASnapshotIsSavedAndHeldUntilTheNextPress)
{
    struct Case {
        const char16_t* name;
        const char* signature;
    };
    // The first bytes tell the format that was really written: FF D8 FF starts a JPEG file, BM a
    // bitmap. The second name shows that the extension's case does not matter.
    const Case cases[] = {
        {u"photo.jpg", "\xFF\xD8\xFF"},
        {u"LOUD.JPG", "\xFF\xD8\xFF"},
        {u"shot.bmp", "BM"},
    };
    for (const Case& c : cases) {
        const CString path = PathJoin(m_pictures, c.name);
        // Declared outside the steps because the saved file is compared with this frame after the
        // dialog has closed.
        CaptureFrame still;
        CDrivenCaptureDlg dialog([&](CDrivenCaptureDlg& shown) {
            ASSERT_TRUE(shown.PictureMoves());
            shown.Snapshot(path);
            EXPECT_FALSE(shown.IsPreviewing());
            EXPECT_EQ(path, shown.GetSnapshotPath());
            still = shown.GetCaptureWindow().GetShownFrame();
            const CWindowImage held = shown.Picture();
            // Messages are handled for 164 ms, so a picture that was still running would have a
            // chance to change.
            PumpFor(4 * 41);
            EXPECT_TRUE(CDrivenCaptureDlg::SamePixels(held, shown.Picture())) << "the saved frame stays";
            EXPECT_EQ(still, shown.GetCaptureWindow().GetShownFrame());
            // Only the bitmap case has a signature starting with B, so one screenshot is made for
            // the three cases.
            if (c.signature[0] == 'B')
                mlt::test::SaveScreenshot(shown.GetSafeHwnd(), "webcam_still");

            shown.Click(CCaptureDlg::kSnapshotButtonId);
            EXPECT_TRUE(shown.IsPreviewing()) << "the second press only lets the picture run";
            EXPECT_TRUE(shown.PictureMoves());
        });
        EXPECT_EQ(IDOK, dialog.DoModal()) << WideToUtf8(c.name);

        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        // Finding the signature at position 0 means that the file begins with it; a missing one
        // gives npos and fails too.
        EXPECT_EQ(0U, bytes.find(c.signature)) << WideToUtf8(c.name);
        CxImage saved;
        ASSERT_TRUE(saved.Load(WideToUtf8(path).c_str(), kImageTypeNone)) << WideToUtf8(c.name);
        ASSERT_NE(nullptr, still);
        EXPECT_EQ(320U, saved.GetWidth());
        EXPECT_EQ(240U, saved.GetHeight());
        // The file holds the frame that stayed on the screen (JPEG within its loss, away from the bars' edges).
        const auto sameColour = [](RGBQUAD a, RGBQUAD b) {
            return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
        };
        int compared = 0;
        // Goes along the middle row, from 10 to 298 in steps of 12, which keeps the neighbours at
        // x - 10 and x + 10 inside the 320 pixels.
        for (long x = 10; x < 310; x += 12) {
            const RGBQUAD shown = still->GetPixelColor(x, 120);
            // Points whose colour differs 10 pixels to either side lie near an edge between bars,
            // where JPEG blends the colours, so they are left out.
            if (!sameColour(shown, still->GetPixelColor(x - 10, 120))
                || !sameColour(shown, still->GetPixelColor(x + 10, 120)))
                continue;
            const RGBQUAD written = saved.GetPixelColor(x, 120);
            // Each channel may be off by up to 24 to allow for the compression.
            EXPECT_NEAR(shown.rgbRed, written.rgbRed, 24) << WideToUtf8(c.name) << " x " << x;
            EXPECT_NEAR(shown.rgbGreen, written.rgbGreen, 24) << WideToUtf8(c.name) << " x " << x;
            EXPECT_NEAR(shown.rgbBlue, written.rgbBlue, 24) << WideToUtf8(c.name) << " x " << x;
            ++compared;
        }
        // Without this the loop could skip each point and the test would pass with nothing
        // compared.
        EXPECT_GT(compared, 5);
        // With the snapshot itself removed, whatever is still in the folder would be a leftover.
        std::filesystem::remove(ToFsPath(path));
        EXPECT_TRUE(PicturesInFolder().empty()) << "no temporary file is left behind";
    }
}

// A snapshot saved as a name that holds a picture takes its place, and the picture goes to the trash, where the user
// can take it back.
TEST_F(CaptureDlgTest, ASnapshotSavedOverAPictureSendsItToTheTrash)
{
    // The desktop's trash lies under XDG_DATA_HOME, so pointing that into the temporary folder
    // keeps the test away from the user's own trash and lets it look inside.
    const mlt::test::CEnvironmentKeeper environment({"XDG_DATA_HOME"});
    ::setenv("XDG_DATA_HOME", WideToUtf8(m_folder.File(u"data")).c_str(), 1);
    const CString path = PathJoin(m_pictures, u"photo.jpg");
    // The text is no real picture, but it can be told from a JPEG file, which shows below which of
    // the two ended up where.
    mlt::test::WriteFileBytes(path, "another picture");
    CDrivenCaptureDlg dialog([&](CDrivenCaptureDlg& shown) {
        ASSERT_TRUE(shown.PictureMoves());
        shown.Snapshot(path);
        EXPECT_FALSE(shown.IsPreviewing()) << "saved";
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(0U, mlt::test::ReadFileBytes(path).find("\xFF\xD8\xFF")) << "the snapshot is under the name";
    EXPECT_EQ("another picture", mlt::test::ReadFileBytes(m_folder.File(u"data/Trash/files/photo.jpg")));
    // The folder holds just the new file: the old one was moved out, not renamed beside it.
    EXPECT_EQ(std::vector<CString>{u"photo.jpg"}, PicturesInFolder()) << "no temporary file is left behind";
}

// A path the snapshot cannot be written to (a folder that does not exist): the user is told which, nothing is
// written anywhere, and the live picture runs on so that the next press saves again.
TEST_F(CaptureDlgTest, ASnapshotThatCannotBeWrittenIsToldAndLeavesNothing)
{
    // The folder named here is not created by the test, so the write has to fail.
    const CString path = PathJoin(PathJoin(m_pictures, u"gone"), u"photo.jpg");
    CDrivenCaptureDlg dialog([&](CDrivenCaptureDlg& shown) {
        ASSERT_TRUE(shown.PictureMoves());
        shown.Snapshot(path);
        // The path is remembered even though the save failed.
        EXPECT_EQ(path, shown.GetSnapshotPath());
        EXPECT_TRUE(shown.IsPreviewing());
        EXPECT_TRUE(shown.PictureMoves());
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    CString told;
    // The expected message is built from the same string resource with the full path in it, and
    // the log must hold this one message and no other.
    told.Format(LoadStringResource(30485), path.GetString());
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(told)}, MessageBoxes());
    EXPECT_TRUE(PicturesInFolder().empty());
}

TEST_F(CaptureDlgTest, CancellingTheSaveKeepsThePictureLive)
{
    CDrivenCaptureDlg dialog([&](CDrivenCaptureDlg& shown) {
        ASSERT_TRUE(shown.PictureMoves());
        // The empty path makes Snapshot press Cancel in the save dialog.
        shown.Snapshot(CString());
        EXPECT_TRUE(shown.IsPreviewing());
        EXPECT_TRUE(shown.PictureMoves());
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(PicturesInFolder().empty());
}

TEST_F(CaptureDlgTest, ALargerFormatResizesTheDialog)
{
    CDrivenCaptureDlg dialog([&](CDrivenCaptureDlg& shown) {
        ASSERT_TRUE(shown.PictureMoves());
        // The actor is in place before the button is clicked, since that click does not return
        // until the format dialog has closed.
        const CDialogActor choose(u"视频格式", [](CWnd& dialog) {
            auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(CCaptureChoiceDlg::kChoiceListId));
            EXPECT_EQ(3, list->GetCount());
            EXPECT_EQ(0, list->GetCurSel()) << "the format in use is chosen";
            // The second entry is the 640 × 480 format that the sizes below expect.
            list->SetCurSel(1);
            dialog.SendMessage(WM_COMMAND, IDOK);
        });
        shown.Click(CCaptureDlg::kVideoFormatButtonId);
        CRect client;
        shown.GetClientRect(&client);
        // The same sums as for the small picture give 670 × 611.
        EXPECT_EQ(CSize(640 + 30, 480 + 2 * kButtonHeight + 83), client.Size());
        EXPECT_EQ(
            CRect(CPoint(15, kButtonHeight + 51), CSize(640, 480)), ChildRect(shown, CCaptureDlg::kCaptureWindowId));
        // The layout has changed by the time Click returns, but frames in the new size arrive
        // later, so they are waited for.
        ASSERT_TRUE(PumpUntil([&] {
            const CaptureFrame frame = shown.GetCaptureWindow().GetShownFrame();
            return frame && frame->GetWidth() == 640;
        })) << "the frames come in the new size";
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
}

TEST_F(CaptureDlgTest, SeveralDevicesAreChosenFrom)
{
    UseTestSources("2");
    CString firstEntry;
    int entries = 0;
    bool openAfterEmptyOk = false;
    // Made before DoModal, because the choice of a device comes up while that call is running.
    const CDialogActor choose(u"选择设备", [&](CWnd& dialog) {
        auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(CCaptureDeviceDlg::kDriverListId));
        entries = list->GetCount();
        list->GetLBText(0, firstEntry);
        // Nothing has been chosen in the list yet, so this OK must not close the dialog.
        dialog.SendMessage(WM_COMMAND, IDOK);
        // The window is checked for existence before its visibility is asked for. The result is
        // kept in a variable and judged after DoModal.
        openAfterEmptyOk = ::IsWindow(dialog.GetSafeHwnd()) && dialog.IsWindowVisible();
        // Cancelling still connects the first device.
        dialog.SendMessage(WM_COMMAND, IDCANCEL);
    });
    // The moving picture shows that a device was connected although the choice was cancelled.
    CDrivenCaptureDlg dialog([&](CDrivenCaptureDlg& shown) { EXPECT_TRUE(shown.PictureMoves()); });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(2, entries);
    EXPECT_EQ(u"Mirelto test source 1", firstEntry);
    EXPECT_TRUE(openAfterEmptyOk) << "OK with nothing chosen keeps the choice open";
}

TEST_F(CaptureDlgTest, TheCaptionsCloseButtonEndsItAsCancelled)
{
    CDrivenCaptureDlg dialog([&](CDrivenCaptureDlg& shown) {
        ASSERT_TRUE(shown.PictureMoves());
        // This is the caption's button, which gives IDCANCEL; the dialog's own close button, used
        // by the other tests, gives IDOK.
        shown.Click(CCaptionDlg::kCloseButtonId);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    // Leaving by the caption must stop the capture just as the dialog's own button does.
    EXPECT_FALSE(dialog.GetCaptureWindow().IsConnected());
}

} // namespace
