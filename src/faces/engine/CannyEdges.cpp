#include "CannyEdges.h"

#include "Avx2.h"
#include "KeptBlock.h"

#include <opencv2/imgproc/imgproc_c.h>

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// tan(22.5 degrees) in 15-bit fixed point: the gradient's direction decides which neighbours a pixel must
// exceed to be a ridge of the gradient.
constexpr int kTan22 = 13573;
constexpr int kTanShift = 15;

// What a pixel of the edge map may be.
enum EdgeMark : unsigned char {
    kMaybe = 0, // a ridge of the gradient above `low`: an edge when linked to one above `high`
    kNo = 1,
    kEdge = 2,
};

constexpr int kShortsPerVector = 16;
constexpr int kBytesPerVector = 32;

// The three rows around one, the picture's border repeated.
struct RowsAround {
    const unsigned char* above;
    const unsigned char* row;
    const unsigned char* below;
};

// Sobel gradients and their L1 magnitude of one row.
struct GradientRow {
    short* dx;
    short* dy;
    short* magnitude; // with a zero before the first and after the last pixel
};

void GradientAt(const RowsAround& r, int c, int cols, const GradientRow& out)
{
    const int left = std::max(c - 1, 0);
    const int right = std::min(c + 1, cols - 1);
    const int dx
        = (r.above[right] - r.above[left]) + 2 * (r.row[right] - r.row[left]) + (r.below[right] - r.below[left]);
    const int dy
        = (r.below[left] + 2 * r.below[c] + r.below[right]) - (r.above[left] + 2 * r.above[c] + r.above[right]);
    out.dx[c] = static_cast<short>(dx);
    out.dy[c] = static_cast<short>(dy);
    out.magnitude[c] = static_cast<short>(std::abs(dx) + std::abs(dy));
}

MLT_AVX2_TARGET inline __m256i Widened(const unsigned char* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

MLT_AVX2_TARGET void ComputeGradients(const RowsAround& r, int cols, const GradientRow& out)
{
    GradientAt(r, 0, cols, out);
    int c = 1;
    for (; c + kShortsPerVector < cols; c += kShortsPerVector) {
        const __m256i aboveLeft = Widened(r.above + c - 1), above = Widened(r.above + c);
        const __m256i aboveRight = Widened(r.above + c + 1);
        const __m256i left = Widened(r.row + c - 1), right = Widened(r.row + c + 1);
        const __m256i belowLeft = Widened(r.below + c - 1), below = Widened(r.below + c);
        const __m256i belowRight = Widened(r.below + c + 1);
        const __m256i dx = _mm256_add_epi16(_mm256_add_epi16(_mm256_sub_epi16(aboveRight, aboveLeft),
                                                _mm256_slli_epi16(_mm256_sub_epi16(right, left), 1)),
            _mm256_sub_epi16(belowRight, belowLeft));
        const __m256i dy
            = _mm256_sub_epi16(_mm256_add_epi16(_mm256_add_epi16(belowLeft, _mm256_slli_epi16(below, 1)), belowRight),
                _mm256_add_epi16(_mm256_add_epi16(aboveLeft, _mm256_slli_epi16(above, 1)), aboveRight));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.dx + c), dx);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.dy + c), dy);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.magnitude + c),
            _mm256_add_epi16(_mm256_abs_epi16(dx), _mm256_abs_epi16(dy)));
    }
    for (; c < cols; ++c)
        GradientAt(r, c, cols, out);
}

// The magnitudes of the rows above and below the one being marked, zero beyond the picture.
struct Neighbourhood {
    const short* above;
    const GradientRow& row;
    const short* below;
};

// Non-maximum suppression: a pixel is a ridge when its magnitude exceeds its neighbours' across the gradient.
EdgeMark MarkAt(const Neighbourhood& n, int c, int low, int high)
{
    const int m = n.row.magnitude[c];
    if (m <= low)
        return kNo;
    const short dx = n.row.dx[c];
    const short dy = n.row.dy[c];
    const int x = std::abs(dx);
    const int y = std::abs(dy) << kTanShift;
    const int tan22x = x * kTan22;
    bool ridge = false;
    if (y < tan22x) {
        ridge = m > n.row.magnitude[c - 1] && m >= n.row.magnitude[c + 1];
    } else if (y > tan22x + (x << (kTanShift + 1))) {
        ridge = m > n.above[c] && m >= n.below[c];
    } else {
        const int s = (dx ^ dy) < 0 ? -1 : 1;
        ridge = m > n.above[c - s] && m > n.below[c + s];
    }
    if (!ridge)
        return kNo;
    return m > high ? kEdge : kMaybe;
}

MLT_AVX2_TARGET inline __m256i Load(const short* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Two vectors of 32-bit comparisons as one of 16-bit ones, in order.
MLT_AVX2_TARGET inline __m256i Narrowed(__m256i low, __m256i high)
{
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), 0xD8);
}

