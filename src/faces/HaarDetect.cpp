/*
 * Finds objects in a picture by sliding a cascade's window over it at growing scales. Both public
 * functions check their arguments, bring the input to one grey channel and let CHaarScan run the
 * cascade, which hands surviving windows to a callback. The callbacks collect rectangles in a
 * temporary child storage; grouping or plain copying then writes the detections to sequences in
 * the caller's storage. A scan sets the scale, sum tables and stage count in the caller's cascade,
 * so one cascade cannot serve two scans at the same time.
 */
#include "HaarDetect.h"

#include "HaarErrors.h"
#include "HaarGrouping.h"
#include "HidHaarCascade.h"
#include "OpenCvHandles.h"
#include "Sync.h"

#include <opencv2/imgproc/imgproc_c.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// The first two stages are cheap and reject most windows; the rest run only where they passed.
constexpr int kSplitStage = 2;

// Windows whose centre holds no edge, or is nearly black, cannot hold a face.
class CCannyPruning {
public:
    // Just the sums of the edge map are kept. The table has one row and column more than the
    // picture, as cvIntegral needs.
    explicit CCannyPruning(const CvMat* grey) : m_edgeSum(cvCreateMat(grey->rows + 1, grey->cols + 1, CV_32SC1))
    {
        MatPtr edges(cvCreateMat(grey->rows, grey->cols, CV_8UC1));
        cvCanny(grey, edges.get(), 0, 50, 3);
        cvIntegral(edges.get(), m_edgeSum.get());
    }

    // Has to be called for each window size before Rejects. The centre leaves out 15% on each
    // side: a 20 by 20 window gives a 14 by 14 centre at (3, 3).
    void SetWindow(CvSize window, int greySumStep)
    {
        const CvRect inner{cvRound(window.width * 0.15), cvRound(window.height * 0.15), cvRound(window.width * 0.7),
            cvRound(window.height * 0.7)};
        m_edgeCorners = Corners(inner, m_edgeSum->step / static_cast<int>(sizeof(int)));
        m_greyCorners = Corners(inner, greySumStep);
    }

    bool Rejects(const int* greySum, int greySumStep, int x, int y) const
    {
        const int* edges = reinterpret_cast<const int*>(m_edgeSum->data.ptr)
            + y * (m_edgeSum->step / static_cast<int>(sizeof(int))) + x;
        const int* grey = greySum + y * greySumStep + x;
        // Canny marks an edge pixel with 255, so a sum below 100 means no edge pixel at all. The
        // grey limit is for the whole centre: 20 over 14 by 14 pixels is an average of about 0.1.
        return Sum(edges, m_edgeCorners) < 100 || Sum(grey, m_greyCorners) < 20;
    }

private:
    struct CornerOffsets {
        int p0, p1, p2, p3;
    };

    static CornerOffsets Corners(const CvRect& r, int step)
    {
        // Offsets count ints from the window's origin. With 101 ints to a row, the centre (3, 3,
        // 14, 14) gives 306, 320, 1720 and 1734.
        return {r.y * step + r.x, r.y * step + r.x + r.width, (r.y + r.height) * step + r.x,
            (r.y + r.height) * step + r.x + r.width};
    }

    static long long Sum(const int* origin, const CornerOffsets& c)
    {
        return static_cast<long long>(origin[c.p0]) - origin[c.p1] - origin[c.p2] + origin[c.p3];
    }

    MatPtr m_edgeSum;
    CornerOffsets m_edgeCorners{};
    CornerOffsets m_greyCorners{};
};

struct ScanSettings {
    double scaleFactor;
    int minWidth;
    int minHeight;
    bool keepMargin; // the face search keeps off the border of large pictures
    bool waitPerStep; // the face search leaves processor time to others once per scale step
    int sleepMs;
};

