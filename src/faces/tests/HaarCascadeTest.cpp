/*
 * Checks the Haar cascade engine against a reference that evaluates the same cascade directly on
 * the picture's pixels. Seeded random cascades and noise pictures feed the comparison: a cascade
 * is bound to a picture's integral images at one scale, then run at window after window, and the
 * two results must agree exactly. Binding has to come before running, because it sets the
 * cascade's scale and its scaled window size. Smaller hand-built cascades pin down flat windows,
 * stage trees, the evaluation form, the errors for unfit input and the release of a cascade.
 */
#include "HaarCascade.h"
#include "HidHaarCascade.h"
#include "OpenCvHandles.h"
#include "SyntheticCascade.h"
#include "TestIntegrals.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace faces_test;

namespace {

constexpr CvSize kWindow{16, 16};

cv::Mat NoisePicture(int cols, int rows, unsigned seed)
{
    cv::Mat grey(rows, cols, CV_8UC1);
    cv::RNG rng(seed);
    // The upper bound of the uniform fill is exclusive, so 256 lets the values 0 to 255 occur. A
    // seed repeats the same picture, which keeps a failure repeatable.
    rng.fill(grey, cv::RNG::UNIFORM, 0, 256);
    return grey;
}

// A random feature of two or three rectangles inside the window, upright or tilted.
NodeSpec RandomNode(std::mt19937& random, bool tilted)
{
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    NodeSpec node;
    node.tilted = tilted;
    const int rectCount = uniform(2, 3);
    for (int k = 0; k < rectCount; ++k) {
        // Only the first rectangle weighs negatively, so a feature sets one region against one or
        // two others that count two or three times.
        const int weight = k == 0 ? -1 : uniform(2, 3);
        if (!tilted) {
            const int w = uniform(1, 8), h = uniform(1, 8);
            node.rects.push_back({uniform(0, kWindow.width - w), uniform(0, kWindow.height - h), w, h, weight});
        } else {
            // A tilted rectangle hangs from its top corner (x, y) and reaches h columns to the
            // left, w to the right and w + h rows down. Sides of at most 6 keep both ranges below
            // valid: w = h = 6 leaves x from 6 to 10 and y from 0 to 4 in the 16-pixel window.
            const int w = uniform(1, 6), h = uniform(1, 6);
            const int x = uniform(h, kWindow.width - w);
            node.rects.push_back({x, uniform(0, kWindow.height - w - h), w, h, weight});
        }
    }
    node.threshold = std::uniform_real_distribution<float>(-0.15f, 0.15f)(random);
    return node;
}

TreeSpec RandomTree(std::mt19937& random, bool deep)
{
    const auto leaf = [&] { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random); };
    const auto tilted = [&] { return std::bernoulli_distribution(0.4)(random); };
    TreeSpec tree;
    tree.nodes.push_back(RandomNode(random, tilted()));
    if (!deep) {
        tree.leaves = {leaf(), leaf()};
        return tree;
    }
    // Node 0 leads left to node 1 or right to leaf 1; node 1 ends in leaf 0 or leaf 2.
    tree.nodes[0].left = 1;
    // A positive link is a node index, while zero or less is a negated leaf index: -1 means leaf
    // 1, and the 0 below means leaf 0. Two nodes therefore need three leaves.
    tree.nodes[0].right = -1;
    tree.nodes.push_back(RandomNode(random, tilted()));
    tree.nodes[1].left = 0;
    tree.nodes[1].right = -2;
    tree.leaves = {leaf(), leaf(), leaf()};
    return tree;
}

// Builds six stages of four trees in a plain chain, where a stage's parent is the one before it
// and stage 0 has -1. With deepTrees set, trees 0 and 2 of a stage get two nodes and trees 1 and 3
// stay stumps, so both kinds meet in one cascade.
HaarCascadePtr RandomCascade(unsigned seed, bool deepTrees)
{
    std::mt19937 random(seed);
    std::vector<StageSpec> stages(6);
    for (std::size_t i = 0; i < stages.size(); ++i) {
        for (int j = 0; j < 4; ++j)
            stages[i].trees.push_back(RandomTree(random, deepTrees && j % 2 == 0));
        // The first stage fails often, the later ones seldom, so that both ways out are taken.
        stages[i].threshold
            = std::uniform_real_distribution<float>(i == 0 ? -0.3f : -2.0f, i == 0 ? 0.3f : -0.8f)(random);
        stages[i].parent = static_cast<int>(i) - 1;
    }
    return MakeCascade(kWindow, stages);
}

