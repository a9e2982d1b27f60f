// The face-search thread working through a folder of pictures with the real face search: started, paused,
// resumed and stopped, and the faces of a portrait stored on the way.

#include "FaceSearchThread.h"
#include "CatalogFixture.h"
#include "FaceGraphModel.h"
#include "FileSystem.h"
#include "TestPatience.h"
#include "Unicode.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kStarted = "Post(" + std::to_string(WM_FACE_SEARCH_STARTED - WM_USER) + ")";
const std::string kEnded = "Post(" + std::to_string(WM_FACE_SEARCH_ENDED - WM_USER) + ")";

class FaceSearchThreadTest : public CatalogFixture {
protected:
    // The program loads the face model before its main window shows; the face search finds nothing without.
    static void SetUpTestSuite()
    {
        const std::string folder = MLT_FACE_MODEL_DIR;
        ASSERT_EQ(0,
            LoadFaceGraphModel(&g_faceGraphModel, &g_faceGraphTemplate, &g_gaborFilterBank, (folder + "/w.raw").c_str(),
                (folder + "/m.txt").c_str()));
        g_faceModelLoaded = 1;
    }

    // Catalogues the pictures of the folder "album" (blank ones of the size given, each searched in a few
    // milliseconds) and queues them for the face search.
    void QueueBlankPictures(int count, int width, int height)
    {
        std::vector<CString> names;
        for (int i = 0; i < count; ++i) {
            CString name;
            name.Format(u"%03d.jpg", i);
            WritePicture(PathJoin(Album(), name), width, height);
            names.push_back(name);
        }
        QueueAlbum(names);
    }

    void QueueAlbum(const std::vector<CString>& names)
    {
        for (const CString& name : names)
            g_scannedPictureQueue.Append(ScannedPicture(PathJoin(Album(), name)));
        Catalog().EnableQueuedImport();
        ASSERT_EQ(1, Catalog().ImportScannedPictures());
        Catalog().QueueFolderForFaceSearch(Album() + u"/", 0);
        windows.Clear();
    }

    // A thread given up on by a stop may still be finishing its picture on a busy machine: it must end before
    // this test's catalogue and windows go, or it would search and post into the next test's. A new search
    // starts only once it has ended, and one of an empty queue ends at once without a word.
    void TearDown() override
    {
        g_faceSearchQueue.RemoveAll();
        EXPECT_TRUE(HasEndedForGood(m_thread));
        CatalogFixture::TearDown();
    }

    // Whether the thread has ended, also one that a stop gave up on: only then does a new search start, one of
    // the emptied queue, which ends at once.
    static bool HasEndedForGood(CFaceSearchThread& thread)
    {
        return Eventually([&] { return thread.Start() == 1; }) && Eventually([&] { return !thread.IsRunning(); });
    }

    CString Album() const { return PathJoin(Folder(), u"album"); }

    int Searched() { return Int("select count(*) from PICTURE_INFO where PIC_SEAR_FAC = 1"); }