// One scan of a grey picture with a cascade. The outcome of each window that passed the first part of the
// evaluation goes to the caller: 1 when it passed every stage, else -i for the first stage i that failed.
class CHaarScan {
public:
    // The tilted table is made only for cascades that use it, and its initialiser reads m_hid, so
    // m_hid must stay declared before m_tilted.
    CHaarScan(const CvMat* grey, CvHaarClassifierCascade* cascade, bool cannyPruning)
        : m_grey(grey),
          m_cascade(cascade),
          m_hid(EnsureHidHaarClassifierCascade(cascade)),
          m_sum(cvCreateMat(grey->rows + 1, grey->cols + 1, CV_32SC1)),
          m_sqsum(cvCreateMat(grey->rows + 1, grey->cols + 1, CV_64FC1)),
          m_tilted(m_hid->hasTiltedFeatures ? cvCreateMat(grey->rows + 1, grey->cols + 1, CV_32SC1) : nullptr)
    {
        cvIntegral(grey, m_sum.get(), m_sqsum.get(), m_tilted.get());
        if (cannyPruning)
            m_canny = std::make_unique<CCannyPruning>(grey);
        // A cascade of 22 stages is split after 2. A tree, or a cascade of at most 2 stages, runs
        // in one part, with the split equal to the stage count.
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
        // The window stays more than 10 pixels smaller than the picture. A 20-pixel window in a
        // 100-pixel square with factor 1.2 gets nine scales, the last at f = 4.3 with 86 pixels.
        for (double f = 1.0; original.width * f < cols - 10 && original.height * f < rows - 10;
             f *= settings.scaleFactor) {
            const double step = std::max(2.0, f);
            const CvSize window{cvRound(original.width * f), cvRound(original.height * f)};
            // Comes before the size check, so scales that are too small to be scanned wait as
            // well.
            if (settings.waitPerStep)
                WaitScaleStep(settings.sleepMs);
            // In a 100-pixel square a 20-pixel window gets margin 10 and, at step 2, 35 row steps.
            // Rows above 10 are skipped and the last starts at 68, so its window ends at 88.
            const int margin = settings.keepMargin && cols / window.width >= 2 && rows / window.height >= 2 ? 10 : 0;
            const int rowSteps = cvRound((rows - window.height - margin) / step);
            if (window.width < settings.minWidth || window.height < settings.minHeight)
                continue;
            // Scales the cascade to f and ties it to the sum tables; the evaluations in ScanRow
            // rely on this.
            cvSetImagesForHaarClassifierCascade(m_cascade, m_sum.get(), m_sqsum.get(), m_tilted.get(), f);
            if (m_canny)
                m_canny->SetWindow(window, m_sum->step / static_cast<int>(sizeof(int)));
            const int colSteps = cvRound((cols - window.width - margin) / step);
            for (int i = 0; i < rowSteps; ++i) {
                const int y = cvRound(i * step);
                if (y >= margin)
                    ScanRow(y, colSteps, step, margin, window, onWindow);
            }
        }
    }

private:
    static void WaitScaleStep(int sleepMs)
    {
        // A wait of 0 or less just gives up the rest of the time slice.
        if (sleepMs > 0)
            Sleep(static_cast<DWORD>(sleepMs));
        else
            std::this_thread::yield();
    }

    template <typename OnWindow>
    void ScanRow(int y, int colSteps, double step, int margin, CvSize window, OnWindow& onWindow)
    {
        const int* greySum = reinterpret_cast<const int*>(m_sum->data.ptr);
        const int greySumStep = m_sum->step / static_cast<int>(sizeof(int));
        const int lastX = m_grey->cols - window.width - 1;
        const int lastY = m_grey->rows - window.height - 1;
        int xs = 1;
        // xs is how many steps to move on. At step 2, a window at x = 0 that fails in stage 0 or
        // passes the first part is followed by x = 4, one that fails in stage 1 by x = 2.
        for (int j = 0; j < colSteps; j += xs) {
            const int x = cvRound(j * step);
            if (x < margin)
                continue;
            // A window that failed at once, or passed the cheap stages, makes its neighbour unlikely to differ.
            xs = 2;
            if (m_canny && m_canny->Rejects(greySum, greySumStep, x, y))
                continue;
            if (x >= lastX || y >= lastY) {
                xs = 1;
                continue;
            }
            // The result is 0 for a failure in stage 0, negative for a later one and 1 for a pass.
            const int first = EvaluateFirstPart(x, y);
            if (first < 0)
                xs = 1;
            if (first <= 0)
                continue;
            onWindow(CvRect{x, y, window.width, window.height}, IsTwoPart() ? EvaluateRest(x, y) : first);
        }
    }

    int EvaluateFirstPart(int x, int y)
    {
        // The evaluation runs up to the stage count held in m_hid, so lowering it ends the run at
        // the split. It must be restored at once, because EvaluateRest needs the full count.
        m_hid->count = m_split;
        const int result = cvRunHaarClassifierCascade(m_cascade, x, y, 0);
        m_hid->count = m_cascade->count;
        return result;
    }

    int EvaluateRest(int x, int y) const { return cvRunHaarClassifierCascade(m_cascade, x, y, m_split); }

    const CvMat* m_grey;
    CvHaarClassifierCascade* m_cascade;
    CvHidHaarClassifierCascade* m_hid;
    MatPtr m_sum;
    MatPtr m_sqsum;
    MatPtr m_tilted;
    std::unique_ptr<CCannyPruning> m_canny;
    int m_split = 0;
};

