/*
 * Turns bands of decoded component samples into finished picture lines. Prepare sizes a buffer per
 * component and picks the colour conversion. EmitBand then walks a band's output rows, has
 * OutputRow bring each component to output resolution, and passes the rows to ConvertRow, which
 * writes one line in the caller's pixel format. Each buffer has two band slots used in turn plus
 * one saved row, so vertical blending can look one row past either end of a band. Bands must
 * therefore be emitted from the top down, after Prepare has succeeded.
 */
#include "JpegBandOutput.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Doubles a row horizontally. The fancy form weights the nearer sample 3 to 1: neighbours 10 and
// 20 give (30 + 20 + 2) >> 2 = 13 and (60 + 10 + 1) >> 2 = 17 between them. At the ends the sample
// stands in for its missing neighbour, so the outermost outputs equal the input.
template <class Sample>
void UpsampleH2V1(const Sample* in, int width, bool fancy, Sample* out)
{
    if (!fancy || width <= 2) {
        for (int i = 0; i < width; ++i) {
            out[2 * i] = out[2 * i + 1] = in[i];
        }
        return;
    }
    for (int i = 0; i < width; ++i) {
        const int centre = in[i] * 3;
        out[2 * i] = static_cast<Sample>((centre + in[std::max(i - 1, 0)] + 1) >> 2);
        out[2 * i + 1] = static_cast<Sample>((centre + in[std::min(i + 1, width - 1)] + 2) >> 2);
    }
}

// Blends 3 to 1 vertically, then 3 to 1 horizontally. The column sums stay unrounded until the
// final shift by 4, so precision is lost only once: flat rows of 100 (near) and 20 (far) give (960
// + 320 + 8) >> 4 = 80.
template <class Sample>
void UpsampleH2V2(const Sample* nearRow, const Sample* farRow, int width, Sample* out)
{
    auto columnSum = [&](int i) { return nearRow[i] * 3 + farRow[i]; };
    for (int i = 0; i < width; ++i) {
        const int centre = columnSum(i) * 3;
        out[2 * i] = static_cast<Sample>((centre + columnSum(std::max(i - 1, 0)) + 8) >> 4);
        out[2 * i + 1] = static_cast<Sample>((centre + columnSum(std::min(i + 1, width - 1)) + 7) >> 4);
    }
}

template <class Sample>
void UpsampleH1V2(const Sample* nearRow, const Sample* farRow, int width, bool upper, Sample* out)
{
    // The bias differs between the two output rows so that ties do not all round the same way:
    // near 10 and far 12 make 42, giving 10 in the upper row and 11 in the lower.
    const int bias = upper ? 1 : 2;
    for (int i = 0; i < width; ++i) {
        out[i] = static_cast<Sample>((nearRow[i] * 3 + farRow[i] + bias) >> 2);
    }
}

} // namespace

