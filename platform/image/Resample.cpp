#include "Resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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

BYTE ToByte(float value)
{
    return static_cast<BYTE>(std::clamp(std::lround(value), 0L, 255L));
}

// Source rows resampled across to the target's width, as the vertical pass asks for them. Consecutive target
// rows share at most the two source rows where they meet, so the last two kept spare every row a second pass
// across, and the memory stays at two rows whatever the pictures' heights.
class AcrossRows {
public:
    AcrossRows(ConstPixelPlane source, const AxisWeights& columns, int targetWidth)
        : m_source(source),
          m_columns(columns),
          m_targetWidth(targetWidth)
    {
        const std::size_t values = static_cast<std::size_t>(targetWidth) * source.channels;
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
        const int channels = m_source.channels;
        const BYTE* in = m_source.Row(y);
        for (int x = 0; x < m_targetWidth; ++x) {
            const float* weight = m_columns.weights.data() + m_columns.offset[x];
            const BYTE* pixel = in + static_cast<std::ptrdiff_t>(m_columns.first[x]) * channels;
            for (int c = 0; c < channels; ++c) {
                float sum = 0.0f;
                for (int k = 0; k < m_columns.count[x]; ++k)
                    sum += weight[k] * pixel[k * channels + c];
                out[x * channels + c] = sum;
            }
        }
    }

    ConstPixelPlane m_source;
    const AxisWeights& m_columns;
    int m_targetWidth;
    std::array<std::vector<float>, 2> m_rows;
    std::array<int, 2> m_index{-1, -1};
    int m_newest = 0;
};

} // namespace

void Resample(ConstPixelPlane source, PixelPlane target, ResampleMethod method)
{
    if (source.IsEmpty() || target.IsEmpty() || source.channels != target.channels)
        return;
    const AxisWeights columns = WeightsFor(source.width, target.width, method);
    const AxisWeights rows = WeightsFor(source.height, target.height, method);
    AcrossRows across(source, columns, target.width);
    const std::size_t rowValues = static_cast<std::size_t>(target.width) * source.channels;
    std::vector<float> sum(rowValues);
    for (int y = 0; y < target.height; ++y) {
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
}