// How many windows ended with each outcome: 1 for a pass, -i for a failure at stage i.
using Outcomes = std::map<int, int>;

// Every in-bounds window of the picture at several scales, engine against reference.
Outcomes ExpectEngineMatchesReference(
    const cv::Mat& grey, Integrals& integrals, CvHaarClassifierCascade* cascade, int startStage)
{
    Outcomes outcomes;
    for (double scale : {1.0, 1.1, 1.21, 1.6, 2.3}) {
        integrals.Bind(cascade, scale);
        // Read after Bind, which sets the window size for this scale; read earlier, it would still
        // be the size of the previous scale.
        const int winW = cascade->real_window_size.width, winH = cascade->real_window_size.height;
        for (int y = 0; y < grey.rows - winH - 1; ++y)
            for (int x = 0; x < grey.cols - winW - 1; ++x) {
                const int expected = ReferenceRun(grey, *cascade, scale, x, y, startStage);
                const int actual = cvRunHaarClassifierCascade(cascade, x, y, startStage);
                if (actual != expected) {
                    ADD_FAILURE() << "scale " << scale << " window at " << x << "," << y << ": " << actual
                                  << " instead of " << expected;
                    // One mismatch ends the comparison, as a wrong binding could otherwise report
                    // a failure for every window. The outcomes returned are then incomplete.
                    return outcomes;
                }
                ++outcomes[expected];
            }
    }
    return outcomes;
}

// Builds the integral images for a single comparison. The overload above takes them ready made, so
// that a test can bind the same buffers again.
Outcomes ExpectEngineMatchesReference(const cv::Mat& grey, CvHaarClassifierCascade* cascade, int startStage)
{
    Integrals integrals(grey);
    return ExpectEngineMatchesReference(grey, integrals, cascade, startStage);
}

TEST(HaarEvaluation, StumpCascadesMatchDirectPixelSumsAtEveryScale)
{
    const cv::Mat grey = NoisePicture(48, 44, 7);
    for (unsigned seed : {3u, 5u, 7u}) {
        HaarCascadePtr cascade = RandomCascade(seed, false);
        // The map is ordered by key, so its first key is the lowest outcome. Below 0 it proves
        // that some window passed stage 0 and failed later.
        const Outcomes outcomes = ExpectEngineMatchesReference(grey, cascade.get(), 0);
        // Passes, failures at stage 0 and later failures must all occur for the comparison to mean anything.
        EXPECT_TRUE(outcomes.count(1) && outcomes.count(0) && outcomes.begin()->first < 0) << "seed " << seed;
    }
}

TEST(HaarEvaluation, DeeperTreesAndLaterStartStagesMatchTheReference)
{
    const cv::Mat grey = NoisePicture(40, 40, 11);
    HaarCascadePtr cascade = RandomCascade(5, true);
    ExpectEngineMatchesReference(grey, cascade.get(), 0);
    // A run from stage 3 leaves out stages 0 to 2, so a window that stage 0 rejects in the run
    // above can end differently here.
    ExpectEngineMatchesReference(grey, cascade.get(), 3);
}

TEST(HaarEvaluation, StagesBoundForEarlierPicturesServeLaterOnesOfTheSameRowStep)
{
    // One cascade scans pictures in turn at the same scales: two of one size, whose integral images lie apart,
    // with one of another row step between them, and the first again.
    const cv::Mat first = NoisePicture(48, 44, 7), second = NoisePicture(48, 44, 8), other = NoisePicture(53, 40, 9);
    // Built once and reused, so the fourth turn binds the very buffers of the first, after the
    // cascade has served two other pictures.
    Integrals firstIntegrals(first), secondIntegrals(second), otherIntegrals(other);
    const std::vector<std::pair<const cv::Mat*, Integrals*>> turns{
        {&first, &firstIntegrals}, {&other, &otherIntegrals}, {&second, &secondIntegrals}, {&first, &firstIntegrals}};
    for (const bool deepTrees : {false, true}) {
        HaarCascadePtr cascade = RandomCascade(5, deepTrees);
        for (const auto& [grey, integrals] : turns)
            ExpectEngineMatchesReference(*grey, *integrals, cascade.get(), 0);
    }
}

