// The face search's progress window driven by a stand-in search on a thread of its own and by the real face
// search over a few portraits, and the recognition popup: what shows, when, and what their buttons do.

#include "FaceWindowsFixture.h"

#include "CatalogStopFlags.h"
#include "FaceGraphModel.h"
#include "FaceNamingDlg.h"
#include "FaceSearchProgressDlg.h"
#include "FaceSearchState.h"
#include "FileSystem.h"
#include "GuiTestSupport.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "ProgramFolder.h"
#include "RecognitionProgressDlg.h"
#include "StoredFaces.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "WindowCapture.h"
#include "WorkQueues.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A pixel of exactly this colour in the face area means that nothing is drawn there.
constexpr COLORREF kFaceAreaGround = RGB(82, 86, 98);

// SendMessage returns only when the button's handler has finished, so a test can check the results
// right after the call without pumping messages.
void ClickButton(CWnd& window, int id)
{
    window.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
        reinterpret_cast<LPARAM>(window.GetDlgItem(id)->GetSafeHwnd()));
}

// The colour of the window's face area at its middle, or near its top-left corner.
COLORREF FaceAreaPixel(CWnd& window, bool middle = true)
{
    CRect area;
    // GetWindowRect answers in screen coordinates, while the captured image is addressed from the
    // window's own corner, so the rectangle is converted first.
    window.GetDlgItem(CFaceSearchProgressDlg::kFaceAreaId)->GetWindowRect(&area);
    window.ScreenToClient(&area);
    const CPoint at = middle ? area.CenterPoint() : area.TopLeft() + CPoint(1, 1);
    return CaptureWindow(window.GetSafeHwnd()).GetPixel(at.x, at.y);
}

// The expected colour comes in the order blue, green, red. Each channel may be off by up to 11:
// 100 against 111 still matches, 100 against 112 does not.
bool CloseTo(COLORREF colour, const std::array<BYTE, 3>& bgr)
{
    return std::abs(GetBValue(colour) - bgr[0]) < 12 && std::abs(GetGValue(colour) - bgr[1]) < 12
        && std::abs(GetRValue(colour) - bgr[2]) < 12;
}

class FaceSearchProgressTest : public FaceWindowsTest {
protected:
    void SetUp() override
    {
        FaceWindowsTest::SetUp();
        mlt::test::SetUpProgramLook();
        ASSERT_TRUE(m_window.Create(nullptr));
        SetCatalogFaceSearchProgress(&m_window);
    }

    void TearDown() override
    {
        // The registration is taken back before the window is destroyed, so that a search still
        // finishing its picture does not report to a window that is gone.
        SetCatalogFaceSearchProgress(nullptr);
        // A search given up on by a stop still finishes its picture: wait for its end before the catalogue goes.
        g_faceSearchQueue.RemoveAll();
        // StartFaceSearch is tried again until it answers 1, which shows that the earlier search
        // has ended. The search it starts finds an empty queue, and the next line waits for that
        // one as well.
        EXPECT_TRUE(mlt::test::PumpUntil([] { return g_pictureScanner.StartFaceSearch() == 1; }));
        EXPECT_TRUE(mlt::test::PumpUntil([] { return g_faceSearchRunning == 0; }));
        m_window.DestroyWindow();
        // These marks are global and outlive the test, so a stop left set here would reach the
        // next test's search.
        g_faceQueueStopPictures = 0;
        g_faceQueueStopFolders = 0;
        g_faceSearchRunning = 0;
        FaceWindowsTest::TearDown();
    }

    // Runs the steps on a thread of their own, as the face search reports, while this thread does not deliver
    // a single message: a report that waited for the window would never end.
    static void ReportFromAThread(const std::function<void()>& steps)
    {
        // The task hands out a future, which can be waited for with a time limit; a plain join
        // could not tell a stuck reporter from a slow one.
        std::packaged_task<void()> task(steps);
        std::future<void> done = task.get_future();
        std::thread reporter(std::move(task));
        // wait_for blocks without delivering messages, so a report that sends to the window and
        // waits for the answer runs into the time limit here.
        EXPECT_EQ(std::future_status::ready, done.wait_for(std::chrono::milliseconds(mlt::test::kPumpPatience)))
            << "a report waited for the window";
        // After such a failure the pumping lets the stuck reporter finish. Otherwise the join
        // below would hang.
        mlt::test::PumpUntil([&] { return done.wait_for(0s) == std::future_status::ready; });
        reporter.join();
    }

