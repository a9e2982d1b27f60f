#include "HaarDetect.h"

#include "CannyEdges.h"
#include "EdgePresence.h"
#include "HaarErrors.h"
#include "HaarGrouping.h"
#include "HaarStageVectors.h"
#include "HidHaarCascade.h"
#include "IntegralImage.h"
#include "OpenCvHandles.h"
#include "Sync.h"

#include <opencv2/imgproc/imgproc_c.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The first two stages are cheap and reject most windows; the rest run only where they passed.
constexpr int kSplitStage = 2;

// Windows whose centre holds no edge, or is nearly black, cannot hold a face.
class CCannyPruning {
public:
    CCannyPruning(const CvMat* grey, const CvMat* greySum)
        : m_edges(EdgePresenceOf(grey)),
          m_greySum(reinterpret_cast<const int*>(greySum->data.ptr)),
          m_greyStep(greySum->step / static_cast<int>(sizeof(int)))
    {}

    void SetWindow(CvSize window)
    {
        const CvRect inner{cvRound(window.width * 0.15), cvRound(window.height * 0.15), cvRound(window.width * 0.7),
            cvRound(window.height * 0.7)};
        m_edges.SetRectangle(inner);
        m_greyCorners = CornerOffsetsOf(inner, m_greyStep);
    }

    // The test for the windows of one row; without a pruning (null) it rejects none.
    class CRow {
    public:
        CRow(const CCannyPruning* pruning, int y)
            : m_pruning(pruning),
              m_edges(pruning ? pruning->m_edges.Row(y) : nullptr),
              m_grey(pruning ? pruning->m_greySum + y * pruning->m_greyStep : nullptr)
        {}

        bool Rejects(int x) const
        {
            return m_pruning && (!m_pruning->m_edges.Holds(m_edges, x) || m_pruning->GreySum(m_grey + x) < 20);
        }

    private:
        const CCannyPruning* m_pruning;
        const std::uint16_t* m_edges;
        const int* m_grey;
    };

private:
    static CEdgePresence EdgePresenceOf(const CvMat* grey)
    {
        CKeptMatrix edges(KeptBlockKind::Edges, grey->rows, grey->cols, CV_8UC1);
        FindCannyEdges(grey, edges.Get(), 0, 50);
        return CEdgePresence(edges.Get());
    }

    long long GreySum(const int* origin) const
    {
        const CornerOffsets& c = m_greyCorners;
        return static_cast<long long>(origin[c.p0]) - origin[c.p1] - origin[c.p2] + origin[c.p3];
    }

    CEdgePresence m_edges;
    const int* m_greySum;
    int m_greyStep;
    CornerOffsets m_greyCorners{};
};

// The sum image again with the even and the odd columns of each row apart: the runs of the scale steps whose
// windows lie two columns apart read it with one load per corner instead of two and a shuffle.
class CColumnPlanes {
public:
    explicit CColumnPlanes(const CvMat* sum)
        : m_oddStart((sum->cols + 1) / 2),
          m_matrix(KeptBlockKind::ColumnPlanes, sum->rows, m_oddStart + sum->cols / 2, CV_32SC1,
              CacheSpreadRowStep((m_oddStart + sum->cols / 2) * static_cast<int>(sizeof(int))))
    {
        const int step = m_matrix.Get()->step / static_cast<int>(sizeof(int));
        for (int y = 0; y < sum->rows; ++y) {
            const auto* from = reinterpret_cast<const int*>(sum->data.ptr + static_cast<std::ptrdiff_t>(y) * sum->step);
            int* even = reinterpret_cast<int*>(m_matrix.Get()->data.ptr) + static_cast<std::ptrdiff_t>(y) * step;
            int* odd = even + m_oddStart;
            for (int x = 0; x + 1 < sum->cols; x += 2) {
                even[x / 2] = from[x];
                odd[x / 2] = from[x + 1];
            }
            if (sum->cols % 2 != 0)
                even[sum->cols / 2] = from[sum->cols - 1];
        }
    }

