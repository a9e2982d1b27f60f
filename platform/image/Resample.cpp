#include "Resample.h"

#include "RowBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <opencv2/imgproc.hpp>

namespace {

// For each target index along one axis: which source indices it takes and with what weights.
struct AxisWeights {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> offset;
    std::vector<float> weights;
};

AxisWeights LinearWeights(int sourceLength, int targetLength)
{
    AxisWeights axis;
    const double scale = static_cast<double>(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        const double position = std::clamp((i + 0.5) * scale - 0.5, 0.0, sourceLength - 1.0);
        const int low = static_cast<int>(position);
        const float fraction = static_cast<float>(position - low);
        axis.first.push_back(low);
        axis.offset.push_back(static_cast<int>(axis.weights.size()));
        if (low + 1 < sourceLength && fraction > 0.0f) {
            axis.count.push_back(2);
            axis.weights.push_back(1.0f - fraction);
            axis.weights.push_back(fraction);
        } else {
            axis.count.push_back(1);
            axis.weights.push_back(1.0f);
        }
    }
    return axis;
}

AxisWeights AreaWeights(int sourceLength, int targetLength)
{
    AxisWeights axis;
    const double scale = static_cast<double>(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        const double start = i * scale;
        const double end = std::min((i + 1) * scale, static_cast<double>(sourceLength));
        const int first = static_cast<int>(start);
        const int last = std::min(static_cast<int>(std::ceil(end)), sourceLength) - 1;
        axis.first.push_back(first);
        axis.offset.push_back(static_cast<int>(axis.weights.size()));
        axis.count.push_back(last - first + 1);
        for (int s = first; s <= last; ++s) {
            const double covered = std::min(end, s + 1.0) - std::max(start, static_cast<double>(s));
            axis.weights.push_back(static_cast<float>(covered / (end - start)));
        }
    }
    return axis;
}

AxisWeights NearestWeights(int sourceLength, int targetLength)
{
    AxisWeights axis;
    const double scale = static_cast<double>(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        axis.first.push_back(std::min(static_cast<int>((i + 0.5) * scale), sourceLength - 1));
        axis.offset.push_back(static_cast<int>(axis.weights.size()));
        axis.count.push_back(1);
        axis.weights.push_back(1.0f);
    }
    return axis;
}

AxisWeights WeightsFor(int sourceLength, int targetLength, ResampleMethod method)
{
    if (method == ResampleMethod::Nearest)
        return NearestWeights(sourceLength, targetLength);
    if (method == ResampleMethod::AreaAverage && targetLength < sourceLength)
        return AreaWeights(sourceLength, targetLength);
    return LinearWeights(sourceLength, targetLength);
}

// A shrink reads many more pixels than it writes: both count for whether its rows are worth sharing out.
long PassPixels(ConstPixelPlane source, ConstPixelPlane target)
{
    return static_cast<long>(source.width) * source.height + static_cast<long>(target.width) * target.height;
}

// Sums of non-negative weights times bytes: adding a half and truncating rounds them.
BYTE ToByte(float value)
{
    return static_cast<BYTE>(std::min(value + 0.5f, 255.0f));
}

// Source rows resampled across to the target's width, as the vertical pass asks for them. Consecutive target
// rows share at most the two source rows where they meet, so the last two kept spare every row a second pass
// across, and the memory stays at two rows whatever the pictures' heights.
template <int Channels>
class AcrossRows {
public:
    AcrossRows(ConstPixelPlane source, const AxisWeights& columns, int targetWidth)
        : m_source(source),
          m_columns(columns),
          m_targetWidth(targetWidth)
    {
        const std::size_t values = static_cast<std::size_t>(targetWidth) * Channels;
        for (std::vector<float>& row : m_rows)
            row.resize(values);
    }