    CFaceSearchProgressDlg m_window;
};

// A search of five pictures that found two faces, then its end, a stop or the exit button.
TEST_F(FaceSearchProgressTest, ReportsFromTheSearchShowAndTheEndsHideAsEachShould)
{
    // One way for the search to end and the state it leaves: whether the window still counts as
    // searching, and the value of the global running mark.
    struct Ending {
        const char* name;
        std::function<void(CFaceSearchProgressDlg&)> end;
        bool searchingAfter;
        int runningAfter;
    };
    const std::vector<Ending> endings = {
        {"end of the search", [](CFaceSearchProgressDlg& window) { window.HideAndReset(); }, false, 1},
        // The stop's own end message clears the searching mark later; the search's running mark goes at once.
        {"stop button", [](CFaceSearchProgressDlg& window) { ClickButton(window, window.kStopButtonId); }, true, 0},
        {"exit button", [](CFaceSearchProgressDlg& window) { ClickButton(window, window.kExitButtonId); }, true, 0},
    };
    // The two crops differ in colour, so the painted area tells which of them is shown.
    const std::vector<BYTE> firstCrop = TestFaceCrop(1);
    const std::vector<BYTE> secondCrop = TestFaceCrop(2);
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        // No real search runs here, so the test sets the running mark itself. Only the two buttons
        // are expected to clear it; hiding the window leaves it at 1.
        g_faceSearchRunning = 1;
        m_window.ShowSearching();
        ReportFromAThread([&] {
            m_window.SetPictureCount(5);
            m_window.SetFaceCount(0);
        });
        mlt::test::PumpFor(100);
        EXPECT_TRUE(m_window.IsWindowVisible());
        EXPECT_EQ(5, m_window.GetPictureCount());
        // The corner has the plain ground and the middle does not, which together show that the
        // placeholder is drawn and does not fill the area.
        EXPECT_EQ(kFaceAreaGround, FaceAreaPixel(m_window, false)) << "the placeholder before the first face";
        EXPECT_NE(kFaceAreaGround, FaceAreaPixel(m_window)) << "the placeholder's figure";

        // Crop 2 is reported before crop 1, so keeping the last one reported is told apart from
        // keeping the one with the highest number.
        ReportFromAThread([&] {
            m_window.ShowFaceImage(secondCrop.data(), static_cast<int>(secondCrop.size()));
            m_window.SetFaceCount(1);
            m_window.ShowFaceImage(firstCrop.data(), static_cast<int>(firstCrop.size()));
            m_window.SetFaceCount(2);
        });
        EXPECT_EQ(2, m_window.GetFaceCount());
        EXPECT_EQ(static_cast<int>(firstCrop.size()), m_window.GetKeptCropLength()) << "the last crop is kept";
        // The new crop appears only when the window paints, so the pixel is read again until its
        // colour matches or the patience runs out.
        EXPECT_TRUE(mlt::test::PumpUntil([&] { return CloseTo(FaceAreaPixel(m_window), TestFaceCropColour(1)); }))
            << "the face area shows the last face found";
        // The window looks the same at this point for all three endings, so one picture is enough.
        if (&ending == &endings.front())
            mlt::test::SaveScreenshot(m_window.GetSafeHwnd(), "face_search_progress");

        ending.end(m_window);
        mlt::test::PumpFor(50);
        EXPECT_FALSE(m_window.IsWindowVisible());
        EXPECT_EQ(ending.searchingAfter, m_window.IsSearching());
        EXPECT_EQ(ending.runningAfter, g_faceSearchRunning.load());
        EXPECT_EQ(0, m_window.GetKeptCropLength());
        EXPECT_EQ(2, m_window.GetFaceCount()) << "the counts stay until the next search writes new ones";
        // The two buttons leave the window marked as searching, so it is reset by hand before the
        // next ending starts.
        m_window.HideAndReset();
    }
}

// A show that takes effect after the end of the search would leave an idle window on screen.
// ShowWindow plays that late show, and the paint that follows has to notice that no search is on
// and hide the window.
TEST_F(FaceSearchProgressTest, AWindowWhoseSearchEndedHidesWhenItComesToPaint)
{
    m_window.ShowSearching();
    m_window.HideAndReset();
    m_window.ShowWindow(SW_SHOWNOACTIVATE);
    m_window.Invalidate();
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return !m_window.IsWindowVisible(); }));
}