MLT_AVX2_TARGET inline __m256i WidenedLow(__m256i v)
{
    return _mm256_cvtepi16_epi32(_mm256_castsi256_si128(v));
}

MLT_AVX2_TARGET inline __m256i WidenedHigh(__m256i v)
{
    return _mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1));
}

// MarkAt for sixteen pixels at once.
MLT_AVX2_TARGET void MarkRow(const Neighbourhood& n, int cols, int low, int high, unsigned char* marks)
{
    const __m256i tan22 = _mm256_set1_epi32(kTan22);
    int c = 0;
    for (; c + kShortsPerVector <= cols; c += kShortsPerVector) {
        const __m256i m = Load(n.row.magnitude + c);
        const __m256i dx = Load(n.row.dx + c);
        const __m256i dy = Load(n.row.dy + c);
        const __m256i x = _mm256_abs_epi16(dx);
        const __m256i y = _mm256_abs_epi16(dy);
        const __m256i xLow = WidenedLow(x), xHigh = WidenedHigh(x);
        const __m256i yLow = _mm256_slli_epi32(WidenedLow(y), kTanShift);
        const __m256i yHigh = _mm256_slli_epi32(WidenedHigh(y), kTanShift);
        const __m256i tan22Low = _mm256_mullo_epi32(xLow, tan22), tan22High = _mm256_mullo_epi32(xHigh, tan22);
        const __m256i across = Narrowed(_mm256_cmpgt_epi32(tan22Low, yLow), _mm256_cmpgt_epi32(tan22High, yHigh));
        const __m256i tan67Low = _mm256_add_epi32(tan22Low, _mm256_slli_epi32(xLow, kTanShift + 1));
        const __m256i tan67High = _mm256_add_epi32(tan22High, _mm256_slli_epi32(xHigh, kTanShift + 1));
        const __m256i along = Narrowed(_mm256_cmpgt_epi32(yLow, tan67Low), _mm256_cmpgt_epi32(yHigh, tan67High));
        const __m256i falling = _mm256_cmpgt_epi16(_mm256_setzero_si256(), _mm256_xor_si256(dx, dy));
        const __m256i diagonalAbove = _mm256_blendv_epi8(Load(n.above + c - 1), Load(n.above + c + 1), falling);
        const __m256i diagonalBelow = _mm256_blendv_epi8(Load(n.below + c + 1), Load(n.below + c - 1), falling);
        const __m256i ridgeAcross = _mm256_andnot_si256(
            _mm256_cmpgt_epi16(Load(n.row.magnitude + c + 1), m), _mm256_cmpgt_epi16(m, Load(n.row.magnitude + c - 1)));
        const __m256i ridgeAlong
            = _mm256_andnot_si256(_mm256_cmpgt_epi16(Load(n.below + c), m), _mm256_cmpgt_epi16(m, Load(n.above + c)));
        const __m256i ridgeDiagonal
            = _mm256_and_si256(_mm256_cmpgt_epi16(m, diagonalAbove), _mm256_cmpgt_epi16(m, diagonalBelow));
        const __m256i ridge
            = _mm256_blendv_epi8(_mm256_blendv_epi8(ridgeDiagonal, ridgeAlong, along), ridgeAcross, across);
        const __m256i candidate
            = _mm256_and_si256(ridge, _mm256_cmpgt_epi16(m, _mm256_set1_epi16(static_cast<short>(low))));
        const __m256i strong
            = _mm256_and_si256(candidate, _mm256_cmpgt_epi16(m, _mm256_set1_epi16(static_cast<short>(high))));
        const __m256i mark = _mm256_or_si256(
            _mm256_andnot_si256(candidate, _mm256_set1_epi16(kNo)), _mm256_and_si256(strong, _mm256_set1_epi16(kEdge)));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(mark, mark), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(marks + c), _mm256_castsi256_si128(bytes));
    }
    for (; c < cols; ++c)
        marks[c] = MarkAt(n, c, low, high);
}

// The edge map with a border of kNo around the picture, and the pixels whose neighbours still have to be
// followed: every pixel goes on it at most once.
class CEdgeMap {
public:
    CEdgeMap(int rows, int cols)
        : m_cols(cols),
          m_step(cols + 2),
          m_marksBlock(KeptBlockKind::EdgeMarks, static_cast<std::size_t>(rows + 2) * m_step),
          m_pendingBlock(KeptBlockKind::EdgeFollowing, (static_cast<std::size_t>(rows) * cols + 1) * sizeof(int)),
          m_marks(m_marksBlock.As<unsigned char>()),
          m_pending(m_pendingBlock.As<int>())
    {
        std::fill_n(m_marks, static_cast<std::size_t>(rows + 2) * m_step, kNo);
    }