    const float* Row(int y)
    {
        if (m_index[m_newest] != y) {
            m_newest = 1 - m_newest;
            if (m_index[m_newest] != y) {
                Resample(y, m_rows[m_newest].data());
                m_index[m_newest] = y;
            }
        }
        return m_rows[m_newest].data();
    }

private:
    void Resample(int y, float* out) const
    {
        const BYTE* in = m_source.Row(y);
        for (int x = 0; x < m_targetWidth; ++x, out += Channels) {
            const float* weight = m_columns.weights.data() + m_columns.offset[x];
            const BYTE* pixel = in + static_cast<std::ptrdiff_t>(m_columns.first[x]) * Channels;
            std::array<float, Channels> sum{};
            for (int k = 0; k < m_columns.count[x]; ++k, pixel += Channels) {
                for (int c = 0; c < Channels; ++c)
                    sum[c] += weight[k] * pixel[c];
            }
            for (int c = 0; c < Channels; ++c)
                out[c] = sum[c];
        }
    }

    ConstPixelPlane m_source;
    const AxisWeights& m_columns;
    int m_targetWidth;
    std::array<std::vector<float>, 2> m_rows;
    std::array<int, 2> m_index{-1, -1};
    int m_newest = 0;
};

// Each band of target rows weighs its source rows across, then down; the bands share nothing.
template <int Channels>
void ResampleSeparable(ConstPixelPlane source, PixelPlane target, const AxisWeights& columns, const AxisWeights& rows)
{
    const std::size_t rowValues = static_cast<std::size_t>(target.width) * Channels;
    ForRowBands(PassPixels(source, target), target.height, [&](int first, int last) {
        AcrossRows<Channels> across(source, columns, target.width);
        std::vector<float> sum(rowValues);
        for (int y = first; y < last; ++y) {
            std::fill(sum.begin(), sum.end(), 0.0f);
            const float* weight = rows.weights.data() + rows.offset[y];
            for (int k = 0; k < rows.count[y]; ++k) {
                const float* in = across.Row(rows.first[y] + k);
                for (std::size_t i = 0; i < rowValues; ++i)
                    sum[i] += weight[k] * in[i];
            }
            BYTE* out = target.Row(y);
            for (std::size_t i = 0; i < rowValues; ++i)
                out[i] = ToByte(sum[i]);
        }
    });
}

// The largest block whose sums the 16-bit sums and the rounding table cover; larger whole-factor shrinks take
// the general path.
constexpr int kMostBlockPixels = 256;

// Adds a row of bytes into a row of sums, sixteen at a time where the processor offers it.
void AddRow(const BYTE* in, std::uint16_t* sums, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        auto* low = reinterpret_cast<__m128i*>(sums + i);
        auto* high = reinterpret_cast<__m128i*>(sums + i + 8);
        _mm_storeu_si128(low, _mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(bytes, zero)));
        _mm_storeu_si128(high, _mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(bytes, zero)));
    }
#endif
    for (; i < count; ++i)
        sums[i] = static_cast<std::uint16_t>(sums[i] + in[i]);
}

// pairs[i] = sums[i] + next[i], eight at a time where the processor offers it.
void AddSums(const std::uint16_t* sums, const std::uint16_t* next, std::uint16_t* pairs, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + i), _mm_add_epi16(a, b));
    }
#endif
    for (; i < count; ++i)
        pairs[i] = static_cast<std::uint16_t>(sums[i] + next[i]);
}

// The target row from the column sums of its source rows: each target pixel the rounded mean of its block.
// Blocks two pixels wide first add each pixel's sums to the next one's, in bulk, into pairs.
template <int Channels>
void MeanAcross(const std::vector<std::uint16_t>& sums, std::vector<std::uint16_t>& pairs, int targetWidth,
    int blockWidth, const BYTE* mean, BYTE* out)
{
    if (blockWidth == 2) {
        AddSums(sums.data(), sums.data() + Channels, pairs.data(), sums.size() - Channels);
        const std::uint16_t* pair = pairs.data();
        for (int x = 0; x < targetWidth; ++x, pair += 2 * Channels, out += Channels) {
            for (int c = 0; c < Channels; ++c)
                out[c] = mean[pair[c]];
        }
        return;
    }
    const std::uint16_t* block = sums.data();
    for (int x = 0; x < targetWidth; ++x, block += blockWidth * Channels, out += Channels) {
        for (int c = 0; c < Channels; ++c) {
            unsigned sum = 0;
            for (int k = 0; k < blockWidth; ++k)
                sum += block[k * Channels + c];
            out[c] = mean[sum];
        }
    }
}