TEST(HaarEvaluation, TiltedRectangleCoversTwiceItsSidesProduct)
{
    // The tilted sum of a rectangle (w, h) covers 2 x w x h pixels: that is why tilted weights are halved.
    int covered = 0;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c)
            covered += InTiltedRect(c, r, 12, 5, 4, 3) ? 1 : 0;
    EXPECT_EQ(covered, 2 * 4 * 3);
}

TEST(HaarEvaluation, FlatWindowsSumToZeroWhateverTheScaleRounding)
{
    // A flat picture has no variance: the norm is 1, every feature sums to zero, and a stump with threshold 0
    // takes its right leaf at every scale, however the rounding of its scaled rectangles came out.
    NodeSpec node;
    // The weights cancel over the areas: 9 x 5 x -1 = -45 and 3 x 5 x 3 = 45. A sum of exactly 0
    // is not below the threshold, so the stump gives 1.0 and clears the stage's 0.5. A slightly
    // negative remainder would give -1.0 and the result 0 instead of 1.
    node.rects = {{1, 2, 9, 5, -1}, {4, 2, 3, 5, 3}};
    node.threshold = 0;
    StageSpec stage;
    stage.threshold = 0.5f;
    stage.trees = {TreeSpec{{node}, {-1.0f, 1.0f}}};
    HaarCascadePtr cascade = MakeCascade(kWindow, {stage});
    const cv::Mat grey(40, 40, CV_8UC1, cv::Scalar(90));
    Integrals integrals(grey);
    for (double scale : {1.0, 1.13, 1.37, 1.71}) {
        integrals.Bind(cascade.get(), scale);
        EXPECT_EQ(cvRunHaarClassifierCascade(cascade.get(), 3, 4, 0), 1) << "scale " << scale;
    }
}

TEST(HaarEvaluation, BindingSetsTheWindowSizeForTheScale)
{
    HaarCascadePtr cascade = ConstantCascade(CvSize{24, 24}, 1);
    Integrals integrals(NoisePicture(60, 60, 1));
    // 24 x 1.21 = 29.04, which rounds to the 29 pixels expected below.
    integrals.Bind(cascade.get(), 1.21);
    EXPECT_EQ(cascade->real_window_size.width, 29);
    EXPECT_EQ(cascade->real_window_size.height, 29);
    EXPECT_DOUBLE_EQ(cascade->scale, 1.21);
}

TEST(HaarEvaluation, StageTreesAreWalkedThroughTheirNextAndParentLinks)
{
    // Stage 0 leads to stage 1; when stage 1 fails its sibling stage 2 is tried.
    const auto treeCascade = [](bool siblingPasses) {
        std::vector<StageSpec> stages{ConstantStage(kWindow, 1.0f), ConstantStage(kWindow, -1.0f),
            ConstantStage(kWindow, siblingPasses ? 1.0f : -1.0f)};
        stages[0].child = 1;
        stages[1].parent = 0;
        stages[1].next = 2;
        stages[2].parent = 0;
        return MakeCascade(kWindow, stages);
    };
    Integrals integrals(NoisePicture(30, 30, 3));
    for (bool siblingPasses : {true, false}) {
        HaarCascadePtr cascade = treeCascade(siblingPasses);
        integrals.Bind(cascade.get(), 1.0);
        EXPECT_TRUE(cascade->hid_cascade->isTree);
        // Stage 0 passes and stage 1 fails in both rounds, so stage 2 alone decides. When it fails
        // too, the result is a plain 0 and not the negated stage number that a chain gives.
        EXPECT_EQ(cvRunHaarClassifierCascade(cascade.get(), 2, 2, 0), siblingPasses ? 1 : 0);
    }
}