    HaarColumnPlanes View() const
    {
        return {reinterpret_cast<const int*>(m_matrix.Get()->data.ptr),
            m_matrix.Get()->step / static_cast<int>(sizeof(int)), m_oddStart};
    }

private:
    int m_oddStart;
    CKeptMatrix m_matrix;
};

struct ScanSettings {
    double scaleFactor;
    int minWidth;
    int minHeight;
    bool keepMargin; // the face search keeps off the border of large pictures
    bool waitPerStep; // the face search leaves processor time to others once per scale step
    int sleepMs;
};

// The windows of one scale step: on a grid of `step` pixels, off a margin at the top and the left.
struct ScaleStep {
    CvSize window;
    int margin;
    int colSteps;
    const int* columns; // the left column of the window of each column index, and of the run's windows past the last
};

// The first two stages of eight neighbouring windows of one row, evaluated together ahead of the walk along the
// row. Windows that the walk then skips cost a little; the others share the work of each feature.
struct RunAhead {
    int firstColumn = -1; // column index of window 0; -1 for none
    HaarWindowRun windows;
    int planeOrigin = 0; // window 0's top-left element in the column planes, where the scale step reads them
    unsigned passedFirst = 0;
    unsigned passedSecond = 0;
    bool secondKnown = false;

    bool Covers(int j) const { return firstColumn >= 0 && j >= firstColumn && j < firstColumn + kHaarRunWindows; }
};

// The outcome of a window that passed the first two stages of a run while its later stages are still to come.
// Its column neighbour is skipped whatever they give, so they can wait and be evaluated with many others.
constexpr int kAwaitingLaterStages = 2;
// Enough awaiting windows to keep the batches of the later stages full.
constexpr int kLaterStagesBatch = 256;

// A window of a scale step whose outcome goes to the caller: 1 when it passed every stage, else -i for the
// first stage i that it failed.
struct ReportedWindow {
    CvRect window;
    int result;
    int offset; // top-left element in the sum image
    double varianceNorm;
};

// One scan of a grey picture with a cascade. The outcome of each window that passed the first part of the
// evaluation goes to the caller, in scanning order.
class CHaarScan {
public:
    CHaarScan(const CvMat* grey, CvHaarClassifierCascade* cascade, bool cannyPruning)
        : m_grey(grey),
          m_cascade(cascade),
          m_hid(EnsureHidHaarClassifierCascade(cascade)),
          m_sumBlock(KeptBlockKind::Sum, grey, CV_32SC1),
          m_sqsumBlock(KeptBlockKind::SquaredSum, grey->rows + 1, grey->cols + 1, CV_64FC1),
          m_sum(m_sumBlock.Get()),
          m_sqsum(m_sqsumBlock.Get()),
          m_inRuns(CanEvaluateHaarRuns(*m_hid))
    {
        if (m_hid->hasTiltedFeatures)
            m_tilted = m_tiltedBlock.emplace(KeptBlockKind::TiltedSum, grey, CV_32SC1).Get();
        cvIntegral(grey, m_sum, m_sqsum, m_tilted);
        // Only the evaluation in runs reads it.
        if (m_inRuns && !m_hid->hasTiltedFeatures)
            m_planes.emplace(m_sum);
        if (m_inRuns)
            IntegrateWrapping<unsigned>(grey, m_squares32.emplace(KeptBlockKind::SquaredSum32, grey, CV_32SC1).Get(),
                [](unsigned char pixel) { return static_cast<unsigned>(pixel) * pixel; });
        if (cannyPruning)
            m_canny = std::make_unique<CCannyPruning>(grey, m_sum);
        m_split = cascade->count <= kSplitStage || m_hid->isTree ? cascade->count : kSplitStage;
    }

    // One-part evaluation reports only windows that passed every stage.
    bool IsTwoPart() const { return m_split < m_cascade->count; }