void CheckCascadeAndStorage(
    const CvHaarClassifierCascade* cascade, const CvMemStorage* storage, double scaleFactor, const char* function)
{
    if (!cascade || cascade->flags != CV_HAAR_MAGIC_VAL)
        ReportHaarError(!cascade ? CV_StsNullPtr : CV_StsBadArg, function, "Invalid classifier cascade");
    if (!storage)
        ReportHaarError(CV_StsNullPtr, function, "Null storage pointer");
    // Written as a negated comparison so that a NaN is reported too.
    if (!(scaleFactor > 0))
        ReportHaarError(CV_StsOutOfRange, function, "scale_factor must be positive");
    // A factor of 1 or less would never reach the largest window.
    if (!(scaleFactor > 1))
        ReportHaarError(CV_StsOutOfRange, function, "scale_factor must be > 1");
}

const CvMat* MatrixOf(const CvArr* array, CvMat* stub, const char* function)
{
    int coi = 0;
    // An image header is wrapped in the stub without copying pixels, so the stub must live as long
    // as the returned matrix.
    const CvMat* matrix = cvGetMat(array, stub, &coi);
    if (coi)
        ReportHaarError(CV_BadCOI, function, "COI is not supported");
    return matrix;
}

// The pixels as one 8-bit grey channel: the matrix itself, or a converted copy held in `copy`.
const CvMat* GreyChannel(const CvMat* pixels, MatPtr& copy)
{
    // In this case the copy stays empty; otherwise the result points into it, and the caller must
    // keep it alive.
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
        // An ungrouped window counts as a detection with one neighbour.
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
    // Only the size of this image is used; the pixels scanned are those of the grey one, which may
    // be larger.
    const CvMat* size = MatrixOf(image, &imageStub, kFunction);
    MatPtr greyCopy;
    const CvMat* grey = GreyChannel(MatrixOf(greyImage, &greyStub, kFunction), greyCopy);
    if (grey->rows < size->rows || grey->cols < size->cols)
        ReportHaarError(CV_StsBadSize, kFunction, "Image should have same size with it's grayed image.");

    // The raw candidates go away with this child storage on return, while the result lives in the
    // caller's storage.
    MemStoragePtr temp(cvCreateChildMemStorage(storage));
    CvSeq* candidates = CreateSeq(sizeof(CvRect), temp.get());
    CvSeq* result = CreateSeq(sizeof(CvAvgComp), storage);
    CvMat scanned;
    // A header over the grey pixels' top left part, not a copy.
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
    // With 22 stages 1 to 21 levels are allowed, with a single stage just 1.
    if (levelCount < 1 || levelCount >= std::max(2, cascade->count))
        ReportHaarError(CV_StsOutOfRange, kFunction, "levelCount must be positive and less than the number of stages");
    CvMat imageStub;
    const CvMat* pixels = MatrixOf(image, &imageStub, kFunction);
    if (CV_MAT_DEPTH(pixels->type) != CV_8U)
        ReportHaarError(CV_StsUnsupportedFormat, kFunction, "Only 8-bit images are supported");
    MatPtr greyCopy;
    const CvMat* grey = GreyChannel(pixels, greyCopy);

    MemStoragePtr temp(cvCreateChildMemStorage(storage));
    std::vector<CvSeq*> working(levelCount);
    for (int k = 0; k < levelCount; ++k) {
        working[k] = CreateSeq(sizeof(CvRect), temp.get());
        // The caller's array must have room for levelCount pointers; the lists themselves belong
        // to its storage.
        levelLists[k] = CreateSeq(sizeof(CvAvgComp), storage);
    }
    CHaarScan scan(grey, cascade, (flags & CV_HAAR_DO_CANNY_PRUNING) != 0);
    const int stages = cascade->count;
    const bool twoPart = scan.IsTwoPart();
    // With 22 stages, level 0 takes r = 1, level 1 also r = -21, a failure in the last stage, and
    // level 2 also r = -20. Windows that fail in the first two stages do not reach this callback.
    scan.Run(ScanSettings{scaleFactor, minWidth, minHeight, false, false, 0}, [&](const CvRect& window, int r) {
        if (r > 0)
            cvSeqPush(working[0], &window);
        // One-part evaluation reports no failing stage, so the working lists above level 0 stay
        // empty.
        if (!twoPart)
            return;
        // Level k takes the windows whose first failing stage is stages - k or later.
        for (int k = 1; k < levelCount; ++k)
            if (r > 0 || r <= k - stages)
                cvSeqPush(working[k], &window);
    });

    // The averaged detections of every level stay together, so a stricter level's detection can swallow a
    // weaker level's.
    CvSeq* averaged = CreateSeq(sizeof(CvAvgComp), temp.get());
    // Runs from the strictest level to the weakest, so the stricter detections are already in the
    // shared list when a weaker level is grouped.
    for (int k = 0; k < levelCount; ++k) {
        if (minNeighbours > 0)
            GroupCandidates(working[k], minNeighbours, averaged, levelLists[k], temp.get());
        else
            PushUngrouped(working[k], levelLists[k]);
    }
}