// OpenCV's area shrink, for 1 and 3 channels: its fast paths share the rows out themselves.
void ShrinkWithOpenCv(ConstPixelPlane source, PixelPlane target)
{
    const int type = source.channels == 3 ? CV_8UC3 : CV_8UC1;
    const cv::Mat in(
        source.height, source.width, type, const_cast<BYTE*>(source.data), static_cast<std::size_t>(source.stride));
    cv::Mat out(target.height, target.width, type, target.data, static_cast<std::size_t>(target.stride));
    cv::resize(in, out, out.size(), 0, 0, cv::INTER_AREA);
}

// Halving: every target pixel the rounded mean of its 2 x 2 block, (a + b + c + d + 2) / 4, which is also how
// OpenCV's halving rounds, so that the two give the same bytes.
#if defined(__x86_64__)

// The source rows of a target row, and those of the row after it, which are fetched ahead: without that the
// halving waits on memory for most of its time, the processor's own fetching losing track at each page's end.
struct HalvedRow {
    const BYTE* top;
    const BYTE* bottom;
    const BYTE* nextTop;
    const BYTE* nextBottom;
    BYTE* out;
    int values; // target bytes
};

// Twelve source bytes, four pixels of three channels or twelve of one, take half a vector: after the shuffle each
// target value's two bytes of one row lie side by side, in the target's order.
template <int Channels>
constexpr std::array<char, 32> BlockPairs()
{
    std::array<char, 32> pairs{};
    for (int half = 0; half < 2; ++half) {
        for (int value = 0; value < 6; ++value) {
            const int left = 2 * value - value % Channels;
            pairs[half * 16 + 2 * value] = static_cast<char>(left);
            pairs[half * 16 + 2 * value + 1] = static_cast<char>(left + Channels);
        }
        for (int unused = 12; unused < 16; ++unused)
            pairs[half * 16 + unused] = -1;
    }
    return pairs;
}

__attribute__((target("avx2"))) inline __m256i LoadTwelveTwice(const BYTE* low, const BYTE* high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Six target values in each half, from twelve bytes of each row at top and bottom and twelve at 24 bytes on: the
// multiply-add with ones sums each pair of bytes, and multiplying by 2^13 with rounding, (sum * 2^13 + 2^14)
// >> 15, is (sum + 2) >> 2. The words past the six of each half are left over.
__attribute__((target("avx2"))) inline __m256i BlockMeans(const BYTE* top, const BYTE* bottom, __m256i pairs)
{
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i quarter = _mm256_set1_epi16(1 << 13);
    const __m256i upper = _mm256_maddubs_epi16(_mm256_shuffle_epi8(LoadTwelveTwice(top, top + 24), pairs), ones);
    const __m256i lower = _mm256_maddubs_epi16(_mm256_shuffle_epi8(LoadTwelveTwice(bottom, bottom + 24), pairs), ones);
    return _mm256_mulhrs_epi16(_mm256_add_epi16(upper, lower), quarter);
}

// Twenty-four target values a step, from the left as far as the stores stay inside the row's pixels: each stores
// 32 bytes, of which the next step or the values after the last step write the last eight again. Returns the
// count of values done.
template <int Channels>
__attribute__((target("avx2"))) int HalveRowAvx2(const HalvedRow& row)
{
    static constexpr std::array<char, 32> kPairs = BlockPairs<Channels>();
    const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kPairs.data()));
    // Each half's twelve values to its front, then the halves' together.
    const __m256i compact = _mm256_setr_epi8(
        0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1, 0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    int value = 0;
    for (; value + 32 <= row.values; value += 24) {
        const std::ptrdiff_t at = 2 * static_cast<std::ptrdiff_t>(value);
        _mm_prefetch(reinterpret_cast<const char*>(row.nextTop + at), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(row.nextBottom + at), _MM_HINT_T0);
        // The step's first and third twelve source bytes give its values 0-5 and 12-17, the second and fourth
        // give 6-11 and 18-23.
        const __m256i evenTwelves = BlockMeans(row.top + at, row.bottom + at, pairs);
        const __m256i oddTwelves = BlockMeans(row.top + at + 12, row.bottom + at + 12, pairs);
        const __m256i bytes = _mm256_shuffle_epi8(_mm256_packus_epi16(evenTwelves, oddTwelves), compact);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row.out + value), _mm256_permutevar8x32_epi32(bytes, join));
    }
    return value;
}

