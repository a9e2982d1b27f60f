/*
 * Checks the sliding-window face search and the grouping of its raw windows. Cascades that pass or
 * fail by construction run over small pictures whose scan can be worked out by hand, so tests can
 * name the exact windows expected. The helpers wrap OpenCV headers around the pictures, run the
 * search in a temporary memory storage and copy the results out before that storage is freed.
 * Grouping is tested both through the search and directly on hand-made window lists, and the
 * search by level is checked for the levels that a window reaches.
 */
#include "HaarDetect.h"
#include "HaarGrouping.h"
#include "OpenCvHandles.h"
#include "SyntheticCascade.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

using namespace faces_test;

namespace {

constexpr CvSize kFaceWindow{24, 24};

// The sequence lives in a memory storage, so its items are copied into a vector that can outlive
// it. An empty sequence gives an empty vector.
std::vector<CvAvgComp> ToVector(const CvSeq* seq)
{
    std::vector<CvAvgComp> items(seq->total);
    if (!items.empty())
        cvCvtSeqToArray(seq, items.data());
    return items;
}

// The face search on a grey picture, ungrouped unless minNeighbours says otherwise.
std::vector<CvAvgComp> Detect(
    const cv::Mat& grey, CvHaarClassifierCascade* cascade, int minSize, int minNeighbours = 0, int flags = 0)
{
    MemStoragePtr storage(cvCreateMemStorage(0));
    CvMat header = cvMat(grey);
    return ToVector(
        cvHaarDetectObjects(&header, &header, cascade, storage.get(), 1.1, minNeighbours, flags, minSize, minSize, 0));
}

// Runs the search by level and returns one vector per level, index 0 being the strictest. The
// lists point into the local storage, so they are copied before it is freed on return.
std::vector<std::vector<CvAvgComp>> DetectByLevel(
    const cv::Mat& grey, CvHaarClassifierCascade* cascade, int levelCount, int minNeighbours = 0, int minSize = 0)
{
    MemStoragePtr storage(cvCreateMemStorage(0));
    CvMat header = cvMat(grey);
    std::vector<CvSeq*> lists(levelCount);
    HaarDetectObjectsByLevel(
        &header, cascade, storage.get(), 1.1, minNeighbours, 0, minSize, minSize, lists.data(), levelCount);
    std::vector<std::vector<CvAvgComp>> levels;
    for (const CvSeq* list : lists)
        levels.push_back(ToVector(list));
    return levels;
}

using Window = std::tuple<int, int, int, int>;

// Reduces detections to a set, so tests need not care about their order. Duplicates collapse and
// neighbour counts are lost, so a test that needs either has to check it separately.
std::set<Window> Windows(const std::vector<CvAvgComp>& detections)
{
    std::set<Window> windows;
    for (const CvAvgComp& d : detections)
        windows.emplace(d.rect.x, d.rect.y, d.rect.width, d.rect.height);
    return windows;
}

std::set<Window> Grid(const std::vector<int>& xs, const std::vector<int>& ys, int size)
{
    std::set<Window> windows;
    for (int y : ys)
        for (int x : xs)
            windows.emplace(x, y, size, size);
    return windows;
}

// Vertical stripes, two columns dark then two bright, starting dark at column 0.
cv::Mat StripePicture(int size)
{
    cv::Mat grey(size, size, CV_8UC1);
    // Columns 0 and 1 are dark, 2 and 3 bright, 4 dark again. Window starts on a 2-pixel grid
    // therefore alternate between dark (0, 4, 8) and bright (2, 6, 10).
    for (int c = 0; c < size; ++c)
        grey.col(c).setTo(c % 4 < 2 ? 0 : 255);
    return grey;
}

// Passes where the window's leftmost column is bright.
StageSpec BrightLeftColumnStage()
{
    NodeSpec node;
    node.rects = {{0, 0, 24, 24, -1}, {0, 0, 1, 24, 2}};
    // A feature sum of at least 0 takes the right leaf, and its 1.0 clears the stage threshold of
    // 0.5. A sum below 0 gives -1.0 and fails the stage.
    node.threshold = 0;
    StageSpec stage;
    stage.threshold = 0.5f;
    stage.trees = {TreeSpec{{node}, {-1.0f, 1.0f}}};
    return stage;
}

TEST(HaarFaceSearch, SmallPictureIsScannedAtTheOneWindowSizeThatFits)
{
    // 40 x 40 with a 28-pixel minimum: windows 24 and 26 are too small, 29 is scanned without margin over
    // nearest(5.5) = 6 rows on a 2-pixel grid, and 32 is never reached. Every window passes, so every second
    // column index is skipped; the last row and column are out of bounds.
    HaarCascadePtr cascade = ConstantCascade(kFaceWindow, 3);
    const cv::Mat grey(40, 40, CV_8UC1, cv::Scalar(128));
    // Column indices 0, 2 and 4 on the 2-pixel grid are x = 0, 4 and 8, and the rows are not
    // skipped: 3 x 5 = 15 windows.
    EXPECT_EQ(Windows(Detect(grey, cascade.get(), 28)), Grid({0, 4, 8}, {0, 2, 4, 6, 8}, 29));
}

TEST(HaarFaceSearch, ColumnSkipDependsOnWhereTheWindowFailed)
{
    const cv::Mat grey = StripePicture(40);
    // Failing at stage 1 (x = 0, dark) moves on by one column index: x = 2 passes, then x = 6.
    HaarCascadePtr failsAtStageOne = MakeCascade(
        kFaceWindow, {ConstantStage(kFaceWindow, 1), BrightLeftColumnStage(), ConstantStage(kFaceWindow, 1)});
    // After the pass at x = 2 the scan skips to x = 6, which is bright too. The next stop, x = 10,
    // is also bright but out of bounds.
    EXPECT_EQ(Windows(Detect(grey, failsAtStageOne.get(), 28)), Grid({2, 6}, {0, 2, 4, 6, 8}, 29));
    // Failing at stage 0 moves on by two: x = 4 and x = 8 are dark as well.
    HaarCascadePtr failsAtStageZero = MakeCascade(
        kFaceWindow, {BrightLeftColumnStage(), ConstantStage(kFaceWindow, 1), ConstantStage(kFaceWindow, 1)});
    // Starting from x = 0, steps of two indices never land on a bright column, so not even one
    // window passes.
    EXPECT_TRUE(Detect(grey, failsAtStageZero.get(), 28).empty());
}

TEST(HaarFaceSearch, LargePicturesKeepAMarginWhileTheWindowFitsTwice)
{
    HaarCascadePtr cascade = ConstantCascade(kFaceWindow, 3);
    const cv::Mat grey(100, 100, CV_8UC1, cv::Scalar(128));
    int smallestCorner[200];
    // A width that is never detected keeps the 1000 and so fails its check below, instead of
    // passing unnoticed.
    std::fill(std::begin(smallestCorner), std::end(smallestCorner), 1000);
    for (const CvAvgComp& d : Detect(grey, cascade.get(), 0))
        smallestCorner[d.rect.width] = std::min({smallestCorner[d.rect.width], d.rect.x, d.rect.y});
    // The widths are 24 x 1.1^n, rounded: 24 x 1.1^7 = 46.8 gives 47. Twice 47 is 94 and fits into
    // 100 pixels, while twice 51 is 102 and does not, so the margin ends between these two.
    for (int width : {24, 26, 29, 32, 35, 39, 43, 47})
        EXPECT_EQ(smallestCorner[width], 10) << "window " << width;
    for (int width : {51, 57, 62})
        EXPECT_EQ(smallestCorner[width], 0) << "window " << width;
}

TEST(HaarFaceSearch, CannyPruningSkipsWindowsWithoutEdgesOrLight)
{
    HaarCascadePtr cascade = ConstantCascade(kFaceWindow, 3);
    const cv::Mat flat(60, 60, CV_8UC1, cv::Scalar(128));
    // The same picture without pruning has detections, which shows that the empty result below
    // comes from the pruning and not from the cascade.
    EXPECT_FALSE(Detect(flat, cascade.get(), 0).empty());
    EXPECT_TRUE(Detect(flat, cascade.get(), 0, 0, CV_HAAR_DO_CANNY_PRUNING).empty());

    // Stripes too faint for any edge.
    EXPECT_TRUE(Detect(StripePicture(60) / 255, cascade.get(), 0, 0, CV_HAAR_DO_CANNY_PRUNING).empty());
    // Noise: edges in every centre, every window is evaluated.
    cv::Mat noise(60, 60, CV_8UC1);
    // The fixed seed keeps the noise, and with it the edges, the same from run to run.
    cv::RNG(1).fill(noise, cv::RNG::UNIFORM, 0, 256);
    EXPECT_EQ(Windows(Detect(noise, cascade.get(), 0, 0, CV_HAAR_DO_CANNY_PRUNING)),
        Windows(Detect(noise, cascade.get(), 0)));
}

TEST(HaarFaceSearch, GroupsNeighbouringWindowsIntoOneDetection)
{
    HaarCascadePtr cascade = ConstantCascade(kFaceWindow, 3);
    const cv::Mat grey(40, 40, CV_8UC1, cv::Scalar(128));
    // The 15 windows of 29 pixels are all similar to their neighbours: one class.
    const std::vector<CvAvgComp> detections = Detect(grey, cascade.get(), 28, 2);
    // ASSERT ends the test here if the count is wrong, because the lines below index the first
    // detection.
    ASSERT_EQ(detections.size(), 1u);
    EXPECT_EQ(detections[0].neighbors, 15);
    // The average of x = 0, 4, 8 is 4, and so is that of y = 0, 2, 4, 6, 8. The steps of 4 and 2
    // pixels lie within the allowed distance of nearest(5.8) = 6, which links all 15 windows.
    EXPECT_EQ(Windows(detections), (std::set<Window>{{4, 4, 29, 29}}));
}

TEST(HaarGrouping, SimilarRectsAllowsAFifthOfTheWidthInPositionAndSize)
{
    const CvRect base{100, 100, 50, 50}; // distance nearest(10) = 10, size limit nearest(60) = 60
    struct Case {
        CvRect other;
        bool similar;
    };
    // The limits are inclusive, and the two axes are judged separately. For a smaller window the
    // size rule runs the other way: nearest(42 x 1.2) = 50 still reaches the base's width,
    // nearest(41 x 1.2) = 49 does not.
    const Case cases[] = {
        {{110, 90, 50, 50}, true},
        {{111, 100, 50, 50}, false},
        {{100, 89, 50, 50}, false},
        {{100, 100, 60, 60}, true},
        {{100, 100, 61, 61}, false},
        {{100, 100, 42, 42}, true},
        {{100, 100, 41, 41}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SimilarRects(base, c.other), c.similar) << c.other.x << "," << c.other.y << " " << c.other.width;
}

class GroupingTest : public ::testing::Test {
protected:
    GroupingTest() : m_storage(cvCreateMemStorage(0)) {}

    // Feeds the windows to GroupCandidates in the given order and returns the result as a vector.
    // The three sequences come from the fixture's storage and stay there until the test ends, so
    // several calls in one test do not disturb each other.
    std::vector<CvAvgComp> Group(const std::vector<CvRect>& windows, int minNeighbours)
    {
        CvSeq* candidates = cvCreateSeq(0, sizeof(CvSeq), sizeof(CvRect), m_storage.get());
        for (const CvRect& r : windows)
            cvSeqPush(candidates, &r);
        CvSeq* averaged = cvCreateSeq(0, sizeof(CvSeq), sizeof(CvAvgComp), m_storage.get());
        CvSeq* result = cvCreateSeq(0, sizeof(CvSeq), sizeof(CvAvgComp), m_storage.get());
        GroupCandidates(candidates, minNeighbours, averaged, result, m_storage.get());
        return ToVector(result);
    }

    // n copies of a window, which form one class of n neighbours.
    static void Repeat(std::vector<CvRect>& windows, CvRect r, int n) { windows.insert(windows.end(), n, r); }

    MemStoragePtr m_storage;
};

TEST_F(GroupingTest, ClassesOfFewerThanMinNeighboursAreDropped)
{
    EXPECT_TRUE(Group({{10, 10, 30, 30}}, 2).empty());
    // The windows are 190 pixels apart where 6 are allowed, so they form two classes of one, and a
    // minimum of 1 keeps both.
    EXPECT_EQ(Group({{10, 10, 30, 30}, {200, 10, 30, 30}}, 1).size(), 2u);
}

TEST_F(GroupingTest, AveragesRoundHalvesUpAndClassesKeepTheOrderOfTheirFirstWindow)
{
    // A chain links the first three windows into one class although the first and last are not similar.
    const std::vector<CvAvgComp> detections
        = Group({{200, 200, 40, 40}, {10, 10, 30, 30}, {16, 10, 30, 30}, {22, 11, 31, 30}, {205, 201, 41, 40}}, 2);
    // The first class joins the first and the last window of the input, so it comes before the
    // chain although its second member was added after it.
    ASSERT_EQ(detections.size(), 2u);
    EXPECT_EQ(Windows({detections[0]}), (std::set<Window>{{203, 201, 41, 40}})); // (405 + 1) / 2 rounds up
    EXPECT_EQ(detections[0].neighbors, 2);
    // x averages 48 / 3 = 16. y is 31 / 3 and the width 91 / 3, which round down to 10 and 30.
    EXPECT_EQ(Windows({detections[1]}), (std::set<Window>{{16, 10, 30, 30}}));
    EXPECT_EQ(detections[1].neighbors, 3);
}

TEST_F(GroupingTest, SmallDetectionsInsideLargerOnesAreDroppedByTheirSupport)
{
    const CvRect large{100, 100, 100, 100};
    const CvRect inside{120, 120, 40, 40};
    struct Case {
        int insideCount;
        int largeCount;
        bool insideKept;
    };
    // The small detection survives only with at least 3 windows of its own and no fewer than the
    // large one has: 3 against 3 stays, 3 against 4 goes, and 2 goes even against 1.
    const Case cases[]
        = {{2, 2, false}, {2, 1, false}, {3, 3, true}, {3, 4, false}, {4, 4, true}, {4, 5, false}, {3, 5, false}};
    for (const Case& c : cases) {
        std::vector<CvRect> windows;
        Repeat(windows, large, c.largeCount);
        Repeat(windows, inside, c.insideCount);
        // A minimum of 1 keeps every class, and widths of 40 and 100 are too different to merge.
        // Only the rule for detections inside larger ones can remove the small one.
        const std::vector<CvAvgComp> detections = Group(windows, 1);
        const bool kept
            = std::any_of(detections.begin(), detections.end(), [](const CvAvgComp& d) { return d.rect.width == 40; });
        EXPECT_EQ(kept, c.insideKept) << c.insideCount << " inside " << c.largeCount;
    }
}

TEST(HaarLevelSearch, WindowsLandOnEveryLevelTheirFirstFailingStageAllows)
{
    const cv::Mat grey(40, 40, CV_8UC1, cv::Scalar(128));
    const auto levelsHolding = [&](const std::vector<int>& failing) {
        HaarCascadePtr cascade = ConstantCascade(CvSize{16, 16}, 15, failing);
        std::vector<int> levels;
        const auto lists = DetectByLevel(grey, cascade.get(), 11);
        for (int k = 0; k < 11; ++k)
            if (!lists[k].empty())
                levels.push_back(k);
        return levels;
    };
    // Level k of these 15 stages takes windows that pass the first 15 - k. A failure at stage 7
    // means 7 passed stages, enough for level 8 (15 - 8 = 7) but not for level 7. Level 10 still
    // asks for 5, so failures at stages 0 and 1 reach no level.
    EXPECT_EQ(levelsHolding({7}), (std::vector<int>{8, 9, 10}));
    EXPECT_EQ(levelsHolding({}), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(levelsHolding({1}).empty());
    EXPECT_TRUE(levelsHolding({0}).empty());
}

TEST(HaarLevelSearch, WeakerLevelsRepeatTheDetectionsOfStricterOnes)
{
    // Every level groups over the detections of all levels so far: level 1 holds level 0's detection again
    // next to its own identical one, since neither can swallow the other.
    // Only the 19-pixel windows are scanned: 15 of them, one class.
    HaarCascadePtr cascade = ConstantCascade(CvSize{16, 16}, 4);
    const cv::Mat grey(30, 30, CV_8UC1, cv::Scalar(128));
    const auto lists = DetectByLevel(grey, cascade.get(), 2, 3, 19);
    ASSERT_EQ(lists[0].size(), 1u);
    ASSERT_EQ(lists[1].size(), 2u);
    EXPECT_EQ(Windows({lists[1][0]}), Windows({lists[0][0]}));
    EXPECT_EQ(Windows({lists[1][1]}), Windows({lists[0][0]}));
}

TEST(HaarLevelSearch, StageTreesAreEvaluatedInOnePartAndFillOnlyTheStrictestLevel)
{
    std::vector<StageSpec> stages{
        ConstantStage(CvSize{16, 16}, 1), ConstantStage(CvSize{16, 16}, 1), ConstantStage(CvSize{16, 16}, 1)};
    stages[0].child = 1;
    stages[1].parent = 0;
    stages[1].next = 2;
    stages[2].parent = 0;
    HaarCascadePtr cascade = MakeCascade(CvSize{16, 16}, stages);
    // All three stages pass, so a plain chain would fill both levels. A tree yields no usable
    // count of passed stages, and its windows go to level 0 alone.
    const auto lists = DetectByLevel(cv::Mat(40, 40, CV_8UC1, cv::Scalar(128)), cascade.get(), 2);
    EXPECT_FALSE(lists[0].empty());
    EXPECT_TRUE(lists[1].empty());
}

struct DetectErrorCase {
    const char* name;
    std::function<void()> call;
    int code;
    const char* message;
};

TEST(HaarFaceSearch, BadArgumentsAreReportedThroughTheLibrary)
{
    HaarCascadePtr cascade = ConstantCascade(kFaceWindow, 3);
    MemStoragePtr storage(cvCreateMemStorage(0));
    const cv::Mat grey(40, 40, CV_8UC1, cv::Scalar(128));
    const cv::Mat smaller(39, 40, CV_8UC1, cv::Scalar(128));
    const cv::Mat wide(40, 40, CV_16UC1, cv::Scalar(128));
    CvMat image = cvMat(grey), smallerImage = cvMat(smaller), wideImage = cvMat(wide);
    // Not null but zeroed, so it lacks the mark of a real cascade. It must give StsBadArg, where a
    // null pointer gives StsNullPtr with the same text.
    CvHaarClassifierCascade notACascade{};
    CvSeq* lists[2];
    const auto detect = [&](CvHaarClassifierCascade* c, CvMemStorage* s, double factor, const CvMat* greyImage) {
        // The inner lambda captures by value because the parameters of detect are gone by the time
        // the loop below runs the case.
        return [=] { cvHaarDetectObjects(&image, greyImage, c, s, factor, 2, 0, 0, 0, 0); };
    };
    const DetectErrorCase cases[] = {
        {"no cascade", detect(nullptr, storage.get(), 1.1, &image), cv::Error::StsNullPtr,
            "Invalid classifier cascade"},
        {"not a cascade", detect(&notACascade, storage.get(), 1.1, &image), cv::Error::StsBadArg,
            "Invalid classifier cascade"},
        {"no storage", detect(cascade.get(), nullptr, 1.1, &image), cv::Error::StsNullPtr, "Null storage pointer"},
        {"zero factor", detect(cascade.get(), storage.get(), 0, &image), cv::Error::StsOutOfRange,
            "scale_factor must be positive"},
        {"factor of one", detect(cascade.get(), storage.get(), 1.0, &image), cv::Error::StsOutOfRange,
            "scale_factor must be > 1"},
        {"grey image smaller", detect(cascade.get(), storage.get(), 1.1, &smallerImage), cv::Error::StsBadSize,
            "Image should have same size with it's grayed image."},
        {"16-bit parts picture",
            [&] { HaarDetectObjectsByLevel(&wideImage, cascade.get(), storage.get(), 1.1, 5, 0, 0, 0, lists, 2); },
            cv::Error::StsUnsupportedFormat, "Only 8-bit images are supported"},
        {"as many levels as stages",
            [&] { HaarDetectObjectsByLevel(&image, cascade.get(), storage.get(), 1.1, 5, 0, 0, 0, lists, 3); },
            cv::Error::StsOutOfRange, "levelCount must be positive and less than the number of stages"},
    };
    // Each case is checked for both its code and its full text. A call that returns is recorded as
    // a failure, and the loop goes on to the next case.
    for (const DetectErrorCase& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const cv::Exception& error) {
            EXPECT_EQ(error.code, c.code) << c.name;
            EXPECT_EQ(error.err, c.message) << c.name;
        }
    }
}

TEST(HaarFaceSearch, ThreeChannelPicturesAreConvertedToGreyFirst)
{
    HaarCascadePtr cascade = ConstantCascade(kFaceWindow, 3);
    cv::Mat colour(40, 40, CV_8UC3, cv::Scalar(30, 160, 90));
    const cv::Mat grey(40, 40, CV_8UC1, cv::Scalar(128));
    MemStoragePtr storage(cvCreateMemStorage(0));
    CvMat size = cvMat(grey), pixels = cvMat(colour);
    // The first header supplies the picture's size and the second its pixels. The cascade passes
    // every window, so converting the colours must leave the same 15 windows as in the grey
    // picture of this size.
    const CvSeq* found = cvHaarDetectObjects(&size, &pixels, cascade.get(), storage.get(), 1.1, 0, 0, 28, 28, 0);
    EXPECT_EQ(Windows(ToVector(found)), Grid({0, 4, 8}, {0, 2, 4, 6, 8}, 29));
}

} // namespace