    template <typename OnWindow>
    void Run(const ScanSettings& settings, OnWindow onWindow)
    {
        const int rows = m_grey->rows;
        const int cols = m_grey->cols;
        const CvSize original = m_cascade->orig_window_size;
        std::vector<ReportedWindow> reported;
        std::vector<int> columns;
        for (double f = 1.0; original.width * f < cols - 10 && original.height * f < rows - 10;
             f *= settings.scaleFactor) {
            const double step = std::max(2.0, f);
            const CvSize window{cvRound(original.width * f), cvRound(original.height * f)};
            if (settings.waitPerStep)
                WaitScaleStep(settings.sleepMs);
            const int margin = settings.keepMargin && cols / window.width >= 2 && rows / window.height >= 2 ? 10 : 0;
            const int rowSteps = cvRound((rows - window.height - margin) / step);
            if (window.width < settings.minWidth || window.height < settings.minHeight)
                continue;
            SetHaarImagesLeavingStages(m_cascade, m_sum, m_sqsum, m_tilted, f);
            if (m_squares32)
                BindHaarSquaredSums32(*m_hid, m_squares32->Get());
            BindHaarStages(*m_cascade, m_split);
            // Below a factor of two the windows lie two columns apart, from column 0.
            m_inPlanes = m_planes && step == 2.0;
            if (m_inPlanes)
                m_planeStumps = HaarPlaneStumps(*m_hid, m_split, m_planes->View());
            if (m_canny)
                m_canny->SetWindow(window);
            const int colSteps = cvRound((cols - window.width - margin) / step);
            columns.resize(std::max(colSteps, 0) + kHaarRunWindows - 1);
            for (std::size_t j = 0; j < columns.size(); ++j)
                columns[j] = cvRound(static_cast<double>(j) * step);
            const ScaleStep scaleStep{window, margin, colSteps, columns.data()};
            reported.clear();
            // The awaiting windows are finished while the rows they read are still in the caches.
            std::size_t unfinished = 0;
            int awaiting = 0;
            for (int i = 0; i < rowSteps; ++i) {
                const int y = cvRound(i * step);
                if (y >= margin)
                    awaiting += ScanRow(y, scaleStep, reported);
                if (awaiting >= kLaterStagesBatch) {
                    FinishLaterStages(reported, unfinished);
                    unfinished = reported.size();
                    awaiting = 0;
                }
            }
            FinishLaterStages(reported, unfinished);
            for (const ReportedWindow& w : reported)
                onWindow(w.window, w.result);
        }
    }

private:
    static void WaitScaleStep(int sleepMs)
    {
        if (sleepMs > 0)
            Sleep(static_cast<DWORD>(sleepMs));
        else
            std::this_thread::yield();
    }

    // Returns how many of the reported windows await their later stages.
    int ScanRow(int y, const ScaleStep& step, std::vector<ReportedWindow>& reported) const
    {
        int awaiting = 0;
        const CCannyPruning::CRow canny(m_canny.get(), y);
        const int lastX = m_grey->cols - step.window.width - 1;
        const int lastY = m_grey->rows - step.window.height - 1;
        // Runs read a row below their windows.
        const bool inRuns = m_inRuns && y < lastY;
        RunAhead ahead;
        int xs = 1;
        for (int j = 0; j < step.colSteps; j += xs) {
            const int x = step.columns[j];
            if (x < step.margin)
                continue;
            // A window that failed at once, or passed the cheap stages, makes its neighbour unlikely to differ.
            xs = 2;
            int result = 0;
            if (inRuns && (ahead.Covers(j) || StartRun(j, x, y, step, ahead))) {
                // A window that fails the first stage goes on as a pruned one does, so it needs no edge test.
                const unsigned lane = 1u << (j - ahead.firstColumn);
                if (!(ahead.passedFirst & lane) || canny.Rejects(x))
                    continue;
                result = EvaluateInRun(lane, ahead);
            } else {
                if (canny.Rejects(x))
                    continue;
                if (x >= lastX || y >= lastY) {
                    xs = 1;
                    continue;
                }
                result = cvRunHaarClassifierCascade(m_cascade, x, y, 0);
            }
            if (result < 0 && result > -m_split)
                xs = 1;
            if (result > 0 || result <= -m_split) {
                const bool waits = result == kAwaitingLaterStages;
                const double varianceNorm = waits ? ahead.windows.varianceNorms[j - ahead.firstColumn] : 0;
                reported.push_back(ReportedWindow{
                    CvRect{x, y, step.window.width, step.window.height}, result, y * m_hid->sumStep + x, varianceNorm});
                awaiting += waits ? 1 : 0;
            }
        }
        return awaiting;
    }