// The values of the row from value on, one at a time.
template <int Channels>
void HalveRowFrom(const HalvedRow& row, int value)
{
    for (; value < row.values; ++value) {
        const int left = 2 * value - value % Channels;
        const int sum = row.top[left] + row.top[left + Channels] + row.bottom[left] + row.bottom[left + Channels];
        row.out[value] = static_cast<BYTE>((sum + 2) >> 2);
    }
}

template <int Channels>
void Halve(ConstPixelPlane source, PixelPlane target)
{
    ForRowBands(PassPixels(source, target), target.height, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const int next = std::min(y + 1, last - 1);
            const HalvedRow row{source.Row(2 * y), source.Row(2 * y + 1), source.Row(2 * next),
                source.Row(2 * next + 1), target.Row(y), target.width * Channels};
            HalveRowFrom<Channels>(row, HalveRowAvx2<Channels>(row));
        }
    });
}

#endif

// Halves a picture of 1 or 3 channels where the processor has AVX2; false leaves it to others.
bool HalveWithVectors(ConstPixelPlane source, PixelPlane target)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    if (!avx2)
        return false;
    if (source.channels == 3)
        Halve<3>(source, target);
    else
        Halve<1>(source, target);
    return true;
#else
    static_cast<void>(source);
    static_cast<void>(target);
    return false;
#endif
}

// Shrinking by whole factors on both axes: every target pixel is the rounded mean of its own block of source
// pixels, so the sums stay in integers and the rows can be shared out. The result is the general path's.
bool ResampleWholeBlocks(ConstPixelPlane source, PixelPlane target)
{
    if (source.width % target.width != 0 || source.height % target.height != 0
        || (source.channels != 1 && source.channels != 3))
        return false;
    const int blockWidth = source.width / target.width;
    const int blockHeight = source.height / target.height;
    const int blockPixels = blockWidth * blockHeight;
    if (blockPixels == 1 || blockPixels > kMostBlockPixels)
        return false;
    if (blockWidth == 2 && blockHeight == 2) {
        // Without AVX2, OpenCV's halving, which rounds as ours does and shares the rows out itself.
        if (!HalveWithVectors(source, target))
            ShrinkWithOpenCv(source, target);
        return true;
    }
    std::vector<BYTE> mean(static_cast<std::size_t>(blockPixels) * 255 + 1);
    for (std::size_t sum = 0; sum < mean.size(); ++sum)
        mean[sum] = static_cast<BYTE>((sum + static_cast<std::size_t>(blockPixels) / 2) / blockPixels);
    const std::size_t sourceValues = static_cast<std::size_t>(source.width) * source.channels;
    ForRowBands(PassPixels(source, target), target.height, [&](int first, int last) {
        std::vector<std::uint16_t> columnSums(sourceValues);
        std::vector<std::uint16_t> pairSums(sourceValues);
        for (int y = first; y < last; ++y) {
            std::fill(columnSums.begin(), columnSums.end(), std::uint16_t{0});
            for (int k = 0; k < blockHeight; ++k)
                AddRow(source.Row(y * blockHeight + k), columnSums.data(), sourceValues);
            if (source.channels == 3)
                MeanAcross<3>(columnSums, pairSums, target.width, blockWidth, mean.data(), target.Row(y));
            else
                MeanAcross<1>(columnSums, pairSums, target.width, blockWidth, mean.data(), target.Row(y));
        }
    });
    return true;
}