TEST(HaarEvaluation, EvaluationFormRecordsTheCascadesShape)
{
    std::mt19937 random(4);
    NodeSpec tilted = RandomNode(random, true);
    StageSpec stage;
    stage.trees = {TreeSpec{{tilted}, {0, 1}}};
    HaarCascadePtr tiltedStumps = MakeCascade(kWindow, {stage, stage});
    const CvHidHaarClassifierCascade* hid = EnsureHidHaarClassifierCascade(tiltedStumps.get());
    EXPECT_TRUE(hid->isStumpBased);
    EXPECT_TRUE(hid->hasTiltedFeatures);
    EXPECT_FALSE(hid->isTree);
    EXPECT_EQ(hid->count, 2);
    // The evaluation form holds the stage threshold lowered by 0.0001, here from 0 to -0.0001, so
    // a leaf sum that falls short by a rounding error still passes.
    EXPECT_FLOAT_EQ(hid->stages[0].threshold, static_cast<float>(0 - 0.0001));

    HaarCascadePtr deep = RandomCascade(9, true);
    EXPECT_FALSE(EnsureHidHaarClassifierCascade(deep.get())->isStumpBased);
}

struct EngineErrorCase {
    const char* name;
    int code;
    const char* message;
};

// Compares the code, text and function name of the cv::Exception that the call throws. A call that
// returns is recorded as a failure without ending the test, so later cases still run. An exception
// of another type is not caught here.
void ExpectOpenCvError(const std::function<void()>& call, const EngineErrorCase& expected, const char* function)
{
    try {
        call();
        ADD_FAILURE() << expected.name << ": no error";
    } catch (const cv::Exception& error) {
        EXPECT_EQ(error.code, expected.code) << expected.name;
        EXPECT_EQ(error.err, expected.message) << expected.name;
        EXPECT_EQ(error.func, function) << expected.name;
    }
}

TEST(HaarEvaluation, BindingRefusesIntegralImagesOfTheWrongKind)
{
    const cv::Mat grey = NoisePicture(30, 30, 2);
    cv::Mat sum, sqsum, tilted;
    // A 30 x 30 picture has 31 x 31 integral images, one row and column more. Each case below
    // swaps one of these three for an image that differs in type, size or row step.
    cv::integral(grey, sum, sqsum, tilted, CV_32S, CV_64F);
    const cv::Mat floatSum = cv::Mat::zeros(31, 31, CV_32F);
    const cv::Mat smallSqsum = cv::Mat::zeros(30, 30, CV_64F);
    const cv::Mat wideTilted = cv::Mat::zeros(31, 40, CV_32S);
    // The view is 31 x 31 like sum but keeps the row step of its parent, 40 x 4 = 160 bytes
    // instead of 31 x 4 = 124.
    const cv::Mat narrowTilted = wideTilted(cv::Rect(0, 0, 31, 31));
    const cv::Mat shortTilted = cv::Mat::zeros(30, 31, CV_32S);

    struct Case {
        EngineErrorCase expected;
        // The images are held by reference, so the matrices above must outlive the cases.
        const cv::Mat& sum;
        const cv::Mat& sqsum;
        const cv::Mat& tilted;
    };
    const char* kFormats = "Only (32s, 64f, 32s) combination of (sum,sqsum,tilted_sum) formats is allowed";
    const Case cases[] = {
        {{"float sum", cv::Error::StsUnsupportedFormat, kFormats}, floatSum, sqsum, tilted},
        {{"sizes differ", cv::Error::StsUnmatchedSizes, "All integral images must have the same size"}, sum, smallSqsum,
            tilted},
        {{"tilted of another type", cv::Error::StsUnsupportedFormat, kFormats}, sum, sqsum, floatSum},
        {{"tilted with another stride", cv::Error::StsUnmatchedSizes,
             "Sum and tilted_sum must have the same stride (step, widthStep)"},
            sum, sqsum, narrowTilted},
        {{"tilted of another size", cv::Error::StsUnmatchedSizes, "All integral images must have the same size"}, sum,
            sqsum, shortTilted},
    };
    std::mt19937 random(8);
    StageSpec stage;
    // The only feature is tilted, so the cascade really depends on the tilted image that three of
    // the cases replace.
    stage.trees = {TreeSpec{{RandomNode(random, true)}, {0, 1}}};
    for (const Case& c : cases) {
        // A fresh cascade for each case keeps a refused binding from influencing the next one.
        HaarCascadePtr cascade = MakeCascade(kWindow, {stage});
        CvMat sumHeader = cvMat(c.sum), sqsumHeader = cvMat(c.sqsum), tiltedHeader = cvMat(c.tilted);
        ExpectOpenCvError(
            [&] { cvSetImagesForHaarClassifierCascade(cascade.get(), &sumHeader, &sqsumHeader, &tiltedHeader, 1.0); },
            c.expected, "cvSetImagesForHaarClassifierCascade");
    }

    HaarCascadePtr cascade = MakeCascade(kWindow, {stage});
    // A channel of interest exists only in an IplImage header, not in a CvMat. The header borrows
    // the pixels of sum, which must stay alive while it is in use.
    ImageHeaderPtr withCoi(cvCreateImageHeader(CvSize{31, 31}, IPL_DEPTH_32S, 1));
    cvSetData(withCoi.get(), sum.data, static_cast<int>(sum.step));
    cvSetImageCOI(withCoi.get(), 1);
    CvMat sqsumHeader = cvMat(sqsum), tiltedHeader = cvMat(tilted);
    ExpectOpenCvError(
        [&] { cvSetImagesForHaarClassifierCascade(cascade.get(), withCoi.get(), &sqsumHeader, &tiltedHeader, 1.0); },
        {"channel of interest", cv::Error::BadCOI, "COI is not supported"}, "cvSetImagesForHaarClassifierCascade");
}