    unsigned char* Row(int r) { return m_marks + static_cast<std::size_t>(r + 1) * m_step + 1; }

    // The loops below keep the list's pointer and length in locals: stores through the marks, bytes that may
    // alias anything, would otherwise send the members back to memory at every step.
    MLT_AVX2_TARGET void FollowFromEdgesOf(int r)
    {
        const unsigned char* marks = Row(r);
        const int first = static_cast<int>(marks - m_marks);
        int* pending = m_pending;
        int count = m_pendingCount;
        int c = 0;
        for (; c + kBytesPerVector <= m_cols; c += kBytesPerVector) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(marks + c));
            auto edges = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kEdge))));
            for (; edges != 0; edges &= edges - 1)
                pending[count++] = first + c + __builtin_ctz(edges);
        }
        for (; c < m_cols; ++c) {
            pending[count] = first + c;
            count += marks[c] == kEdge ? 1 : 0;
        }
        m_pendingCount = count;
    }

    // Hysteresis: every candidate linked to an edge, the eight neighbours around, becomes one.
    void LinkCandidates()
    {
        const int neighbours[] = {-m_step - 1, -m_step, -m_step + 1, -1, 1, m_step - 1, m_step, m_step + 1};
        unsigned char* marks = m_marks;
        int* pending = m_pending;
        int count = m_pendingCount;
        while (count > 0) {
            const int at = pending[--count];
            for (int offset : neighbours) {
                // Without branches: a candidate becomes an edge and is followed, anything else stays.
                const int n = at + offset;
                const bool candidate = marks[n] == kMaybe;
                marks[n] = static_cast<unsigned char>(marks[n] | (candidate ? kEdge : 0));
                pending[count] = n;
                count += candidate ? 1 : 0;
            }
        }
        m_pendingCount = count;
    }

    MLT_AVX2_TARGET void WriteEdges(int r, unsigned char* edges)
    {
        const unsigned char* marks = Row(r);
        int c = 0;
        for (; c + kBytesPerVector <= m_cols; c += kBytesPerVector) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(marks + c));
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(edges + c), _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kEdge)));
        }
        for (; c < m_cols; ++c)
            edges[c] = marks[c] == kEdge ? 255 : 0;
    }

private:
    int m_cols;
    int m_step;
    CKeptBlock m_marksBlock;
    CKeptBlock m_pendingBlock;
    unsigned char* m_marks;
    int* m_pending;
    int m_pendingCount = 0;
};

// Three rows of gradients, the one being marked with the ones above and below, and rows of zeros beyond the
// picture. Vector loads may read a vector's length past a row's end.
class CGradientRows {
public:
    explicit CGradientRows(int cols) : m_stride(cols + 2 + kShortsPerVector), m_data(10 * m_stride, 0) {}

    GradientRow Slot(int slot)
    {
        short* base = m_data.data() + 3 * slot * m_stride + 1;
        return GradientRow{base + m_stride, base + 2 * m_stride, base};
    }

    const short* Zeros() const { return m_data.data() + 9 * m_stride + 1; }

private:
    int m_stride;
    std::vector<short> m_data;
};

MLT_AVX2_TARGET void FindEdgesInVectors(const CvMat* grey, CvMat* edges, int low, int high)
{
    const int rows = grey->rows;
    const int cols = grey->cols;
    const auto greyRow
        = [&](int r) { return grey->data.ptr + static_cast<std::size_t>(std::clamp(r, 0, rows - 1)) * grey->step; };
    CGradientRows gradients(cols);
    CEdgeMap map(rows, cols);
    ComputeGradients(RowsAround{greyRow(-1), greyRow(0), greyRow(1)}, cols, gradients.Slot(0));
    for (int r = 0; r < rows; ++r) {
        const GradientRow row = gradients.Slot(r % 3);
        const GradientRow below = gradients.Slot((r + 1) % 3);
        if (r + 1 < rows)
            ComputeGradients(RowsAround{greyRow(r), greyRow(r + 1), greyRow(r + 2)}, cols, below);
        const Neighbourhood n{r > 0 ? gradients.Slot((r + 2) % 3).magnitude : gradients.Zeros(), row,
            r + 1 < rows ? below.magnitude : gradients.Zeros()};
        MarkRow(n, cols, low, high, map.Row(r));
        map.FollowFromEdgesOf(r);
    }
    map.LinkCandidates();
    for (int r = 0; r < rows; ++r)
        map.WriteEdges(r, edges->data.ptr + static_cast<std::size_t>(r) * edges->step);
}

} // namespace

void FindCannyEdges(const CvMat* grey, CvMat* edges, int low, int high)
{
    if (HasAvx2())
        FindEdgesInVectors(grey, edges, low, high);
    else
        cvCanny(grey, edges, low, high, 3);
}