// Sets every size and choice the emitting methods read. On kJpegOutOfMemory it returns before a
// conversion is chosen, so no band may be emitted then. The kernels are kept by pointer and must
// outlive their use here.
template <class Sample>
int CJpegBandOutput<Sample>::Prepare(
    const JpegFrame& frame, const JpegDestination& destination, const JpegKernels& kernels, bool lossless)
{
    m_kernels = &kernels;
    m_destination = destination;
    m_componentCount = frame.componentCount;
    m_bandCount = frame.mcusDown;
    const int scaledBlock = lossless ? 1 : JpegScaledBlock(destination.scale);
    const int fullBlock = lossless ? 1 : 8;
    // Lossless pictures have no transform to scale with: they are scaled by taking every step-th sample.
    m_step = lossless ? 8 / JpegScaledBlock(destination.scale) : 1;
    const bool dcOnly = destination.scale == kJpegScaleEighthDcOnly;
    m_outputBandRows = frame.maxV * scaledBlock;
    // Height in rows before the lossless step is applied. EmitBand counts in these rows and
    // divides by m_step to get the destination line.
    m_gridHeight = DivideUp(static_cast<long long>(frame.height) * scaledBlock, fullBlock);
    // Limited to the destination's width, as the height is below, so a smaller destination gets
    // the top left part and nothing is written past it.
    m_outputWidth
        = std::min(DivideUp(static_cast<long long>(frame.width) * scaledBlock, fullBlock * m_step), destination.width);
    m_outputHeight = std::min(DivideUp(m_gridHeight, m_step), destination.height);
    m_maxSample = (1 << frame.precision) - 1;
    // Wide samples going to an 8-bit destination lose their low bits: 12-bit precision gives a
    // shift of 4, and 4095 becomes 255.
    m_storeShift = sizeof(Sample) > 1 && destination.precision <= 8 ? std::max(frame.precision - 8, 0) : 0;

    try {
        for (int c = 0; c < m_componentCount; ++c) {
            const JpegComponent& component = frame.components[c];
            Plane& plane = m_planes[c];
            const int hRatio = frame.maxH / component.h;
            const int vRatio = frame.maxV / component.v;
            // Chroma of half the resolution both ways is better served by a transform of twice the output
            // size than by upsampling, as the reference decoder does when it scales.
            plane.blockSize
                = !lossless && !dcOnly && hRatio == 2 && vRatio == 2 && scaledBlock < 8 ? scaledBlock * 2 : scaledBlock;
            // What is left to upsample after the choice of block size. With maxH 2, h 1 and a
            // scaled block of 4, the plane's block is 8 and the ratio 2 * 4 / (1 * 8) = 1, so its
            // rows are used as they are.
            plane.hRatio = frame.maxH * scaledBlock / (component.h * plane.blockSize);
            plane.vRatio = frame.maxV * scaledBlock / (component.v * plane.blockSize);
            // Counts real samples only, while the stride covers whole MCUs. Upsampling stops at
            // this width, so padding at the right never bleeds into the picture's edge.
            plane.width = DivideUp(static_cast<long long>(frame.width) * component.h * plane.blockSize,
                static_cast<long long>(frame.maxH) * fullBlock);
            plane.height = DivideUp(static_cast<long long>(frame.height) * component.v * plane.blockSize,
                static_cast<long long>(frame.maxV) * fullBlock);
            plane.bandRows = component.v * plane.blockSize;
            plane.fancy = !lossless && plane.blockSize > 1;
            plane.stride = static_cast<ptrdiff_t>(frame.mcusAcross) * component.h * plane.blockSize;
            // Two bands, even-numbered ones in the first slot and odd ones in the second, then one
            // row for the end of the band before.
            plane.storage.assign((2 * plane.bandRows + 1) * plane.stride, 0);
            plane.upsampled.assign(plane.stride * plane.hRatio + 2, 0);
        }
    } catch (const std::bad_alloc&) {
        return kJpegOutOfMemory;
    }

    const int sourceColour = frame.colour;
    const int n = m_componentCount;
    const int channels = destination.channels;
    const int wanted = destination.colour;
    m_bgr = wanted == kJpegColourBgr;
    if (sourceColour == kJpegColourYCbCr && n >= 3 && channels >= 3
        && (wanted == kJpegColourRgb || wanted == kJpegColourBgr)) {
        m_conversion = Conversion::YccToRgb;
    } else if (sourceColour == kJpegColourYcck && n == 4 && channels >= 4 && wanted == kJpegColourCmyk) {
        m_conversion = Conversion::YcckToCmyk;
    } else if (sourceColour == kJpegColourYCbCr && wanted == kJpegColourYCbCr && n == 3 && channels >= 2
        && frame.sampling == kJpegSampling422 && destination.sampling == kJpegSampling422) {
        // Chroma stays at half width here: OutputRow skips its upsampling and ConvertGeneric reads
        // it at half the pixel index.
        m_conversion = Conversion::Packed422;
    } else {
        m_conversion = Conversion::Copy;
        for (int channel = 0; channel < 4; ++channel) {
            if (sourceColour == kJpegColourYCbCr && wanted == kJpegColourGrey) {
                m_channelSource[channel] = 0;
            } else if (wanted == kJpegColourBgr && n >= 3 && channel < 3) {
                m_channelSource[channel] = 2 - channel;
            } else {
                // Channels beyond the last component repeat it, so a one-component picture fills
                // all colour channels with the same value.
                m_channelSource[channel] = std::min(channel, std::max(n - 1, 0));
            }
        }
    }
    return kJpegOk;
}