    // Polls the condition for as long as what is bound to happen may take.
    template <typename Condition>
    static bool Eventually(Condition condition)
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(mlt::test::kWaitPatience);
        while (!condition()) {
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    CFaceSearchThread m_thread;
};

TEST_F(FaceSearchThreadTest, AnEmptyQueueEndsTheThreadWithoutAWord)
{
    ASSERT_EQ(1, m_thread.Start());
    ASSERT_TRUE(Eventually([&] { return !m_thread.IsRunning(); }));
    EXPECT_EQ(CFaceSearchThread::kExitQueueEmpty, m_thread.GetExitCode());
    EXPECT_EQ(0, g_faceSearchRunning);
    EXPECT_TRUE(windows.Calls().empty());
}

TEST_F(FaceSearchThreadTest, APausedSearchHoldsStillAndAResumedOneSearchesEveryPicture)
{
    QueueBlankPictures(40, 320, 240);
    g_faceSearchPaused = 1;
    ASSERT_EQ(1, m_thread.Start()) << "a pause left over from an earlier search is cleared";
    EXPECT_EQ(0, m_thread.Start()) << "one search at a time";
    ASSERT_TRUE(Eventually([&] { return Searched() >= 3; }));

    m_thread.Pause();
    const int whenPaused = Searched();
    std::this_thread::sleep_for(600ms);
    // However slow the machine, at most the picture the thread was on when paused gets searched.
    EXPECT_LE(Searched(), whenPaused + 1) << "nothing searched while paused, but the picture it was on";
    EXPECT_LT(Searched(), 40);
    EXPECT_TRUE(m_thread.IsRunning());

    EXPECT_EQ(1, m_thread.Resume());
    ASSERT_TRUE(Eventually([&] { return !m_thread.IsRunning(); }));
    EXPECT_EQ(CFaceSearchThread::kExitSearched, m_thread.GetExitCode());
    EXPECT_EQ(40, Searched());
    EXPECT_EQ(0, g_faceSearchQueue.GetCount());
    EXPECT_EQ(0, g_faceSearchRunning);
    EXPECT_EQ((std::vector<std::string>{kStarted, "PictureCount(40)", "FaceCount(0)", kEnded}), windows.Calls());
}

// Held between two pictures by a pause that only a stop ends, the thread must look at the stop before it takes
// the next picture; the stop waits for it no longer than its own bound, so the test waits for the thread's end
// itself before it counts.
TEST_F(FaceSearchThreadTest, AStopEndsTheSearchBeforeTheNextPictureAndEmptiesTheQueue)
{
    QueueBlankPictures(5, 320, 240);
    CFaceSearchThread held(INFINITE);
    ASSERT_EQ(1, held.Start());
    ASSERT_TRUE(Eventually([&] { return Searched() == 1; }));

    EXPECT_EQ(1, held.Stop());
    EXPECT_FALSE(held.IsRunning());
    EXPECT_EQ(0, g_faceSearchQueue.GetCount());
    EXPECT_EQ(0, g_faceSearchRunning);
    EXPECT_EQ(kEnded, windows.Calls().back());
    EXPECT_TRUE(HasEndedForGood(held));
    EXPECT_EQ(1, Searched()) << "no picture after the stop";
}

TEST_F(FaceSearchThreadTest, APausedSearchStopsAndANewOneStartsAfterAStop)
{
    QueueBlankPictures(5, 320, 240);
    ASSERT_EQ(1, m_thread.Start());
    m_thread.Pause();
    EXPECT_EQ(1, m_thread.Stop());
    EXPECT_FALSE(m_thread.IsRunning());
    EXPECT_EQ(0, g_faceSearchQueue.GetCount());
    EXPECT_TRUE(HasEndedForGood(m_thread));
    EXPECT_LE(Searched(), 1) << "at most the picture taken before the pause";

    Catalog().QueueFolderForFaceSearch(Album() + u"/", 0);
    ASSERT_EQ(1, m_thread.Start());
    ASSERT_TRUE(Eventually([&] { return !m_thread.IsRunning(); }));
    EXPECT_EQ(CFaceSearchThread::kExitSearched, m_thread.GetExitCode());
    EXPECT_EQ(5, Searched());
}

// The real face search of a portrait from the faces' test pictures, stored by the thread's own catalogue object.
TEST_F(FaceSearchThreadTest, TheFacesOfAPortraitAreFoundStoredAndShown)
{
    ASSERT_TRUE(CreateFolder(Album()));
    ASSERT_TRUE(
        CopyFile(Utf8ToCString(MLT_FACES_TEST_DATA "/astronaut.png"), PathJoin(Album(), u"astronaut.png"), true));
    WritePicture(PathJoin(Album(), u"blank.jpg"), 200, 200);
    QueueAlbum({u"astronaut.png", u"blank.jpg"});
    const int portrait = Int("select PIC_ID from PICTURE_INFO where PIC_FILENAME = 'astronaut.png'");

    ASSERT_EQ(1, m_thread.Start());
    ASSERT_TRUE(Eventually([&] { return !m_thread.IsRunning(); }));
    EXPECT_EQ(2, Searched());
    ASSERT_EQ(1, Int("select count(*) from PIC_PER_RELATION where PIC_ID = ?", {portrait}));
    EXPECT_EQ(1, Int("select count(*) from PIC_PER_RELATION a join TRAIN_INFO b on a.ID = b.ID"));
    EXPECT_EQ(10870, Int("select PIC_CHARA_LENGTH from PIC_PER_RELATION"));
    const int cropLength = Int("select PIC_FACE_LENGTH from PIC_PER_RELATION");
    EXPECT_GT(cropLength, 0);
    std::vector<int> box;
    Catalog().GetFaceRects(portrait, box);
    ASSERT_EQ(4u, box.size());
    // The astronaut's face lies at about (54, 44) to (155, 145).
    EXPECT_NEAR(54, box[0], 20);
    EXPECT_NEAR(44, box[1], 20);
    EXPECT_EQ((std::vector<std::string>{kStarted, "PictureCount(2)", "FaceCount(0)",
                  "FaceImage(" + std::to_string(cropLength) + ")", "FaceCount(1)", kEnded}),
        windows.Calls());
}

} // namespace
