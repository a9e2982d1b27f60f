#pragma once
// CJpegBandOutput: the reconstructed samples of one MCU row ("band") per component, and their way into the
// destination: upsampling to the output grid and colour conversion, row by row. Bands are written one ahead
// of the output, so that the triangle filter sees the rows above and below each band.

#include "JpegFrame.h"
#include "JpegKernels.h"
#include "JpegTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class Sample>
class CJpegBandOutput {
public:
    // Lays out the bands for the frame, the destination's scale and colour; lossless frames have one sample
    // per block, are upsampled by repetition and scaled by taking every 2nd, 4th or 8th sample. Returns
    // kJpegOutOfMemory when the rows cannot be had.
    int Prepare(const JpegFrame& frame, const JpegDestination& destination, const JpegKernels& kernels, bool lossless);

    int BandCount() const { return m_bandCount; }
    // Output samples per block side of a component (1 in lossless mode).
    int BlockSize(int component) const { return m_planes[component].blockSize; }
    ptrdiff_t Stride(int component) const { return m_planes[component].stride; }
    // Row `row` of the band's storage for a component.
    Sample* Row(int component, int band, int row)
    {
        Plane& plane = m_planes[component];
        return plane.storage.data() + ((band & 1) * plane.bandRows + row) * plane.stride;
    }

    // Fills bands 0 .. count - 1 in order through fill(band), which returns kJpegOk or an error, and writes
    // each band's rows to the destination once the band below it is filled (the picture's last band at once).
    // When fill fails, the band above the failed one is written as far as its rows do not need the failed one,
    // and fill's error is returned.
    template <class Fill>
    int WriteBands(int count, Fill&& fill)
    {
        for (int band = 0; band < count; ++band) {
            const int result = fill(band);
            if (band > 0) {
                EmitBand(band - 1, result == kJpegOk);
            }
            if (result != kJpegOk) {
                return result;
            }
        }
        if (count > 0) {
            EmitBand(count - 1, count == m_bandCount);
        }
        return kJpegOk;
    }

private:
    enum class Conversion { Copy, YccToRgb, YcckToCmyk, Packed422 };

    struct Plane {
        int blockSize = 8;
        int hRatio = 1; // 1 or 2
        int vRatio = 1;
        int width = 0; // samples inside the picture at the output scale
        int height = 0;
        int bandRows = 0;
        bool fancy = true; // triangle filter; plain repetition in lossless mode and for 1-sample blocks
        ptrdiff_t stride = 0;
        std::vector<Sample> storage; // two bands and the last row of the band output before them
        std::vector<Sample> upsampled; // one output row

        // Whether an output row mixes its sample row with the one above or below (the triangle filter).
        bool BlendsRows() const { return vRatio == 2 && fancy && !(hRatio == 2 && width <= 2); }
    };

    // Writes a band's rows; without the band below filled, only those that do not need it.
    void EmitBand(int band, bool belowFilled);

    const Sample* ContextRow(int component, int row, int band) const;
    const Sample* OutputRow(int component, int band, int localRow);
    void ConvertRow(const std::array<const Sample*, 4>& rows, int y);
    template <class Out>
    void ConvertGeneric(const std::array<const Sample*, 4>& rows, Out* out);

    const JpegKernels* m_kernels = nullptr;
    JpegDestination m_destination;
    std::array<Plane, 4> m_planes;
    int m_componentCount = 0;
    int m_bandCount = 0;
    int m_outputBandRows = 0;
    int m_outputWidth = 0; // the picture at the output scale, clipped to the destination
    int m_outputHeight = 0;
    int m_gridHeight = 0; // rows of the bands' output grid that lie inside the picture
    int m_step = 1; // output every step-th row and column of that grid
    int m_maxSample = 255;
    int m_storeShift = 0; // from source precision to an 8-bit destination
    Conversion m_conversion = Conversion::Copy;
    bool m_bgr = false;
    std::array<int, 4> m_channelSource{}; // for Copy: the component of each destination channel
};

extern template class CJpegBandOutput<uint8_t>;
extern template class CJpegBandOutput<uint16_t>;