// Finds a plane row while the given band is being emitted. Rows outside the picture are clamped to
// its first or last one. With 8 rows a band and band 3, row 23 comes from the saved row, row 24
// from the second slot and row 32 from the first. Above the band only the directly preceding row
// can be had.
template <class Sample>
const Sample* CJpegBandOutput<Sample>::ContextRow(int component, int row, int band) const
{
    const Plane& plane = m_planes[component];
    row = std::clamp(row, 0, plane.height - 1);
    const int rowBand = row / plane.bandRows;
    if (rowBand < band) {
        return plane.storage.data() + 2 * plane.bandRows * plane.stride;
    }
    return plane.storage.data() + ((rowBand & 1) * plane.bandRows + row % plane.bandRows) * plane.stride;
}

// The result points into the band storage or into the component's own upsampling buffer, so rows
// of different components can be held together, but the next call for the same component may
// overwrite the last.
template <class Sample>
const Sample* CJpegBandOutput<Sample>::OutputRow(int component, int band, int localRow)
{
    Plane& plane = m_planes[component];
    // With a vertical ratio of 2, local row 5 lies in the lower half of plane row 2 and blends
    // with row 3; local row 4 lies in the upper half and blends with row 1.
    const int row = band * plane.bandRows + localRow / plane.vRatio;
    const Sample* nearRow = ContextRow(component, row, band);
    if (plane.hRatio == 1 && plane.vRatio == 1) {
        return nearRow;
    }
    if (m_conversion == Conversion::Packed422 && component > 0) {
        return nearRow;
    }
    Sample* out = plane.upsampled.data();
    if (plane.vRatio == 1) {
        if constexpr (sizeof(Sample) == 1) {
            // The kernel is called only where the template would blend too; narrow or plain rows
            // go to the template, which repeats samples.
            if (plane.fancy && plane.width > 2) {
                m_kernels->upsampleH2V1(nearRow, plane.width, out);
                return out;
            }
        }
        UpsampleH2V1(nearRow, plane.width, plane.fancy, out);
        return out;
    }
    const bool upper = localRow % 2 == 0;
    if (!plane.BlendsRows()) {
        if (plane.hRatio == 2) {
            UpsampleH2V1(nearRow, plane.width, false, out);
            return out;
        }
        // The division by vRatio above already returns the same plane row for successive output
        // rows, which repeats it vertically.
        return nearRow;
    }
    const Sample* farRow = ContextRow(component, upper ? row - 1 : row + 1, band);
    if constexpr (sizeof(Sample) == 1) {
        if (plane.hRatio == 2) {
            m_kernels->upsampleH2V2(nearRow, farRow, plane.width, out);
        } else {
            m_kernels->upsampleH1V2(nearRow, farRow, plane.width, upper, out);
        }
    } else {
        if (plane.hRatio == 2) {
            UpsampleH2V2(nearRow, farRow, plane.width, out);
        } else {
            UpsampleH1V2(nearRow, farRow, plane.width, upper, out);
        }
    }
    return out;
}

template <class Sample>
void CJpegBandOutput<Sample>::EmitBand(int band, bool belowFilled)
{
    const int first = band * m_outputBandRows;
    int end = std::min({first + m_outputBandRows, m_gridHeight, m_outputHeight * m_step});
    // The band's last output row is the only one that reaches into the band below.
    const bool needsBelow = std::any_of(
        m_planes.begin(), m_planes.begin() + m_componentCount, [](const Plane& plane) { return plane.BlendsRows(); });
    if (!belowFilled && band + 1 < m_bandCount && needsBelow) {
        // The other slot does not hold the next band yet, so blending with it would mix in wrong
        // samples; the row is left out of this call. The picture's last band needs no such care,
        // as ContextRow clamps to the last real row.
        end = std::min(end, first + m_outputBandRows - 1);
    }
    std::array<const Sample*, 4> rows{};
    for (int y = first; y < end; ++y) {
        if (y % m_step != 0) {
            continue;
        }
        for (int c = 0; c < m_componentCount; ++c) {
            rows[c] = OutputRow(c, band, y - first);
        }
        ConvertRow(rows, y / m_step);
    }
    // The band after next will take this band's slot: keep its last row as the context above the next band.
    for (int c = 0; c < m_componentCount; ++c) {
        // This must follow the loop above, whose first row may still blend with the row saved from
        // the previous band.
        Plane& plane = m_planes[c];
        const Sample* last = Row(c, band, plane.bandRows - 1);
        std::copy(last, last + plane.stride, plane.storage.data() + 2 * plane.bandRows * plane.stride);
    }
}