// Shrinking by ratios that are not whole, in fixed point: each source row is weighed across once into a row of
// 16-bit sums kept with eight bits of fraction, and each target row weighs the few such rows that cover it.
// Across, the weights of a target column sum to 2^14 over bytes, so the sums fit 32 bits before they are narrowed;
// down, they sum to 2^15 and the products keep their upper 16 bits, which leaves seven bits of fraction.
constexpr int kAcrossWeightBits = 14;
constexpr int kAcrossNarrowBits = 6;
constexpr int kDownWeightBits = 15;
constexpr int kDownFractionBits = 7;
// Beyond this many source pixels per target pixel on an axis the quantised weights and the dropped low bits of
// the products could add up to a step; such shrinks stay with OpenCV.
constexpr int kMostFixedTaps = 8;

// The same number of weights for every target index, so that the passes run without per-index counts: indices
// that cover fewer source pixels start early enough to stay inside the source and weigh the extra ones zero.
struct FixedAxisWeights {
    int taps = 0;
    std::vector<int> first;
    std::vector<std::uint16_t> weights;
};

FixedAxisWeights FixedAreaWeights(int sourceLength, int targetLength, int weightBits)
{
    const AxisWeights area = AreaWeights(sourceLength, targetLength);
    FixedAxisWeights axis;
    axis.taps = *std::max_element(area.count.begin(), area.count.end());
    axis.weights.assign(static_cast<std::size_t>(targetLength) * axis.taps, 0);
    const int whole = 1 << weightBits;
    for (int i = 0; i < targetLength; ++i) {
        const int first = std::min(area.first[i], sourceLength - axis.taps);
        axis.first.push_back(first);
        std::uint16_t* weight = axis.weights.data() + static_cast<std::size_t>(i) * axis.taps + (area.first[i] - first);
        const float* exact = area.weights.data() + area.offset[i];
        // Rounded one by one, the weights may miss the whole by a few units; the largest takes up the difference,
        // so that a plain area stays exactly its own colour.
        int sum = 0;
        int largest = 0;
        for (int k = 0; k < area.count[i]; ++k) {
            weight[k] = static_cast<std::uint16_t>(std::lround(exact[k] * whole));
            sum += weight[k];
            if (weight[k] > weight[largest])
                largest = k;
        }
        weight[largest] = static_cast<std::uint16_t>(weight[largest] + whole - sum);
    }
    return axis;
}

#if defined(__SSE2__)
// Colour pixels across, for as many target pixels from the left as it can take without reading past the row:
// each source pixel's bytes are interleaved with its right neighbour's as 16-bit pairs, so that one multiply-add
// weighs two pixels in all three channels. Each target pixel stores a fourth value past its own, which the next
// one overwrites and the row's spare value at the end takes. Returns the count of target pixels done.
template <int Taps>
int ShrinkColourAcrossSse2(
    const BYTE* in, int sourceWidth, const FixedAxisWeights& columns, int targetWidth, std::uint16_t* out)
{
    constexpr int kPairs = (Taps + 1) / 2;
    // The sums narrowed and moved down by half the 16-bit range, so that the signed packing keeps them whole.
    const __m128i bias = _mm_set1_epi32((1 << (kAcrossNarrowBits - 1)) - (0x8000 << kAcrossNarrowBits));
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i zero = _mm_setzero_si128();
    // Each pair of pixels is read as eight bytes.
    const int lastStart = sourceWidth * 3 - 8 - 6 * (kPairs - 1);
    const std::uint16_t* weight = columns.weights.data();
    int x = 0;
    for (; x < targetWidth && columns.first[x] * 3 <= lastStart; ++x, weight += Taps, out += 3) {
        const BYTE* pixel = in + static_cast<std::ptrdiff_t>(columns.first[x]) * 3;
        __m128i sum = bias;
        for (int pair = 0; pair < kPairs; ++pair, pixel += 6) {
            const __m128i words = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel)), zero);
            const __m128i interleaved = _mm_unpacklo_epi16(words, _mm_srli_si128(words, 6));
            const std::uint32_t right = 2 * pair + 1 < Taps ? weight[2 * pair + 1] : 0U;
            const __m128i weights = _mm_set1_epi32(static_cast<int>(weight[2 * pair] | (right << 16)));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(interleaved, weights));
        }
        const __m128i narrowed = _mm_srai_epi32(sum, kAcrossNarrowBits);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_xor_si128(_mm_packs_epi32(narrowed, narrowed), flip));
    }
    return x;
}
#endif