    // The outcome of the run's window in `lane`, which passed the first stage, or kAwaitingLaterStages.
    int EvaluateInRun(unsigned lane, RunAhead& ahead) const
    {
        if (m_cascade->count == 1)
            return 1;
        if (!ahead.secondKnown) {
            ahead.passedSecond = EvaluateRunStage(1, ahead);
            ahead.secondKnown = true;
        }
        if (!(ahead.passedSecond & lane))
            return -1;
        return m_cascade->count == kSplitStage ? 1 : kAwaitingLaterStages;
    }

    // One of the first stages for the run, in the column planes where the scale step reads them.
    unsigned EvaluateRunStage(int stage, const RunAhead& ahead) const
    {
        const HidHaarStage& s = m_hid->stages[stage];
        if (!m_inPlanes)
            return EvaluateHaarStageForRun(s, ahead.windows);
        const auto first = static_cast<std::size_t>(s.stumps - m_hid->stumps.data());
        return EvaluateHaarStageInPlanes(s, m_planeStumps.data() + first, ahead.windows, ahead.planeOrigin);
    }

    // Evaluates the first stage for the windows from column index j on, when all of them lie inside.
    bool StartRun(int j, int x, int y, const ScaleStep& step, RunAhead& ahead) const
    {
        const int lastX = m_grey->cols - step.window.width - 1;
        if (step.columns[j + kHaarRunWindows - 1] >= lastX)
            return false;
        ahead.firstColumn = j;
        ahead.windows.origin = y * m_hid->sumStep + x;
        for (int i = 0; i < kHaarRunWindows; ++i)
            ahead.windows.distances[i] = step.columns[j + i] - x;
        SetHaarVarianceNorms(*m_hid, x, y, ahead.windows);
        ahead.planeOrigin = m_inPlanes ? y * m_planes->View().step + x / 2 : 0;
        ahead.passedFirst = EvaluateRunStage(0, ahead);
        ahead.secondKnown = false;
        return true;
    }

    // The later stages of the awaiting windows from index `first` on, stage by stage, eight windows at a time.
    void FinishLaterStages(std::vector<ReportedWindow>& reported, std::size_t first) const
    {
        std::vector<ReportedWindow*> awaiting;
        for (auto w = reported.begin() + static_cast<std::ptrdiff_t>(first); w != reported.end(); ++w) {
            if (w->result == kAwaitingLaterStages)
                awaiting.push_back(&*w);
        }
        for (int stage = kSplitStage; stage < m_cascade->count && !awaiting.empty(); ++stage) {
            BindHaarStages(*m_cascade, stage + 1);
            std::size_t passing = 0;
            for (std::size_t batchStart = 0; batchStart < awaiting.size(); batchStart += kHaarRunWindows) {
                const int count
                    = static_cast<int>(std::min<std::size_t>(kHaarRunWindows, awaiting.size() - batchStart));
                std::array<ReportedWindow*, kHaarRunWindows> batch{};
                HaarWindowRun windows;
                for (int i = 0; i < kHaarRunWindows; ++i) {
                    batch[i] = awaiting[batchStart + std::min(i, count - 1)];
                    windows.distances[i] = batch[i]->offset;
                    windows.varianceNorms[i] = batch[i]->varianceNorm;
                }
                const unsigned passed = EvaluateHaarStageForWindows(m_hid->stages[stage], windows);
                for (int i = 0; i < count; ++i) {
                    if (passed >> i & 1u)
                        awaiting[passing++] = batch[i];
                    else
                        batch[i]->result = -stage;
                }
            }
            awaiting.resize(passing);
        }
        for (ReportedWindow* w : awaiting)
            w->result = 1;
    }