template <class Sample>
void CJpegBandOutput<Sample>::ConvertRow(const std::array<const Sample*, 4>& rows, int y)
{
    uint8_t* line = static_cast<uint8_t*>(m_destination.pixels) + static_cast<ptrdiff_t>(y) * m_destination.lineStep;
    if (m_destination.precision > 8) {
        ConvertGeneric(rows, reinterpret_cast<uint16_t*>(line));
        return;
    }
    if constexpr (sizeof(Sample) == 1) {
        // The kernel takes no step and no channel count, so scaled lossless rows and pixels with
        // an extra channel go through ConvertGeneric.
        if (m_conversion == Conversion::YccToRgb && m_destination.channels == 3 && m_step == 1) {
            m_kernels->yccToRgb(rows[0], rows[1], rows[2], line, m_outputWidth, m_bgr);
            return;
        }
        if (m_conversion == Conversion::Copy && m_destination.channels == 1 && m_step == 1) {
            std::memcpy(line, rows[m_channelSource[0]], static_cast<size_t>(m_outputWidth));
            return;
        }
    }
    ConvertGeneric(rows, line);
}

template <class Sample>
template <class Out>
void CJpegBandOutput<Sample>::ConvertGeneric(const std::array<const Sample*, 4>& rows, Out* out)
{
    const int channels = m_destination.channels;
    const int maxSample = m_maxSample;
    const int centre = (maxSample + 1) / 2;
    const int shift = sizeof(Out) == 1 ? m_storeShift : 0;
    auto clamp = [maxSample](long long value) { return static_cast<int>(std::clamp<long long>(value, 0, maxSample)); };
    auto store = [&](int x, int channel, int value) { out[x * channels + channel] = static_cast<Out>(value >> shift); };
    const Out fill = static_cast<Out>(sizeof(Out) == 1 ? 255 : (maxSample >> shift));

    for (int x = 0; x < m_outputWidth; ++x) {
        const int source = x * m_step;
        int written = 0;
        switch (m_conversion) {
        case Conversion::YccToRgb:
        case Conversion::YcckToCmyk: {
            // Fixed point with 16 fraction bits: 91881 / 65536 is about 1.402, so luma 100 and
            // centred red 50 give 100 + 70 = 170. The 64-bit type is needed because 116130 *
            // 32768, reachable with 16-bit samples, overflows a 32-bit int.
            const long long luma = rows[0][source];
            const long long blue = rows[1][source] - centre;
            const long long red = rows[2][source] - centre;
            int r = clamp(luma + ((91881 * red + 32768) >> 16));
            int g = clamp(luma + ((-22554 * blue - 46802 * red + 32768) >> 16));
            int b = clamp(luma + ((116130 * blue + 32768) >> 16));
            if (m_conversion == Conversion::YcckToCmyk) {
                // The converted values are inverted to give the first three inks; the fourth
                // component is passed through unchanged.
                store(x, 0, maxSample - r);
                store(x, 1, maxSample - g);
                store(x, 2, maxSample - b);
                store(x, 3, rows[3][source]);
                written = 4;
                break;
            }
            if (m_bgr) {
                std::swap(r, b);
            }
            store(x, 0, r);
            store(x, 1, g);
            store(x, 2, b);
            written = 3;
            break;
        }
        case Conversion::Packed422:
            store(x, 0, rows[0][source]);
            // Without a step, even pixels carry component 1 and odd ones component 2, so pixels 4
            // and 5 share chroma position 2.
            store(x, 1, rows[source % 2 == 0 ? 1 : 2][source / 2]);
            written = 2;
            break;
        case Conversion::Copy:
            for (int channel = 0; channel < std::min(channels, 4); ++channel) {
                store(x, channel, rows[m_channelSource[channel]][source]);
            }
            written = std::min(channels, 4);
            break;
        }
        // Channels the conversion did not write, such as a fourth one beside RGB, get the highest
        // value: 255 in bytes, or the frame's maximum in 16-bit output.
        for (int channel = written; channel < channels; ++channel) {
            out[x * channels + channel] = fill;
        }
    }
}

// The member templates are defined in this source file, so other units can link only against the
// sample types instantiated here.
template class CJpegBandOutput<uint8_t>;
template class CJpegBandOutput<uint16_t>;
