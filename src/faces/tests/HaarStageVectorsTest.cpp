// Eight windows evaluated at once against each window on its own: the outcome of every stage and the variance
// norms must agree exactly, for every way a batch reaches its windows' elements.

#include "HaarStageVectors.h"
#include "BuiltInCascades.h"
#include "HaarDetect.h"
#include "OpenCvHandles.h"
#include "TestIntegrals.h"
#include "TestPictures.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

using namespace faces_test;

namespace {

// How often a stage passed and failed, over all the windows compared.
struct Outcomes {
    long passed = 0;
    long failed = 0;
};

// Every stage for the eight windows, as evaluate(stage) gives it, against the window-by-window evaluation; the
// windows' top-left corners are at `offsets` in the sum image.
template <typename Evaluate>
void ExpectStagesAgreeWith(const CvHidHaarClassifierCascade& hid, const HaarWindowRun& windows, const int* offsets,
    Evaluate evaluate, Outcomes& outcomes)
{
    for (const HidHaarStage& stage : hid.stages) {
        const unsigned passed = evaluate(stage);
        for (int i = 0; i < kHaarRunWindows; ++i) {
            const bool expected = PassesHaarStage(hid, stage, windows.varianceNorms[i], offsets[i]);
            ASSERT_EQ((passed >> i & 1u) != 0, expected)
                << "stage " << (&stage - hid.stages.data()) << " window at offset " << offsets[i];
            ++(expected ? outcomes.passed : outcomes.failed);
        }
    }
}

// The same for the evaluation of runs or of windows anywhere.
void ExpectStagesAgree(const CvHidHaarClassifierCascade& hid, const HaarWindowRun& windows, const int* offsets,
    bool asRun, Outcomes& outcomes)
{
    ExpectStagesAgreeWith(
        hid, windows, offsets,
        [&](const HidHaarStage& stage) {
            return asRun ? EvaluateHaarStageForRun(stage, windows) : EvaluateHaarStageForWindows(stage, windows);
        },
        outcomes);
}

// Each run of eight windows as the scan makes them at the bound scale's step (windows round(j x step) apart), on
// every rowStep-th row from every columnStep-th column index; visit(run, offsets) with each window's top-left
// element in the sum image, until a fatal failure.
template <typename Visit>
void ForEachRun(const CvHaarClassifierCascade& cascade, const cv::Mat& grey, int rowStep, int columnStep, Visit visit)
{
    const CvHidHaarClassifierCascade& hid = *cascade.hid_cascade;
    const CvSize window = cascade.real_window_size;
    const double step = std::max(2.0, cascade.scale);
    for (int y = 0; y < grey.rows - window.height - 1; y += rowStep) {
        for (int j = 0; cvRound((j + kHaarRunWindows - 1) * step) < grey.cols - window.width - 1; j += columnStep) {
            const int x = cvRound(j * step);
            HaarWindowRun run;
            run.origin = y * hid.sumStep + x;
            int offsets[kHaarRunWindows];
            for (int i = 0; i < kHaarRunWindows; ++i) {
                run.distances[i] = cvRound((j + i) * step) - x;
                offsets[i] = run.origin + run.distances[i];
            }
            SetHaarVarianceNorms(hid, x, y, run);
            visit(run, offsets, x, y);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

struct CascadeCase {
    const char* name;
    HaarCascadePtr (*build)();
};

class HaarStageVectors : public ::testing::TestWithParam<CascadeCase> {
protected:
    void SetUp() override
    {
        if (!CanEvaluateHaarRuns(*EnsureHidHaarClassifierCascade(GetParam().build().get())))
            GTEST_SKIP() << "this processor evaluates window by window";
    }
};

// Runs along rows as the scan makes them: windows round(j x step) apart for the scale's step, which puts them
// evenly two columns apart, within one to four loads, or wider.
TEST_P(HaarStageVectors, RunsAgreeWithEachWindowAtEveryScale)
{
    cv::Mat grey;
    cv::cvtColor(LoadTestPicture("astronaut.png"), grey, cv::COLOR_BGR2GRAY);
    Integrals integrals(grey);
    HaarCascadePtr cascade = GetParam().build();
    Outcomes outcomes;
    for (const auto& [scale, with32Bits] :
        {std::pair{1.0, false}, {1.0, true}, {1.6, true}, {2.1, false}, {2.3, true}, {3.7, false}, {5.5, true}}) {
        integrals.Bind(cascade.get(), scale, with32Bits);
        const CvHidHaarClassifierCascade& hid = *cascade->hid_cascade;
        ASSERT_EQ(hid.squaredSums32 != nullptr, with32Bits);
        ForEachRun(*cascade, grey, 9, 5, [&](const HaarWindowRun& run, const int* offsets, int x, int y) {
            for (int i = 0; i < kHaarRunWindows; ++i)
                ASSERT_EQ(run.varianceNorms[i], HaarVarianceNorm(hid, x + run.distances[i], y));
            ExpectStagesAgree(hid, run, offsets, true, outcomes);
        });
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(outcomes.passed, 1000);
    EXPECT_GT(outcomes.failed, 1000);
}

// The column planes of a sum image, built here element by element.
struct TestPlanes {
    explicit TestPlanes(const cv::Mat& sum)
        : oddStart((sum.cols + 1) / 2),
          data(sum.rows, oddStart + sum.cols / 2, CV_32SC1)
    {
        for (int y = 0; y < sum.rows; ++y) {
            for (int x = 0; x < sum.cols; ++x)
                data.at<int>(y, (x % 2 != 0 ? oddStart : 0) + x / 2) = sum.at<int>(y, x);
        }
    }

    HaarColumnPlanes View() const { return {data.ptr<int>(), static_cast<int>(data.step1()), oddStart}; }

    int oddStart;
    cv::Mat data;
};

// Runs of windows two columns apart, as the scale steps below a factor of two make them, read in the planes.
TEST_P(HaarStageVectors, RunsInColumnPlanesAgreeWithEachWindow)
{
    cv::Mat grey;
    cv::cvtColor(LoadTestPicture("astronaut.png"), grey, cv::COLOR_BGR2GRAY);
    Integrals integrals(grey);
    const TestPlanes planes(integrals.sum);
    HaarCascadePtr cascade = GetParam().build();
    if (EnsureHidHaarClassifierCascade(cascade.get())->hasTiltedFeatures)
        GTEST_SKIP() << "tilted features are read in the sum images";
    Outcomes outcomes;
    for (double scale : {1.0, 1.4, 1.9}) {
        integrals.Bind(cascade.get(), scale);
        const CvHidHaarClassifierCascade& hid = *cascade->hid_cascade;
        const std::vector<HidHaarStump> stumps = HaarPlaneStumps(hid, hid.count, planes.View());
        ForEachRun(*cascade, grey, 9, 5, [&](const HaarWindowRun& run, const int* offsets, int x, int y) {
            const int planeOrigin = y * planes.View().step + x / 2;
            ExpectStagesAgreeWith(
                hid, run, offsets,
                [&](const HidHaarStage& stage) {
                    return EvaluateHaarStageInPlanes(
                        stage, stumps.data() + (stage.stumps - hid.stumps.data()), run, planeOrigin);
                },
                outcomes);
        });
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(outcomes.passed, 1000);
    EXPECT_GT(outcomes.failed, 1000);
}

// Bright windows whose squared sums pass 2^31, up to the largest that 32 bits hold (a normalisation rectangle of
// 66051 pixels of 255) and past it, where the double image takes over.
TEST_P(HaarStageVectors, SquaredSumsIn32BitsGiveTheNormsUpToTheirLimit)
{
    cv::Mat grey(620, 620, CV_8UC1);
    cv::RNG(11).fill(grey, cv::RNG::UNIFORM, 250, 256);
    Integrals integrals(grey);
    HaarCascadePtr cascade = GetParam().build();
    const CvSize trained = cascade->orig_window_size;
    for (const int side : {200, 257, 258}) {
        // The scale whose normalisation rectangle is `side` pixels high.
        const double scale = side / static_cast<double>(trained.height - 2);
        integrals.Bind(cascade.get(), scale, true);
        const CvHidHaarClassifierCascade& hid = *cascade->hid_cascade;
        ASSERT_EQ(hid.squaredSums32 != nullptr, hid.normArea <= 66051) << side;
        ForEachRun(*cascade, grey, 7, 1, [&](const HaarWindowRun& run, const int*, int x, int y) {
            for (int i = 0; i < kHaarRunWindows; ++i)
                ASSERT_EQ(run.varianceNorms[i], HaarVarianceNorm(hid, x + run.distances[i], y)) << side;
        });
        if (HasFatalFailure())
            return;
    }
}

TEST_P(HaarStageVectors, WindowsAnywhereAgreeWithEachWindow)
{
    cv::Mat grey;
    cv::cvtColor(LoadTestPicture("officer.png"), grey, cv::COLOR_BGR2GRAY);
    Integrals integrals(grey);
    HaarCascadePtr cascade = GetParam().build();
    integrals.Bind(cascade.get(), 1.7);
    const CvHidHaarClassifierCascade& hid = *cascade->hid_cascade;
    const CvSize window = cascade->real_window_size;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> column(0, grey.cols - window.width - 2);
    std::uniform_int_distribution<int> row(0, grey.rows - window.height - 2);
    Outcomes outcomes;
    for (int batch = 0; batch < 200 && !HasFatalFailure(); ++batch) {
        HaarWindowRun windows;
        for (int i = 0; i < kHaarRunWindows; ++i) {
            const int x = column(random), y = row(random);
            windows.distances[i] = y * hid.sumStep + x;
            windows.varianceNorms[i] = HaarVarianceNorm(hid, x, y);
        }
        ExpectStagesAgree(hid, windows, windows.distances, false, outcomes);
    }
    EXPECT_GT(outcomes.passed, 100);
    EXPECT_GT(outcomes.failed, 100);
}

// A stump's feature for the window at `offset`, in double precision.
double FeatureAt(const HidHaarNode& node, int offset)
{
    const int* origin = node.origin + offset;
    double feature = 0;
    for (int k = 0; k < node.rectCount; ++k) {
        const HidHaarRect& r = node.rect[k];
        const auto sum = static_cast<unsigned>(origin[r.p0]) - static_cast<unsigned>(origin[r.p1])
            - static_cast<unsigned>(origin[r.p2]) + static_cast<unsigned>(origin[r.p3]);
        feature += static_cast<int>(sum) * static_cast<double>(r.weight);
    }
    return feature;
}

// Moves the thresholds of the first two stages onto the windows of a run, the scale bound again afterwards:
// each stump's threshold times a window's variance norm within a rounding of its feature (one below, on, or one
// above it), and each stage's threshold on a window's sum of leaves. Single precision cannot tell these apart.
void PutThresholdsOnTies(CvHaarClassifierCascade* cascade, const HaarWindowRun& run, const int* offsets)
{
    CvHidHaarClassifierCascade& hid = *cascade->hid_cascade;
    for (int s = 0; s < std::min(2, hid.count); ++s) {
        HidHaarStage& stage = hid.stages[s];
        const int window = s % kHaarRunWindows;
        double stageSum = 0;
        for (int j = 0; j < stage.count; ++j) {
            HidHaarNode& node = *stage.tree[j].node;
            const int w = (window + j) % kHaarRunWindows;
            const double norm = run.varianceNorms[w];
            if (norm > 0) {
                auto threshold = static_cast<float>(FeatureAt(node, offsets[w]) / norm);
                for (int step = 0; step < j % 3; ++step)
                    threshold = std::nextafter(threshold, j % 2 ? 1e9F : -1e9F);
                node.threshold = threshold;
            }
            const double ownNorm = run.varianceNorms[window];
            stageSum += stage.tree[j].alpha[FeatureAt(node, offsets[window]) >= node.threshold * ownNorm ? 1 : 0];
        }
        stage.threshold = static_cast<float>(stageSum);
    }
}

// Windows whose features and stage sums lie within a rounding of their thresholds: the evaluation in single
// precision must hand every one of them to the double evaluation.
TEST_P(HaarStageVectors, NearTiesAgreeWithEachWindow)
{
    cv::Mat grey;
    cv::cvtColor(LoadTestPicture("astronaut.png"), grey, cv::COLOR_BGR2GRAY);
    Integrals integrals(grey);
    Outcomes outcomes;
    for (double scale : {1.0, 1.6, 2.3, 4.1}) {
        HaarCascadePtr cascade = GetParam().build();
        integrals.Bind(cascade.get(), scale);
        const CvHidHaarClassifierCascade& hid = *cascade->hid_cascade;
        ForEachRun(*cascade, grey, 17, 11, [&](const HaarWindowRun& run, const int* offsets, int, int) {
            PutThresholdsOnTies(cascade.get(), run, offsets);
            integrals.Bind(cascade.get(), scale);
            ExpectStagesAgree(hid, run, offsets, true, outcomes);
            HaarWindowRun anywhere = run;
            anywhere.origin = 0;
            std::copy(offsets, offsets + kHaarRunWindows, anywhere.distances);
            ExpectStagesAgree(hid, anywhere, offsets, false, outcomes);
        });
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(outcomes.passed, 1000);
    EXPECT_GT(outcomes.failed, 1000);
}

// The test photographs, two of them enlarged, on a noisy ground with a black and a flat grey patch: faces,
// textures, and windows without edges or light, at every scale.
cv::Mat PhotographsOnNoise()
{
    cv::Mat picture(460, 640, CV_8UC3);
    cv::RNG(11).fill(picture, cv::RNG::UNIFORM, cv::Scalar::all(40), cv::Scalar::all(200));
    cv::GaussianBlur(picture, picture, cv::Size(5, 5), 1.5);
    const auto place = [&](const char* name, double factor, int x, int y) {
        cv::Mat photograph;
        cv::resize(LoadTestPicture(name), photograph, cv::Size(), factor, factor, cv::INTER_LINEAR);
        photograph.copyTo(picture(cv::Rect(x, y, photograph.cols, photograph.rows)));
    };
    place("astronaut.png", 2.0, 0, 20);
    place("officer.png", 1.0, 440, 10);
    place("cat.png", 1.0, 430, 240);
    picture(cv::Rect(300, 330, 120, 110)).setTo(cv::Scalar::all(0));
    picture(cv::Rect(200, 360, 90, 100)).setTo(cv::Scalar::all(128));
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

using Windows = std::vector<std::tuple<int, int, int, int>>;

Windows WindowsOf(const CvSeq* detections)
{
    Windows windows;
    for (int i = 0; i < detections->total; ++i) {
        const CvRect& r = reinterpret_cast<const CvAvgComp*>(cvGetSeqElem(detections, i))->rect;
        windows.emplace_back(r.x, r.y, r.width, r.height);
    }
    return windows;
}

// Every window that passes, ungrouped, of the face search's scan with its edge pruning and its margin; and
// every window that reaches the third stage, each with the stage it fails at, with and without the pruning.
std::vector<Windows> ScanOutcomes(const cv::Mat& grey, CvHaarClassifierCascade* cascade)
{
    MemStoragePtr storage(cvCreateMemStorage(0));
    CvMat header = cvMat(grey);
    std::vector<Windows> outcomes{WindowsOf(
        cvHaarDetectObjects(&header, &header, cascade, storage.get(), 1.1, 0, CV_HAAR_DO_CANNY_PRUNING, 0, 0, 0))};
    std::vector<CvSeq*> levels(cascade->count - 1);
    for (int flags : {0, CV_HAAR_DO_CANNY_PRUNING}) {
        HaarDetectObjectsByLevel(
            &header, cascade, storage.get(), 1.1, 0, flags, 0, 0, levels.data(), static_cast<int>(levels.size()));
        for (const CvSeq* level : levels)
            outcomes.push_back(WindowsOf(level));
    }
    return outcomes;
}

TEST_P(HaarStageVectors, ScansFindTheSameWindowsAsWindowByWindow)
{
    const cv::Mat grey = PhotographsOnNoise();
    HaarCascadePtr cascade = GetParam().build();
    const std::vector<Windows> inRuns = ScanOutcomes(grey, cascade.get());
    std::vector<Windows> oneByOne;
    {
        const CHaarRunsOff runsOff;
        oneByOne = ScanOutcomes(grey, cascade.get());
    }
    ASSERT_FALSE(inRuns.front().empty());
    ASSERT_FALSE(inRuns.back().empty());
    for (std::size_t i = 0; i < inRuns.size(); ++i)
        EXPECT_EQ(inRuns[i], oneByOne[i]) << "scan " << i;
}

const CascadeCase kCascades[] = {
    {"face", BuildFaceCascade},
    {"eye", BuildEyeCascade},
    {"mouth", BuildMouthCascade},
};

INSTANTIATE_TEST_SUITE_P(BuiltInCascades, HaarStageVectors, ::testing::ValuesIn(kCascades),
    [](const auto& info) { return std::string(info.param.name); });

// The scans' windows in order, folded into one number that any moved, added or dropped window changes.
std::uint64_t Fingerprint(const std::vector<Windows>& scans)
{
    std::uint64_t hash = 14695981039346656037ULL;
    const auto fold = [&](long long value) {
        hash ^= static_cast<std::uint64_t>(value);
        hash *= 1099511628211ULL;
    };
    for (const Windows& windows : scans) {
        fold(static_cast<long long>(windows.size()));
        for (const auto& [x, y, width, height] : windows) {
            for (int value : {x, y, width, height})
                fold(value);
        }
    }
    return hash;
}

struct RecordedScans {
    CascadeCase cascade;
    std::uint64_t fingerprint;
};

// The walk along the rows decides which windows are evaluated at all, whether they are evaluated in runs or one
// by one; its outcomes are recorded here.
TEST(HaarScanWalk, EveryWindowKeepsItsRecordedOutcome)
{
    const RecordedScans recorded[] = {
        {kCascades[0], 3206125014967999525ULL},
        {kCascades[1], 137073157308215603ULL},
        {kCascades[2], 12995955255553670854ULL},
    };
    const cv::Mat grey = PhotographsOnNoise();
    for (const RecordedScans& r : recorded) {
        HaarCascadePtr cascade = r.cascade.build();
        EXPECT_EQ(Fingerprint(ScanOutcomes(grey, cascade.get())), r.fingerprint) << r.cascade.name;
    }
}

} // namespace
