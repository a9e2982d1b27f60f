#include "Resample.h"

#include "RowBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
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
    ForRowBands(target.width, target.height, [&](int first, int last) {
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
        // OpenCV's halving rounds each block's mean as we do, (sum + 2) / 4, and shares the rows out itself.
        ShrinkWithOpenCv(source, target);
        return true;
    }
    std::vector<BYTE> mean(static_cast<std::size_t>(blockPixels) * 255 + 1);
    for (std::size_t sum = 0; sum < mean.size(); ++sum)
        mean[sum] = static_cast<BYTE>((sum + static_cast<std::size_t>(blockPixels) / 2) / blockPixels);
    const std::size_t sourceValues = static_cast<std::size_t>(source.width) * source.channels;
    ForRowBands(target.width, target.height, [&](int first, int last) {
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

} // namespace

void Resample(ConstPixelPlane source, PixelPlane target, ResampleMethod method)
{
    if (source.IsEmpty() || target.IsEmpty() || source.channels != target.channels)
        return;
    if (method == ResampleMethod::AreaAverage && ResampleWholeBlocks(source, target))
        return;
    // Other shrinks on both axes weigh the pixels an output pixel covers in part as we would, rounding within one
    // step, several times faster than the general path below.
    if (method == ResampleMethod::AreaAverage && target.width < source.width && target.height < source.height
        && source.channels != 4) {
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