TEST_F(FaceSearchProgressTest, NamingTheFacesFoundPausesTheSearchForTheDialogOnly)
{
    // -1 is what DoModal answers when a dialog cannot be created. The braces give all three
    // answers the type INT_PTR, which the list needs for its type to be deduced.
    for (const INT_PTR answer : {INT_PTR{IDOK}, INT_PTR{IDCANCEL}, INT_PTR{-1}}) {
        // -1 is neither state of the flags, so a button that never ran the dialog fails the checks
        // below.
        int pausedMeanwhile = -1;
        int lastSearchOnlyMeanwhile = -1;
        // The replaceable call stands in for the modal dialog. The flags are read inside it
        // because they are back at 0 when the click returns. It captures this turn's locals by
        // reference, so it is set anew each time.
        m_window.m_runNamingDialog = [&] {
            pausedMeanwhile = g_faceSearchPaused;
            lastSearchOnlyMeanwhile = g_faceListLastSearchOnly;
            return answer;
        };
        ClickButton(m_window, m_window.kNameFacesButtonId);
        EXPECT_EQ(1, pausedMeanwhile) << answer;
        EXPECT_EQ(1, lastSearchOnlyMeanwhile) << answer;
        EXPECT_EQ(0, g_faceSearchPaused.load()) << answer << ": a dialog that failed to open resumes it too";
        EXPECT_EQ(0, g_faceListLastSearchOnly) << answer;
    }
}

// The real face search over copies of a portrait: the stop button ends it after the picture it is on.
TEST_F(FaceSearchProgressTest, TheStopButtonEndsARealSearchWithinOnePicture)
{
    // The model is global and stays loaded once read, so a test that finds it loaded skips the
    // reading.
    if (!g_faceModelLoaded) {
        const std::string folder = MLT_FACE_MODEL_DIR;
        ASSERT_EQ(0,
            LoadFaceGraphModel(&g_faceGraphModel, &g_faceGraphTemplate, &g_gaborFilterBank, (folder + "/w.raw").c_str(),
                (folder + "/m.txt").c_str()));
        g_faceModelLoaded = 1;
    }
    const CString album = PathJoin(g_programFolder, u"album");
    ASSERT_TRUE(CreateFolder(album));
    // Enough pictures that many are still waiting when the first face is found; with too few, the
    // search could end by itself before the stop.
    constexpr int kPictures = 8;
    for (int i = 0; i < kPictures; ++i) {
        CString name;
        name.Format(u"%d.png", i);
        const CString path = PathJoin(album, name);
        ASSERT_TRUE(CopyFile(Utf8ToCString(MLT_FACES_TEST_DATA "/astronaut.png"), path, true));
        const int picture = g_mainCatalog->ImportPictureFiles({path, u"2007-10-01", u"2007-10-1 8:5:3"}, FALSE, FALSE);
        ASSERT_GT(picture, 0);
        // The search takes its work from this queue, so each picture is queued under the id that
        // the import gave it.
        g_faceSearchQueue.Append({picture, path, 0});
    }
    // Counts the pictures marked as searched in the catalogue, which is independent of what the
    // window was told.
    const auto searched
        = [] { return g_mainCatalog->TableInt(u"select count(*) from PICTURE_INFO where PIC_SEAR_FAC = 1"); };

    m_window.ShowSearching();
    ASSERT_EQ(1, g_pictureScanner.StartFaceSearch());
    // Waiting for the first face makes sure that the stop meets a search at work and not one about
    // to start.
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return m_window.GetFaceCount() >= 1; }));
    // Taken before the click, as the base for the limit below.
    const int searchedBeforeStop = searched();
    ClickButton(m_window, m_window.kStopButtonId);
    // The click has been handled in full by now, so the window is hidden and the queue empty
    // without any pumping.
    EXPECT_FALSE(m_window.IsWindowVisible());
    EXPECT_EQ(0, g_faceSearchQueue.GetCount());
    // Wait for its end (a loaded machine may take longer than the stop's own wait), then count.
    EXPECT_TRUE(mlt::test::PumpUntil([] { return g_pictureScanner.StartFaceSearch() == 1; }));
    EXPECT_TRUE(mlt::test::PumpUntil([] { return g_faceSearchRunning == 0; }));
    // The picture in hand at the stop may still be completed, hence the one extra: with 1 searched
    // before the click, at most 2 are searched afterwards, out of 8.
    EXPECT_LE(searched(), searchedBeforeStop + 1);
    EXPECT_LT(searched(), kPictures);
    EXPECT_EQ(m_window.GetFaceCount(), g_mainCatalog->TableInt(u"select count(*) from PIC_PER_RELATION"))
        << "every stored face was counted";
}

