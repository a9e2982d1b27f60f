/*
 * Runs DetectFaces from outside on synthetic pictures and photographs, and the pruning of face
 * candidates on hand-made boxes. The third argument chooses the mode: 0 searches the picture, 1
 * takes the rectangle already in the result. The return value is -1 for a picture or pointer that
 * is refused, 1 for a refused rectangle and 0 otherwise, even if no face is found. The count says
 * how many faces are valid, because the four lists may hold zeroed boxes beyond it. Later tests
 * cover separate threads and repeated scans on one thread.
 */
#include "FaceDetector.h"
#include "FaceCandidates.h"
#include "TestPictures.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <thread>

using namespace faces_test;

namespace {

// Sets up a result as a caller of the given-rectangle mode must: a count of 1 and one entry in
// each of the four lists, the eyes and mouth still zero.
FaceDetectResult GivenRectangle(FaceBox box)
{
    FaceDetectResult result;
    result.count = 1;
    result.faces = {box};
    result.leftEyes = result.rightEyes = result.mouths = {FaceBox{}};
    return result;
}

bool IsZero(const FaceBox& box)
{
    return box.left == 0 && box.top == 0 && box.right == 0 && box.bottom == 0;
}

// The result goes in with a count of 7 and one face, numbers no search would leave, so any write
// before the refusal becomes visible.
TEST(DetectFaces, RefusesPicturesItCannotSearch)
{
    std::vector<unsigned char> pixels(64 * 64 * 3, 128);
    const ImageBuffer good{3, 64, 64, pixels.data(), 64 * 3};
    struct Case {
        const char* name;
        ImageBuffer image;
    };
    // Each row breaks one condition. A width or height of 30 is one short of the smallest that is
    // searched, and a row distance of 191 bytes is one short of the 192 that 64 pixels of three
    // bytes need.
    const Case cases[] = {
        {"30 pixels wide", {3, 30, 64, pixels.data(), 30 * 3}},
        {"30 pixels high", {3, 64, 30, pixels.data(), 64 * 3}},
        {"empty", {3, 0, 0, pixels.data(), 0}},
        {"one pixel", {3, 1, 1, pixels.data(), 4}},
        {"negative size", {3, -64, 64, pixels.data(), 64 * 3}},
        {"four bytes a pixel", {4, 64, 64, pixels.data(), 64 * 4}},
        {"rows overlap", {3, 64, 64, pixels.data(), 64 * 3 - 1}},
        {"no pixels", {3, 64, 64, nullptr, 64 * 3}},
        // Refused before a single pixel is read.
        {"too many pixels", {3, 5000, 5000, pixels.data(), 5000 * 3}},
    };
    for (const Case& c : cases) {
        FaceDetectResult result = GivenRectangle(FaceBox{1, 2, 3, 4});
        result.count = 7;
        EXPECT_EQ(DetectFaces(&c.image, &result, 0, 0), -1) << c.name;
        EXPECT_EQ(result.count, 7) << c.name;
        EXPECT_EQ(result.faces.size(), 1u) << c.name;
    }
    FaceDetectResult result;
    EXPECT_EQ(DetectFaces(nullptr, &result, 0, 0), -1);
    EXPECT_EQ(DetectFaces(&good, nullptr, 0, 0), -1);
}

// At 31 pixels the picture is accepted, so the answer is 0 and not -1. The lists stay empty here,
// so a caller must look at the count before indexing them. A row takes 93 bytes and is padded to
// 96.
TEST(DetectFaces, SmallestSearchablePictureFindsNothingAndAllocatesNothing)
{
    std::vector<unsigned char> pixels(31 * 96, 128);
    const ImageBuffer image{3, 31, 31, pixels.data(), 96};
    FaceDetectResult result;
    EXPECT_EQ(DetectFaces(&image, &result, 0, 0), 0);
    EXPECT_EQ(result.count, 0);
    EXPECT_TRUE(result.faces.empty() && result.leftEyes.empty() && result.rightEyes.empty() && result.mouths.empty());
}

TEST(DetectFaces, GivenRectangleMustLieInsideAndBeLargerThanThirtyPixels)
{
    // A grey picture: every pixel is skin or dark, so an accepted rectangle always passes the skin test.
    cv::Mat picture(100, 120, CV_8UC3, cv::Scalar(128, 128, 128));
    ImageBuffer image = BufferOf(picture);
    struct Case {
        FaceBox given;
        int expected;
    };
    // The picture is 120 x 100. From 10 to 41 is a difference of 31 and passes, while 10 to 40 is
    // 30 and does not. The right edge may be at most 118 and the bottom at most 98, so that one
    // added to either still stays below the picture's size. Rectangles with left beyond right are
    // refused as well.
    const Case cases[] = {
        {{10, 10, 41, 41}, 0},
        {{10, 10, 40, 41}, 1},
        {{10, 10, 41, 40}, 1},
        {{0, 0, 118, 98}, 0},
        {{10, 10, 119, 50}, 1},
        {{10, 10, 50, 99}, 1},
        {{-1, 10, 50, 50}, 1},
        {{10, -1, 50, 50}, 1},
        {{60, 10, 20, 50}, 1},
        {{10, 10, 118, 98}, 0},
        {{119, 10, 50, 50}, 1},
    };
    for (const Case& c : cases) {
        FaceDetectResult result = GivenRectangle(c.given);
        ASSERT_EQ(DetectFaces(&image, &result, 1, 0), c.expected)
            << c.given.left << "," << c.given.top << "," << c.given.right << "," << c.given.bottom;
        if (c.expected != 0) {
            EXPECT_EQ(result.faces[0].left, c.given.left); // untouched
            continue;
        }
        ASSERT_EQ(result.count, 1);
        const FaceBox& face = result.faces[0];
        EXPECT_EQ(face.left, c.given.left);
        EXPECT_EQ(face.top, c.given.top);
        // The far edges come back one larger than they were given: 41 becomes 42, and 118 becomes
        // 119.
        EXPECT_EQ(face.right, c.given.right + 1);
        EXPECT_EQ(face.bottom, c.given.bottom + 1);
        // The mouth box has a width even on this flat grey picture.
        EXPECT_GT(result.mouths[0].right, result.mouths[0].left);
    }

    // A count of 1 with empty lists is refused with 1, since there is no rectangle to read.
    FaceDetectResult noRectangle;
    noRectangle.count = 1;
    EXPECT_EQ(DetectFaces(&image, &noRectangle, 1, 0), 1);
}

TEST(DetectFaces, GivenRectangleThatFailsTheSkinTestComesBackZeroed)
{
    // Channels are in blue, green, red order. The rectangle itself is acceptable, so the call
    // returns 0 and the failure shows only in the count and the zeroed boxes.
    cv::Mat picture(100, 120, CV_8UC3, cv::Scalar(255, 0, 0)); // saturated blue
    ImageBuffer image = BufferOf(picture);
    FaceDetectResult result = GivenRectangle(FaceBox{10, 10, 60, 60});
    ASSERT_EQ(DetectFaces(&image, &result, 1, 0), 0);
    EXPECT_EQ(result.count, 0);
    EXPECT_TRUE(IsZero(result.faces[0]) && IsZero(result.leftEyes[0]) && IsZero(result.rightEyes[0])
        && IsZero(result.mouths[0]));
}

TEST(DetectFaces, FindsTheFaceWithItsEyesAndMouth)
{
    cv::Mat picture = LoadTestPicture("astronaut.png");
    ImageBuffer image = BufferOf(picture);
    FaceDetectResult result;
    ASSERT_EQ(DetectFaces(&image, &result, 0, 0), 0);
    ASSERT_EQ(result.count, 1);
    EXPECT_EQ(result.faces.size(), 1u);
    const cv::Rect face = RectOf(result.faces[0]);
    EXPECT_GT(Overlap(face, cv::Rect(56, 46, 96, 96)), 0.8) << face;
    // Eyes in the upper half, left of the middle and right of it; the mouth in the lower half.
    const cv::Rect left = RectOf(result.leftEyes[0]), right = RectOf(result.rightEyes[0]);
    const cv::Rect mouth = RectOf(result.mouths[0]);
    const int middle = face.x + face.width / 2;
    EXPECT_LT(left.x + left.width / 2, middle);
    EXPECT_GT(right.x + right.width / 2, middle);
    for (const cv::Rect& eye : {left, right}) {
        // The intersection equals the eye only if the eye lies wholly inside the face.
        EXPECT_EQ(eye & face, eye);
        EXPECT_LT(eye.y + eye.height / 2, face.y + face.height / 2);
    }
    EXPECT_EQ(mouth & face, mouth);
    EXPECT_GT(mouth.y + mouth.height / 2, face.y + face.height / 2);
}

TEST(DetectFaces, FacesThatFailTheSkinTestLeaveTheArraysAllocated)
{
    // Red and blue swapped: the face is still a face in grey, but its skin is blue.
    cv::Mat picture = LoadTestPicture("astronaut.png");
    cv::cvtColor(picture, picture, cv::COLOR_BGR2RGB);
    ImageBuffer image = BufferOf(picture);
    FaceDetectResult result;
    ASSERT_EQ(DetectFaces(&image, &result, 0, 0), 0);
    EXPECT_EQ(result.count, 0);
    // Unlike the 31 pixel picture, candidates were found here and then dropped, so the lists have
    // entries although the count is 0. Fatal, because the next lines index the first one.
    ASSERT_FALSE(result.faces.empty());
    EXPECT_EQ(result.faces.size(), result.mouths.size());
    EXPECT_TRUE(IsZero(result.faces[0]) && IsZero(result.mouths[0]));
}

TEST(DetectFaces, FacesComeInTheOrderTheyWereFoundNotByPosition)
{
    // The smaller face, found at an earlier scale step, comes first although it lies to the right.
    cv::Mat picture(220, 400, CV_8UC3, cv::Scalar(200, 200, 200));
    // The view shares the large picture's pixels, so copying into it pastes the photograph in
    // place.
    LoadTestPicture("astronaut.png").copyTo(picture(cv::Rect(0, 6, 208, 208)));
    cv::resize(
        LoadTestPicture("officer.png"), picture(cv::Rect(270, 50, 120, 120)), cv::Size(120, 120), 0, 0, cv::INTER_AREA);
    ImageBuffer image = BufferOf(picture);
    FaceDetectResult result;
    ASSERT_EQ(DetectFaces(&image, &result, 0, 0), 0);
    ASSERT_EQ(result.count, 2);
    EXPECT_GT(result.faces[0].left, 270);
    EXPECT_LT(result.faces[1].right, 208);
}

// A result computed alone serves as the reference for two calls that overlap in time, each with
// its own result but reading the same picture.
TEST(DetectFaces, ConcurrentCallsShareNothing)
{
    cv::Mat picture = LoadTestPicture("astronaut.png");
    ImageBuffer image = BufferOf(picture);
    FaceDetectResult alone;
    ASSERT_EQ(DetectFaces(&image, &alone, 0, 0), 0);

    FaceDetectResult first, second;
    std::thread other([&] { DetectFaces(&image, &first, 0, 0); });
    DetectFaces(&image, &second, 0, 0);
    // The thread writes to a local variable through a reference, so it must have ended before that
    // result is read.
    other.join();
    for (const FaceDetectResult* result : {&first, &second}) {
        ASSERT_EQ(result->count, alone.count);
        EXPECT_EQ(RectOf(result->faces[0]), RectOf(alone.faces[0]));
        EXPECT_EQ(RectOf(result->leftEyes[0]), RectOf(alone.leftEyes[0]));
        EXPECT_EQ(RectOf(result->mouths[0]), RectOf(alone.mouths[0]));
    }
}

// Lists face, left eye, right eye and mouth for one face after another, so two faces give eight
// boxes and one comparison covers positions, order and number. It stops at the count, leaving out
// zeroed entries.
std::vector<cv::Rect> AllBoxes(const FaceDetectResult& result)
{
    std::vector<cv::Rect> boxes;
    for (int i = 0; i < result.count; ++i)
        for (const auto* list : {&result.faces, &result.leftEyes, &result.rightEyes, &result.mouths})
            boxes.push_back(RectOf((*list)[i]));
    return boxes;
}

TEST(DetectFaces, ScansOnOneThreadAgreeWhateverTheSizeOfTheScanBefore)
{
    // Each thread keeps its working matrices from one scan to the next; nothing of a larger or a smaller
    // picture searched before may show in the faces found.
    cv::Mat wide(260, 520, CV_8UC3, cv::Scalar(90, 120, 150));
    LoadTestPicture("officer.png").copyTo(wide(cv::Rect(300, 40, 160, 160)));
    std::vector<cv::Mat> pictures{LoadTestPicture("astronaut.png"), wide, LoadTestPicture("officer.png")};
    std::vector<std::vector<cv::Rect>> first;
    for (cv::Mat& picture : pictures) {
        ImageBuffer image = BufferOf(picture);
        FaceDetectResult result;
        ASSERT_EQ(DetectFaces(&image, &result, 0, 0), 0);
        // Without a face the box lists would be empty and would agree whatever the scan did.
        ASSERT_GT(result.count, 0);
        first.push_back(AllBoxes(result));
    }
    // The order makes the 520 x 260 picture follow the smaller astronaut picture and then precede
    // it, so left-over matrices are once too small and once too large.
    for (int i : {2, 0, 1, 0}) {
        ImageBuffer image = BufferOf(pictures[i]);
        FaceDetectResult result;
        ASSERT_EQ(DetectFaces(&image, &result, 0, 0), 0);
        EXPECT_EQ(AllBoxes(result), first[i]) << "picture " << i;
    }
}

CvAvgComp Candidate(int x, int y, int width, int height, int neighbours)
{
    return CvAvgComp{CvRect{x, y, width, height}, neighbours};
}

// Returns the left edges of the boxes kept, in the order they come back. Boxes in one test need
// different x values to be told apart.
std::vector<int> Survivors(const std::vector<CvAvgComp>& candidates)
{
    std::vector<int> xs;
    for (const CvAvgComp& c : PruneFaceCandidates(candidates))
        xs.push_back(c.rect.x);
    return xs;
}

TEST(FaceCandidatePruning, WeakerOrNarrowerBoxAroundAnotherCentreGoes)
{
    // Each contains the other's centre: more neighbours win, then the greater width.
    EXPECT_EQ(Survivors({Candidate(100, 100, 50, 50, 3), Candidate(110, 105, 50, 50, 5)}), (std::vector<int>{110}));
    // The neighbours are equal at 4, so the width decides and 56 beats 50. In the case after it
    // both are equal, and neither box goes.
    EXPECT_EQ(Survivors({Candidate(100, 100, 50, 50, 4), Candidate(110, 105, 56, 56, 4)}), (std::vector<int>{110}));
    EXPECT_EQ(
        Survivors({Candidate(100, 100, 50, 50, 4), Candidate(110, 105, 50, 50, 4)}), (std::vector<int>{100, 110}));
    // The centre on A's edge counts as inside.
    EXPECT_EQ(Survivors({Candidate(100, 100, 40, 40, 2), Candidate(115, 115, 50, 50, 9)}), (std::vector<int>{115}));
    // The second box's centre is at x 141, just past the first's edge at 140. The second still
    // contains the first's centre, but one way is not enough, so both stay despite 9 neighbours
    // against 2.
    EXPECT_EQ(
        Survivors({Candidate(100, 100, 40, 40, 2), Candidate(116, 100, 50, 40, 9)}), (std::vector<int>{100, 116}));
}

TEST(FaceCandidatePruning, BoxWhoseTopIsOverlappedByTheBoxAboveGoes)
{
    // d = 100 + 50 - 130 = 20 lies between 7.5 and 25: the lower box goes, whatever its support.
    EXPECT_EQ(Survivors({Candidate(102, 130, 50, 50, 9), Candidate(100, 100, 50, 50, 2)}), (std::vector<int>{100}));
    // Overlapping by too little (d = 5 < 7.5) or too much (d = 30 > 25), or side by side (overlap 24 of 50):
    // both stay.
    EXPECT_EQ(
        Survivors({Candidate(102, 145, 50, 50, 9), Candidate(100, 100, 50, 50, 2)}), (std::vector<int>{102, 100}));
    // At d = 30 each box also contains the other's centre, (127, 145) and (125, 125). Equal
    // support and width keep the centre rule from removing one, so this case tests the upper limit
    // of d alone.
    EXPECT_EQ(
        Survivors({Candidate(102, 120, 50, 50, 9), Candidate(100, 100, 50, 50, 9)}), (std::vector<int>{102, 100}));
    EXPECT_EQ(
        Survivors({Candidate(126, 130, 50, 50, 9), Candidate(100, 100, 50, 50, 2)}), (std::vector<int>{126, 100}));
}

} // namespace