    const CvMat* m_grey;
    CvHaarClassifierCascade* m_cascade;
    CvHidHaarClassifierCascade* m_hid;
    CIntegralImage m_sumBlock;
    CKeptMatrix m_sqsumBlock;
    std::optional<CIntegralImage> m_tiltedBlock;
    std::optional<CIntegralImage> m_squares32;
    CvMat* m_sum;
    CvMat* m_sqsum;
    CvMat* m_tilted = nullptr;
    std::unique_ptr<CCannyPruning> m_canny;
    std::optional<CColumnPlanes> m_planes; // for cascades without tilted features evaluated in runs
    std::vector<HidHaarStump> m_planeStumps; // the first stages' at the scale step, when it reads the planes
    bool m_inPlanes = false;
    bool m_inRuns; // stages evaluated for eight windows at once
    int m_split = 0; // a window that fails before this stage is not reported
};

void CheckCascadeAndStorage(
    const CvHaarClassifierCascade* cascade, const CvMemStorage* storage, double scaleFactor, const char* function)
{
    if (!cascade || cascade->flags != CV_HAAR_MAGIC_VAL)
        ReportHaarError(!cascade ? CV_StsNullPtr : CV_StsBadArg, function, "Invalid classifier cascade");
    if (!storage)
        ReportHaarError(CV_StsNullPtr, function, "Null storage pointer");
    if (!(scaleFactor > 0))
        ReportHaarError(CV_StsOutOfRange, function, "scale_factor must be positive");
    // A factor of 1 or less would never reach the largest window.
    if (!(scaleFactor > 1))
        ReportHaarError(CV_StsOutOfRange, function, "scale_factor must be > 1");
}

const CvMat* MatrixOf(const CvArr* array, CvMat* stub, const char* function)
{
    int coi = 0;
    const CvMat* matrix = cvGetMat(array, stub, &coi);
    if (coi)
        ReportHaarError(CV_BadCOI, function, "COI is not supported");
    return matrix;
}

// The pixels as one 8-bit grey channel: the matrix itself, or a converted copy held in `copy`.
const CvMat* GreyChannel(const CvMat* pixels, MatPtr& copy)
{
    if (CV_MAT_CN(pixels->type) == 1)
        return pixels;
    copy.reset(cvCreateMat(pixels->rows, pixels->cols, CV_8UC1));
    cvCvtColor(pixels, copy.get(), CV_BGR2GRAY);
    return copy.get();
}

CvSeq* CreateSeq(int elementSize, CvMemStorage* storage)
{
    return cvCreateSeq(0, sizeof(CvSeq), elementSize, storage);
}

void PushUngrouped(const CvSeq* candidates, CvSeq* result)
{
    for (int i = 0; i < candidates->total; ++i) {
        const CvAvgComp detection{*reinterpret_cast<const CvRect*>(cvGetSeqElem(candidates, i)), 1};
        cvSeqPush(result, &detection);
    }
}

} // namespace

