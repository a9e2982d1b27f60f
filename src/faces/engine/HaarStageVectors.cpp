#include "HaarStageVectors.h"

#include "Avx2.h"

#include <immintrin.h>

#include <atomic>

namespace {

constexpr int kLanesPerLoad = 8;
// Runs spread wider than this many loads take their elements one by one.
constexpr int kMaxLoads = 4;

MLT_AVX2_TARGET inline __m256i Load(const int* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The corners of one rectangle, as offsets from a window's top-left element: its sum is c[0] - c[1] - c[2] + c[3].
using Corners = int[4];

// A rectangle's sum, modulo 2^32 as in the window-by-window evaluation, for the eight consecutive columns from
// `columns` on.
MLT_AVX2_INLINE __m256i ColumnRectSums(const int* columns, const Corners& c)
{
    return _mm256_add_epi32(
        _mm256_sub_epi32(_mm256_sub_epi32(Load(columns + c[0]), Load(columns + c[1])), Load(columns + c[2])),
        Load(columns + c[3]));
}

// How the windows of a batch reach their elements, and which window each vector lane holds.

// Eight windows' values as two vectors of four doubles each.
struct LaneDoubles {
    __m256d low;
    __m256d high;
};

// Eight windows' values, in window order, rounded to single precision.
MLT_AVX2_TARGET inline __m256 SingleInWindowOrder(const double* windows)
{
    return _mm256_set_m128(_mm256_cvtpd_ps(_mm256_loadu_pd(windows + 4)), _mm256_cvtpd_ps(_mm256_loadu_pd(windows)));
}

// The lanes in window order: a layout whose lanes hold the windows in order.
struct InOrder {
    MLT_AVX2_TARGET static __m256 Lanes(const double* windows) { return SingleInWindowOrder(windows); }

    static unsigned Windows(unsigned lanes) { return lanes; }
};

// Windows two columns apart: the sums of sixteen consecutive columns, every second one kept. The lanes hold
// windows 0, 1, 4, 5, 2, 3, 6, 7.
struct EvenColumns {
    MLT_AVX2_INLINE __m256i RectSums(const HidHaarStump& stump, int k) const
    {
        const int* first = stump.origin + origin;
        const Corners& r = stump.corners[k];
        const __m256 low = _mm256_castsi256_ps(ColumnRectSums(first, r));
        const __m256 high = _mm256_castsi256_ps(ColumnRectSums(first + kLanesPerLoad, r));
        return _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
    }

    MLT_AVX2_TARGET static __m256 Lanes(const double* windows)
    {
        return _mm256_permutevar8x32_ps(SingleInWindowOrder(windows), _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    }

    // Lanes 2, 3 hold windows 4, 5 and lanes 4, 5 windows 2, 3.
    static unsigned Windows(unsigned lanes) { return (lanes & 0xC3u) | (lanes >> 2 & 0x0Cu) | (lanes << 2 & 0x30u); }

    int origin; // the first window's top-left element in the sum image
};

// Windows two columns apart from an even column, read in the column planes: one load per corner.
struct PlaneColumns : InOrder {
    MLT_AVX2_INLINE __m256i RectSums(const HidHaarStump& stump, int k) const
    {
        return ColumnRectSums(stump.origin + origin, stump.corners[k]);
    }

    int origin; // the first window's top-left element in the planes
};

// Windows at most Loads x 8 columns apart: the sums of that many consecutive columns, each window's picked out.
template <int Loads>
struct SpreadColumns : InOrder {
    MLT_AVX2_TARGET explicit SpreadColumns(const HaarWindowRun& run) : origin(run.origin)
    {
        const __m256i distances = Load(run.distances);
        place = _mm256_and_si256(distances, _mm256_set1_epi32(kLanesPerLoad - 1));
        const __m256i load = _mm256_srli_epi32(distances, 3);
        for (int s = 0; s < Loads; ++s)
            fromLoad[s] = _mm256_cmpeq_epi32(load, _mm256_set1_epi32(s));
    }

    MLT_AVX2_INLINE __m256i RectSums(const HidHaarStump& stump, int k) const
    {
        const int* first = stump.origin + origin;
        const Corners& r = stump.corners[k];
        __m256i lanes = _mm256_permutevar8x32_epi32(ColumnRectSums(first, r), place);
        for (int s = 1; s < Loads; ++s) {
            const __m256i sums = _mm256_permutevar8x32_epi32(ColumnRectSums(first + s * kLanesPerLoad, r), place);
            lanes = _mm256_blendv_epi8(lanes, sums, fromLoad[s]);
        }
        return lanes;
    }

    int origin; // as in EvenColumns
    __m256i place; // the window's column among the eight of its load
    __m256i fromLoad[Loads]; // the lanes taken from each load
};

// Windows anywhere: each window's corners read one by one.
struct ScatteredWindows : InOrder {
    explicit ScatteredWindows(const HaarWindowRun& run) : origin(run.origin), distances(run.distances) {}

    MLT_AVX2_INLINE __m256i RectSums(const HidHaarStump& stump, int k) const
    {
        const int* first = stump.origin + origin;
        const Corners& r = stump.corners[k];
        return _mm256_setr_epi32(RectSum(first, r, 0), RectSum(first, r, 1), RectSum(first, r, 2), RectSum(first, r, 3),
            RectSum(first, r, 4), RectSum(first, r, 5), RectSum(first, r, 6), RectSum(first, r, 7));
    }

    [[gnu::always_inline]] int RectSum(const int* first, const Corners& r, int window) const
    {
        const int* c = first + distances[window];
        return static_cast<int>(static_cast<unsigned>(c[r[0]]) - static_cast<unsigned>(c[r[1]])
            - static_cast<unsigned>(c[r[2]]) + static_cast<unsigned>(c[r[3]]));
    }

    int origin; // as in EvenColumns
    const int* distances;
};

template <typename Layout>
MLT_AVX2_INLINE __m256 WeightedRectSums(const Layout& layout, const HidHaarStump& stump, int k)
{
    return _mm256_mul_ps(_mm256_cvtepi32_ps(layout.RectSums(stump, k)), _mm256_broadcast_ss(&stump.weights[k]));
}

MLT_AVX2_INLINE __m256 Magnitude(__m256 x)
{
    return _mm256_andnot_ps(_mm256_set1_ps(-0.0F), x);
}

// Whether each lane's difference lies within the margin, where single and double precision may disagree, or is
// not a number.
MLT_AVX2_INLINE __m256 NearTie(__m256 difference, const float& margin)
{
    return _mm256_cmp_ps(Magnitude(difference), _mm256_broadcast_ss(&margin), _CMP_NGT_UQ);
}

// The stage in single precision, eight lanes at once. A lane whose decision could differ from the double
// evaluation (a stump's feature or the stage's sum near its threshold, or a variance norm out of the range the
// margins allow for) is evaluated again on its own in double precision, so every outcome is exactly the one the
// window gets on its own.
template <typename Layout>
MLT_AVX2_TARGET unsigned EvaluateStage(
    const HidHaarStage& stage, const HidHaarStump* stumps, const HaarWindowRun& run, const Layout& layout)
{
    const __m256 norms = Layout::Lanes(run.varianceNorms);
    __m256 unsure = _mm256_cmp_ps(norms, _mm256_set1_ps(static_cast<float>(kMaxHaarVarianceNorm)), _CMP_NLE_UQ);
    __m256 stageSum = _mm256_setzero_ps();
    for (const HidHaarStump* stump = stumps; stump != stumps + stage.count; ++stump) {
        __m256 feature = _mm256_add_ps(WeightedRectSums(layout, *stump, 0), WeightedRectSums(layout, *stump, 1));
        if (stump->rectCount > 2)
            feature = _mm256_add_ps(feature, WeightedRectSums(layout, *stump, 2));
        const __m256 difference = _mm256_sub_ps(feature, _mm256_mul_ps(_mm256_broadcast_ss(&stump->threshold), norms));
        unsure = _mm256_or_ps(unsure, NearTie(difference, stump->tieMargin));
        // The left leaf where the feature is below the threshold: the difference's sign.
        stageSum = _mm256_add_ps(stageSum,
            _mm256_blendv_ps(_mm256_broadcast_ss(&stump->right), _mm256_broadcast_ss(&stump->left), difference));
    }
    const __m256 margin = _mm256_sub_ps(stageSum, _mm256_broadcast_ss(&stage.threshold));
    unsure = _mm256_or_ps(unsure, NearTie(margin, stage.tieMargin));
    unsigned passed = Layout::Windows(~static_cast<unsigned>(_mm256_movemask_ps(margin)) & 0xFFu);
    for (unsigned redo = Layout::Windows(static_cast<unsigned>(_mm256_movemask_ps(unsure))); redo != 0;
         redo &= redo - 1) {
        const int window = __builtin_ctz(redo);
        const unsigned bit = 1u << window;
        passed &= ~bit;
        if (PassesHaarStumpStage(stage, run.varianceNorms[window], run.origin + run.distances[window]))
            passed |= bit;
    }
    return passed;
}

bool EvenlyTwoApart(const HaarWindowRun& run)
{
    for (int i = 0; i < kHaarRunWindows; ++i) {
        if (run.distances[i] != 2 * i)
            return false;
    }
    return true;
}

} // namespace

namespace {

std::atomic<int> g_haarRunsOff{0};

} // namespace

CHaarRunsOff::CHaarRunsOff()
{
    ++g_haarRunsOff;
}

CHaarRunsOff::~CHaarRunsOff()
{
    --g_haarRunsOff;
}

bool CanEvaluateHaarRuns(const CvHidHaarClassifierCascade& hid)
{
    return HasAvx2() && hid.isStumpBased && !hid.isTree && g_haarRunsOff == 0;
}

namespace {

// The sums and squared sums of the normalisation rectangle of eight windows, in window order. They stay in
// registers: eight scalar stores read back as one vector would wait for each store.
struct NormSums {
    __m256i sums;
    LaneDoubles squares;
};

// A rectangle's sum, modulo 2^32, for each of the eight windows.
MLT_AVX2_TARGET inline __m256i RectSumsOneByOne(const int* origin, const Corners& c, const HaarWindowRun& run)
{
    int sums[kHaarRunWindows];
    for (int i = 0; i < kHaarRunWindows; ++i) {
        const int* s = origin + run.distances[i];
        sums[i] = static_cast<int>(static_cast<unsigned>(s[c[0]]) - static_cast<unsigned>(s[c[1]])
            - static_cast<unsigned>(s[c[2]]) + static_cast<unsigned>(s[c[3]]));
    }
    return _mm256_setr_epi32(sums[0], sums[1], sums[2], sums[3], sums[4], sums[5], sums[6], sums[7]);
}

// The same for windows two columns apart: whole-vector loads of sixteen consecutive columns, every second one
// kept.
MLT_AVX2_TARGET inline __m256i RectSumsTwoApart(const int* origin, const Corners& c)
{
    const __m256i evenLanes = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m256i low = _mm256_permutevar8x32_epi32(ColumnRectSums(origin, c), evenLanes);
    const __m256i high = _mm256_permutevar8x32_epi32(ColumnRectSums(origin + kLanesPerLoad, c), evenLanes);
    return _mm256_blend_epi32(low, high, 0xF0);
}

MLT_AVX2_TARGET NormSums ReadNormSumsOneByOne(
    const CvHidHaarClassifierCascade& hid, const int* sum, const double* sqsum, const HaarWindowRun& run)
{
    double squares[kHaarRunWindows];
    for (int i = 0; i < kHaarRunWindows; ++i) {
        const double* q = sqsum + run.distances[i];
        squares[i] = q[hid.pq0] - q[hid.pq1] - q[hid.pq2] + q[hid.pq3];
    }
    return {RectSumsOneByOne(sum, {hid.p0, hid.p1, hid.p2, hid.p3}, run),
        {_mm256_setr_pd(squares[0], squares[1], squares[2], squares[3]),
            _mm256_setr_pd(squares[4], squares[5], squares[6], squares[7])}};
}

MLT_AVX2_TARGET inline __m256d ColumnSquareSums(const double* columns, const Corners& c)
{
    return _mm256_add_pd(_mm256_sub_pd(_mm256_sub_pd(_mm256_loadu_pd(columns + c[0]), _mm256_loadu_pd(columns + c[1])),
                             _mm256_loadu_pd(columns + c[2])),
        _mm256_loadu_pd(columns + c[3]));
}

// The squared sums of every second of eight consecutive columns, in order.
MLT_AVX2_TARGET inline __m256d EvenColumnSquareSums(const double* columns, const Corners& c)
{
    // Columns 0, 4, 2, 6, then put in order.
    const __m256d mixed = _mm256_unpacklo_pd(ColumnSquareSums(columns, c), ColumnSquareSums(columns + 4, c));
    return _mm256_permute4x64_pd(mixed, _MM_SHUFFLE(3, 1, 2, 0));
}

// Windows two columns apart. The sums and differences are those of the window-by-window evaluation, in the same
// order.
MLT_AVX2_TARGET NormSums ReadNormSumsTwoApart(
    const CvHidHaarClassifierCascade& hid, const int* sum, const double* sqsum)
{
    const Corners squareCorners{hid.pq0, hid.pq1, hid.pq2, hid.pq3};
    return {RectSumsTwoApart(sum, {hid.p0, hid.p1, hid.p2, hid.p3}),
        {EvenColumnSquareSums(sqsum, squareCorners), EvenColumnSquareSums(sqsum + kLanesPerLoad, squareCorners)}};
}

// Four squared sums below 2^32, held modulo 2^32, as doubles: exactly the double image's differences.
MLT_AVX2_TARGET inline __m256d UnsignedToDouble(__m128i values)
{
    const __m128i flipped = _mm_xor_si128(values, _mm_set1_epi32(static_cast<int>(0x80000000u)));
    return _mm256_add_pd(_mm256_cvtepi32_pd(flipped), _mm256_set1_pd(0x1p31));
}

// The same from the 32-bit squared sums, which share the sum image's corners; half the memory to read.
MLT_AVX2_TARGET NormSums ReadNormSums32(const CvHidHaarClassifierCascade& hid, int origin, const HaarWindowRun& run)
{
    const int* sum = reinterpret_cast<const int*>(hid.sum.data.ptr) + origin;
    const int* squares = reinterpret_cast<const int*>(hid.squaredSums32) + origin;
    const Corners corners{hid.p0, hid.p1, hid.p2, hid.p3};
    const bool twoApart = EvenlyTwoApart(run);
    const __m256i sums = twoApart ? RectSumsTwoApart(sum, corners) : RectSumsOneByOne(sum, corners, run);
    const __m256i squareSums = twoApart ? RectSumsTwoApart(squares, corners) : RectSumsOneByOne(squares, corners, run);
    return {sums,
        {UnsignedToDouble(_mm256_castsi256_si128(squareSums)),
            UnsignedToDouble(_mm256_extracti128_si256(squareSums, 1))}};
}

MLT_AVX2_TARGET inline __m256d VarianceNorms(__m128i sums, __m256d squares, __m256d invArea)
{
    const __m256d mean = _mm256_mul_pd(_mm256_cvtepi32_pd(sums), invArea);
    const __m256d variance = _mm256_sub_pd(_mm256_mul_pd(squares, invArea), _mm256_mul_pd(mean, mean));
    const __m256d usable = _mm256_cmp_pd(variance, _mm256_setzero_pd(), _CMP_GE_OQ);
    return _mm256_blendv_pd(_mm256_set1_pd(1.0), _mm256_sqrt_pd(variance), usable);
}

} // namespace

MLT_AVX2_TARGET void SetHaarVarianceNorms(const CvHidHaarClassifierCascade& hid, int x, int y, HaarWindowRun& run)
{
    NormSums norm{};
    if (hid.squaredSums32) {
        norm = ReadNormSums32(hid, y * hid.sumStep + x, run);
    } else {
        const int* sum = reinterpret_cast<const int*>(hid.sum.data.ptr) + y * hid.sumStep + x;
        const double* sqsum = reinterpret_cast<const double*>(hid.sqsum.data.ptr) + y * hid.sqsumStep + x;
        norm = EvenlyTwoApart(run) ? ReadNormSumsTwoApart(hid, sum, sqsum) : ReadNormSumsOneByOne(hid, sum, sqsum, run);
    }
    const __m256d invArea = _mm256_set1_pd(hid.invWindowArea);
    _mm256_storeu_pd(run.varianceNorms, VarianceNorms(_mm256_castsi256_si128(norm.sums), norm.squares.low, invArea));
    _mm256_storeu_pd(
        run.varianceNorms + 4, VarianceNorms(_mm256_extracti128_si256(norm.sums, 1), norm.squares.high, invArea));
}

MLT_AVX2_TARGET unsigned EvaluateHaarStageForRun(const HidHaarStage& stage, const HaarWindowRun& run)
{
    if (EvenlyTwoApart(run))
        return EvaluateStage(stage, stage.stumps, run, EvenColumns{run.origin});
    switch (run.distances[kHaarRunWindows - 1] / kLanesPerLoad + 1) {
    case 1:
        return EvaluateStage(stage, stage.stumps, run, SpreadColumns<1>(run));
    case 2:
        return EvaluateStage(stage, stage.stumps, run, SpreadColumns<2>(run));
    case 3:
        return EvaluateStage(stage, stage.stumps, run, SpreadColumns<3>(run));
    case kMaxLoads:
        return EvaluateStage(stage, stage.stumps, run, SpreadColumns<kMaxLoads>(run));
    default:
        return EvaluateStage(stage, stage.stumps, run, ScatteredWindows(run));
    }
}

MLT_AVX2_TARGET unsigned EvaluateHaarStageForWindows(const HidHaarStage& stage, const HaarWindowRun& windows)
{
    return EvaluateStage(stage, stage.stumps, windows, ScatteredWindows(windows));
}

std::vector<HidHaarStump> HaarPlaneStumps(
    const CvHidHaarClassifierCascade& hid, int stages, const HaarColumnPlanes& planes)
{
    std::vector<HidHaarStump> moved;
    for (int s = 0; s < stages; ++s) {
        const HidHaarStage& stage = hid.stages[s];
        for (int j = 0; j < stage.count; ++j) {
            HidHaarStump stump = stage.stumps[j];
            stump.origin = planes.data;
            for (int k = 0; k < stump.rectCount; ++k) {
                for (int& corner : stump.corners[k]) {
                    // A window's column is even, so a corner's column parity is its own.
                    const int row = corner / hid.sumStep;
                    const int column = corner % hid.sumStep;
                    corner = row * planes.step + (column % 2 != 0 ? planes.oddStart : 0) + column / 2;
                }
            }
            moved.push_back(stump);
        }
    }
    return moved;
}

MLT_AVX2_TARGET unsigned EvaluateHaarStageInPlanes(
    const HidHaarStage& stage, const HidHaarStump* planeStumps, const HaarWindowRun& run, int planeOrigin)
{
    return EvaluateStage(stage, planeStumps, run, PlaneColumns{{}, planeOrigin});
}