// The count of weights is a constant of each instance, so that the compiler unrolls the inner loop.
template <int Channels, int Taps>
void ShrinkAcross(const BYTE* in, int sourceWidth, const FixedAxisWeights& columns, int targetWidth, std::uint16_t* out)
{
    constexpr std::uint32_t kHalf = 1U << (kAcrossNarrowBits - 1);
    int x = 0;
#if defined(__SSE2__)
    if constexpr (Channels == 3)
        x = ShrinkColourAcrossSse2<Taps>(in, sourceWidth, columns, targetWidth, out);
#else
    static_cast<void>(sourceWidth);
#endif
    const std::uint16_t* weight = columns.weights.data() + static_cast<std::size_t>(x) * Taps;
    for (out += static_cast<std::ptrdiff_t>(x) * Channels; x < targetWidth; ++x, weight += Taps, out += Channels) {
        const BYTE* pixel = in + static_cast<std::ptrdiff_t>(columns.first[x]) * Channels;
        std::array<std::uint32_t, Channels> sum{};
        for (int k = 0; k < Taps; ++k, pixel += Channels) {
            for (int c = 0; c < Channels; ++c)
                sum[c] += static_cast<std::uint32_t>(weight[k]) * pixel[c];
        }
        for (int c = 0; c < Channels; ++c)
            out[c] = static_cast<std::uint16_t>((sum[c] + kHalf) >> kAcrossNarrowBits);
    }
}

using ShrinkAcrossPass = void (*)(const BYTE*, int, const FixedAxisWeights&, int, std::uint16_t*);

template <int Channels, int... Taps>
ShrinkAcrossPass ShrinkAcrossFor(int taps, std::integer_sequence<int, Taps...>)
{
    constexpr std::array<ShrinkAcrossPass, sizeof...(Taps)> kPasses{&ShrinkAcross<Channels, Taps + 1>...};
    return kPasses[static_cast<std::size_t>(taps - 1)];
}