CvSeq* cvHaarDetectObjects(const CvArr* image, const CvArr* greyImage, CvHaarClassifierCascade* cascade,
    CvMemStorage* storage, double scaleFactor, int minNeighbours, int flags, int minWidth, int minHeight, int sleepMs)
{
    constexpr const char* kFunction = "cvHaarDetectObjects";
    CheckCascadeAndStorage(cascade, storage, scaleFactor, kFunction);
    CvMat imageStub, greyStub;
    const CvMat* size = MatrixOf(image, &imageStub, kFunction);
    MatPtr greyCopy;
    const CvMat* grey = GreyChannel(MatrixOf(greyImage, &greyStub, kFunction), greyCopy);
    if (grey->rows < size->rows || grey->cols < size->cols)
        ReportHaarError(CV_StsBadSize, kFunction, "Image should have same size with it's grayed image.");

    MemStoragePtr temp(cvCreateChildMemStorage(storage));
    CvSeq* candidates = CreateSeq(sizeof(CvRect), temp.get());
    CvSeq* result = CreateSeq(sizeof(CvAvgComp), storage);
    CvMat scanned;
    cvGetSubRect(grey, &scanned, CvRect{0, 0, size->cols, size->rows});
    CHaarScan scan(&scanned, cascade, (flags & CV_HAAR_DO_CANNY_PRUNING) != 0);
    scan.Run(ScanSettings{scaleFactor, minWidth, minHeight, true, true, sleepMs}, [&](const CvRect& window, int r) {
        if (r > 0)
            cvSeqPush(candidates, &window);
    });

    if (minNeighbours > 0)
        GroupCandidates(candidates, minNeighbours, CreateSeq(sizeof(CvAvgComp), temp.get()), result, temp.get());
    else
        PushUngrouped(candidates, result);
    return result;
}

void HaarDetectObjectsByLevel(const CvArr* image, CvHaarClassifierCascade* cascade, CvMemStorage* storage,
    double scaleFactor, int minNeighbours, int flags, int minWidth, int minHeight, CvSeq** levelLists, int levelCount)
{
    constexpr const char* kFunction = "HaarDetectObjectsByLevel";
    CheckCascadeAndStorage(cascade, storage, scaleFactor, kFunction);
    if (levelCount < 1 || levelCount >= std::max(2, cascade->count))
        ReportHaarError(CV_StsOutOfRange, kFunction, "levelCount must be positive and less than the number of stages");
    CvMat imageStub;
    const CvMat* pixels = MatrixOf(image, &imageStub, kFunction);
    if (CV_MAT_DEPTH(pixels->type) != CV_8U)
        ReportHaarError(CV_StsUnsupportedFormat, kFunction, "Only 8-bit images are supported");
    MatPtr greyCopy;
    const CvMat* grey = GreyChannel(pixels, greyCopy);

    MemStoragePtr temp(cvCreateChildMemStorage(storage));
    for (int k = 0; k < levelCount; ++k)
        levelLists[k] = CreateSeq(sizeof(CvAvgComp), storage);
    CHaarScan scan(grey, cascade, (flags & CV_HAAR_DO_CANNY_PRUNING) != 0);
    const int stages = cascade->count;
    // One-part evaluation fills only the strictest level.
    const int filledLevels = scan.IsTwoPart() ? levelCount : 1;
    // Each window with the strictest level that takes it: level k takes the windows that passed every stage or
    // whose first failing stage is stages - k or later.
    std::vector<CvRect> windows;
    std::vector<int> levels;
    scan.Run(ScanSettings{scaleFactor, minWidth, minHeight, false, false, 0}, [&](const CvRect& window, int r) {
        const int level = r > 0 ? 0 : std::max(1, r + stages);
        if (level < filledLevels) {
            windows.push_back(window);
            levels.push_back(level);
        }
    });

    if (minNeighbours > 0) {
        GroupNestedCandidates(windows, levels, levelCount, filledLevels, minNeighbours,
            CreateSeq(sizeof(CvAvgComp), temp.get()), levelLists);
        return;
    }
    for (int k = 0; k < filledLevels; ++k) {
        for (std::size_t i = 0; i < windows.size(); ++i) {
            if (levels[i] <= k) {
                const CvAvgComp detection{windows[i], 1};
                cvSeqPush(levelLists[k], &detection);
            }
        }
    }
}