// Runs the popup over a real catalogue, with a replaceable call in place of the naming dialog
// where a test opens it.
class RecognitionPopupTest : public FaceWindowsTest {
protected:
    void SetUp() override
    {
        FaceWindowsTest::SetUp();
        mlt::test::SetUpProgramLook();
        ASSERT_TRUE(m_popup.Create(nullptr));
    }

    void TearDown() override
    {
        m_popup.DestroyWindow();
        // The tests set this mark by hand to play an open dialog, so it is cleared for the next
        // one.
        g_faceNamingDialogOpen = 0;
        FaceWindowsTest::TearDown();
    }

    // Only the status is written and no person is given, because the popup just counts the faces
    // with that status.
    void MarkRecognised(const std::vector<int>& faces)
    {
        for (const int face : faces)
            g_mainCatalog->Execute(u"update TRAIN_INFO set V_STATUS = 5 where ID = ?", {face});
    }

    // As the worker that stored the service's results calls it.
    int ShowFromAThread()
    {
        int result = -1;
        std::thread worker([&] { result = m_popup.ShowConfirmationCount(); });
        // The join delivers no messages, so a call that waited for this thread would hang here.
        // What it posted arrives during the pumping that follows.
        worker.join();
        mlt::test::PumpFor(50);
        return result;
    }

    CRecognitionProgressDlg m_popup;
};

TEST_F(RecognitionPopupTest, ShowsTheRecognisedFacesUnlessTheConfirmationIsOpen)
{
    const std::vector<int> faces = StoreFaces(4);
    // The answer is 1 even though nothing is shown; 0 is kept for the case where the confirmation
    // is already open.
    EXPECT_EQ(1, ShowFromAThread());
    EXPECT_FALSE(m_popup.IsWindowVisible()) << "nothing recognised yet";

    MarkRecognised({faces[0], faces[1]});
    g_faceNamingDialogOpen = kFaceConfirmingMode;
    EXPECT_EQ(0, ShowFromAThread());
    EXPECT_FALSE(m_popup.IsWindowVisible()) << "the confirmation is open";

    g_faceNamingDialogOpen = 0;
    EXPECT_EQ(1, ShowFromAThread());
    EXPECT_TRUE(m_popup.IsWindowVisible());
    EXPECT_EQ(2, m_popup.GetCount());

    // One more face makes three: the popup shows the total in the catalogue, not just the faces of
    // the latest result.
    MarkRecognised({faces[2]});
    EXPECT_EQ(1, ShowFromAThread());
    EXPECT_EQ(3, m_popup.GetCount()) << "a second result while shown updates the number";
    mlt::test::SaveScreenshot(m_popup.GetSafeHwnd(), "recognition_popup");
}

TEST_F(RecognitionPopupTest, TheOpenButtonHidesItAndOpensTheConfirmation)
{
    MarkRecognised(StoreFaces(1));
    ASSERT_EQ(1, ShowFromAThread());
    // Both start as the opposite of what is expected, so the checks fail if the button never calls
    // the dialog.
    int modeMeanwhile = 0;
    bool visibleMeanwhile = true;
    m_popup.m_runNamingDialog = [&] {
        modeMeanwhile = g_faceNamingMode;
        visibleMeanwhile = m_popup.IsWindowVisible();
        return INT_PTR{IDOK};
    };
    ClickButton(m_popup, m_popup.kOpenButtonId);
    EXPECT_EQ(kFaceConfirmingMode, modeMeanwhile);
    EXPECT_FALSE(visibleMeanwhile);

    ASSERT_EQ(1, ShowFromAThread());
    ClickButton(m_popup, CCaptionDlg::kCloseButtonId);
    mlt::test::PumpFor(50);
    EXPECT_FALSE(m_popup.IsWindowVisible()) << "the caption's close button hides it";
}

} // namespace