// One target row from the rows of sums that cover it. Each product drops its lower 16 bits, half a unit on
// average, so the rounding adds that back for every row besides its half step.
void ShrinkDown(const std::uint16_t* const* rows, const std::uint16_t* weights, int taps, std::size_t count, BYTE* out)
{
    const auto rounding = static_cast<std::uint16_t>((1U << (kDownFractionBits - 1)) + taps / 2);
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i round = _mm_set1_epi16(static_cast<short>(rounding));
    for (; i + 16 <= count; i += 16) {
        __m128i low = round;
        __m128i high = round;
        for (int k = 0; k < taps; ++k) {
            const __m128i weight = _mm_set1_epi16(static_cast<short>(weights[k]));
            const auto* row = reinterpret_cast<const __m128i*>(rows[k] + i);
            low = _mm_add_epi16(low, _mm_mulhi_epu16(_mm_loadu_si128(row), weight));
            high = _mm_add_epi16(high, _mm_mulhi_epu16(_mm_loadu_si128(row + 1), weight));
        }
        const __m128i bytes
            = _mm_packus_epi16(_mm_srli_epi16(low, kDownFractionBits), _mm_srli_epi16(high, kDownFractionBits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    }
#endif
    for (; i < count; ++i) {
        std::uint32_t sum = rounding;
        for (int k = 0; k < taps; ++k)
            sum += (static_cast<std::uint32_t>(rows[k][i]) * weights[k]) >> 16;
        out[i] = static_cast<BYTE>(std::min<std::uint32_t>(sum >> kDownFractionBits, 255));
    }
}

// Source rows weighed across, kept in a ring as long as the target rows still ask for them: the rows one target
// row takes are consecutive and no more than the ring holds, so they never push each other out.
template <int Channels>
class CShrunkRows {
public:
    CShrunkRows(ConstPixelPlane source, const FixedAxisWeights& columns, int targetWidth, int ringSize)
        : m_source(source),
          m_columns(columns),
          m_targetWidth(targetWidth),
          m_rows(static_cast<std::size_t>(ringSize),
              std::vector<std::uint16_t>(static_cast<std::size_t>(targetWidth) * Channels + 1)),
          m_index(static_cast<std::size_t>(ringSize), -1),
          m_across(ShrinkAcrossFor<Channels>(columns.taps, std::make_integer_sequence<int, kMostFixedTaps>{}))
    {}

    const std::uint16_t* Row(int y)
    {
        const auto slot = static_cast<std::size_t>(y) % m_rows.size();
        if (m_index[slot] != y) {
            m_across(m_source.Row(y), m_source.width, m_columns, m_targetWidth, m_rows[slot].data());
            m_index[slot] = y;
        }
        return m_rows[slot].data();
    }

private:
    ConstPixelPlane m_source;
    const FixedAxisWeights& m_columns;
    int m_targetWidth;
    std::vector<std::vector<std::uint16_t>> m_rows;
    std::vector<int> m_index;
    ShrinkAcrossPass m_across;
};

template <int Channels>
void ShrinkFixed(
    ConstPixelPlane source, PixelPlane target, const FixedAxisWeights& columns, const FixedAxisWeights& rows)
{
    const std::size_t rowValues = static_cast<std::size_t>(target.width) * Channels;
    ForRowBands(PassPixels(source, target), target.height, [&](int first, int last) {
        CShrunkRows<Channels> shrunk(source, columns, target.width, rows.taps);
        std::vector<const std::uint16_t*> covering(static_cast<std::size_t>(rows.taps));
        for (int y = first; y < last; ++y) {
            for (int k = 0; k < rows.taps; ++k)
                covering[k] = shrunk.Row(rows.first[y] + k);
            ShrinkDown(covering.data(), rows.weights.data() + static_cast<std::size_t>(y) * rows.taps, rows.taps,
                rowValues, target.Row(y));
        }
    });
}

// A shrink on both axes of 1 or 3 channels whose ratios the fixed-point weights cover; false leaves it to others.
bool ShrinkAreaFixed(ConstPixelPlane source, PixelPlane target)
{
    const FixedAxisWeights columns = FixedAreaWeights(source.width, target.width, kAcrossWeightBits);
    const FixedAxisWeights rows = FixedAreaWeights(source.height, target.height, kDownWeightBits);
    if (columns.taps > kMostFixedTaps || rows.taps > kMostFixedTaps)
        return false;
    if (source.channels == 3)
        ShrinkFixed<3>(source, target, columns, rows);
    else
        ShrinkFixed<1>(source, target, columns, rows);
    return true;
}

} // namespace

void Resample(ConstPixelPlane source, PixelPlane target, ResampleMethod method)
{
    if (source.IsEmpty() || target.IsEmpty() || source.channels != target.channels)
        return;
    if (method == ResampleMethod::AreaAverage && ResampleWholeBlocks(source, target))
        return;
    // Other shrinks on both axes weigh the pixels an output pixel covers in part in fixed point, or through OpenCV
    // for steep ratios, rounding within one step of the general path below and several times faster.
    if (method == ResampleMethod::AreaAverage && target.width < source.width && target.height < source.height
        && source.channels != 4) {
        if (!ShrinkAreaFixed(source, target))
            ShrinkWithOpenCv(source, target);
        return;
    }
    const AxisWeights columns = WeightsFor(source.width, target.width, method);
    const AxisWeights rows = WeightsFor(source.height, target.height, method);
    switch (source.channels) {
    case 1:
        ResampleSeparable<1>(source, target, columns, rows);
        break;
    case 3:
        ResampleSeparable<3>(source, target, columns, rows);
        break;
    case 4:
        ResampleSeparable<4>(source, target, columns, rows);
        break;
    default:
        break;
    }
}