TEST(HaarEvaluation, CascadesWhoseRectanglesLeaveTheWindowAreRefused)
{
    struct Case {
        const char* name;
        bool tilted;
        RectSpec second;
    };
    // Each second rectangle leaves the 16-pixel window by one: 10 + 7 = 17 columns, 12 + 5 = 17
    // rows, a left corner at 2 - 3 = -1, and 6 + 5 + 6 = 17 rows for the last tilted one.
    const Case cases[] = {
        {"upright past the right edge", false, {10, 0, 7, 4, 2}},
        {"upright past the bottom", false, {0, 12, 4, 5, 2}},
        {"tilted past the left edge", true, {2, 0, 4, 3, 2}},
        {"tilted past the bottom", true, {8, 6, 5, 6, 2}},
    };
    for (const Case& c : cases) {
        NodeSpec node;
        node.tilted = c.tilted;
        // The first rectangle fits whether upright or tilted, so the refusal must name rectangle
        // #1.
        node.rects = {{8, 0, 4, 4, -1}, c.second};
        StageSpec stage;
        // A valid tree and a valid stage come first, so the expected message, which counts from 0,
        // has to show 1 for the classifier and for the stage.
        stage.trees = {ConstantStage(kWindow, 1).trees[0], TreeSpec{{node}, {0, 1}}};
        HaarCascadePtr cascade = MakeCascade(kWindow, {ConstantStage(kWindow, 1), stage});
        ExpectOpenCvError([&] { EnsureHidHaarClassifierCascade(cascade.get()); },
            {c.name, cv::Error::StsNullPtr,
                "rectangle #1 of the classifier #1 of the stage classifier #1 is not inside the reference "
                "(original) cascade window"},
            "icvCreateHidHaarClassifierCascade");
    }
}

TEST(HaarEvaluation, ReleaseFreesEverythingAndNullsThePointer)
{
    // release() takes the cascade from its smart pointer, because the call below frees it and a
    // second owner would free it again. Binding first gives it an evaluation form to free as well.
    CvHaarClassifierCascade* cascade = RandomCascade(3, true).release();
    Integrals integrals(NoisePicture(30, 30, 5));
    integrals.Bind(cascade, 1.0);
    cvReleaseHaarClassifierCascade(&cascade);
    EXPECT_EQ(cascade, nullptr);
    cvReleaseHaarClassifierCascade(&cascade); // releasing nothing is harmless
}

} // namespace
