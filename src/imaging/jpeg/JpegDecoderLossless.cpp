// CJpegDecoder: lossless (predictive) scans.
#include "JpegDecoder.h"

#include "JpegBandOutput.h"
#include "JpegBitReader.h"

#include <algorithm>

// Decodes lossless scans, in which each sample is coded as its difference from a prediction made
// out of neighbours already decoded. Samples collect in m_losslessPlanes, one plane per component,
// which StartDecoding must have allocated, and OutputLossless turns them into bands once the scans
// are read. Restart intervals begin prediction afresh, so the code tracks for each component where
// the current interval started. Progress is noted row by row, which lets a picture whose data ends
// early still yield its completed bands.
int CJpegDecoder::DecodeLosslessScan()
{
    const JpegScan& scan = m_scan;
    const int predictor = scan.spectralStart;
    const int pointTransform = scan.approxLow;
    const int precision = m_frame.precision;
    // At least one bit must remain after the point transform, or the shift that forms the initial
    // value would be negative.
    if (predictor < 1 || predictor > 7 || pointTransform >= precision) {
        return kJpegBadScanHeader;
    }
    for (int i = 0; i < scan.componentCount; ++i) {
        const JpegComponent& component = m_frame.components[scan.componentIndex[i]];
        if (!m_dcTables[component.dcTable].IsDefined()) {
            return kJpegBadHuffmanTable;
        }
    }

    CJpegBitReader bits(m_reader);
    ResetScanState(bits);
    // Half the range left after the point transform: precision 12 with a transform of 2 gives 512,
    // and a mask of 1023.
    const int initial = 1 << (precision - pointTransform - 1);
    const uint32_t mask = (1u << (precision - pointTransform)) - 1;
    // The row at which the current restart interval began, per component: that row is predicted as the first
    // row of a scan is, and the interval's first sample from the initial value.
    std::array<int, 4> firstRow{};
    std::array<bool, 4> intervalStart{true, true, true, true};

    auto decodeSample = [&](int index, int x, int y) {
        const JpegComponent& component = m_frame.components[index];
        uint16_t* plane = m_losslessPlanes[index].data();
        // A block is a single sample in lossless frames, so blocksAcross is the plane's row
        // length.
        const size_t width = static_cast<size_t>(component.blocksAcross);
        JpegBits state = bits.Load();
        bits.Ensure(state);
        const int size = m_dcTables[component.dcTable].DecodeSymbol(state);
        int difference = 0;
        // Size 16 stands for a difference of 32768 and has no extra bits behind it, so nothing
        // more may be read.
        if (size == 16) {
            difference = 32768;
        } else if (size != 0) {
            difference = JpegExtend(state.Take(size), size);
        }
        bits.Store(state);
        const auto at = [&](int column, int row) { return static_cast<int>(plane[row * width + column]); };
        int prediction;
        // The order of these cases keeps neighbour reads inside the plane and the interval: the
        // left neighbour is used alone on the interval's first row, the upper one alone in the
        // first column. The flag also covers an interval that starts in mid-row.
        if (intervalStart[index] || (y == firstRow[index] && x == 0)) {
            prediction = initial;
            intervalStart[index] = false;
        } else if (y == firstRow[index]) {
            prediction = at(x - 1, y);
        } else if (x == 0) {
            prediction = at(x, y - 1);
        } else {
            const int a = at(x - 1, y);
            const int b = at(x, y - 1);
            const int c = at(x - 1, y - 1);
            // With a = 100, b = 104 and c = 101, predictor 4 gives 103, 5 gives 101, 6 gives 103
            // and 7 gives 102.
            switch (predictor) {
            case 1:
                prediction = a;
                break;
            case 2:
                prediction = b;
                break;
            case 3:
                prediction = c;
                break;
            case 4:
                prediction = a + b - c;
                break;
            case 5:
                prediction = a + ((b - c) >> 1);
                break;
            case 6:
                prediction = b + ((a - c) >> 1);
                break;
            default:
                prediction = (a + b) >> 1;
                break;
            }
        }
        // Sums wrap at the reduced precision: with a mask of 255, 250 + 10 is stored as 4. The
        // unsigned cast gives negative sums the same wrap.
        plane[y * width + x] = static_cast<uint16_t>(static_cast<uint32_t>(prediction + difference) & mask);
    };
    // Must test the counter before ProcessRestart, which refills it and so hides that a new
    // interval begins.
    auto restart = [&](int row) {
        if (m_frame.restartInterval != 0 && m_restartsLeft == 0) {
            for (int i = 0; i < scan.componentCount; ++i) {
                const int index = scan.componentIndex[i];
                firstRow[index] = row * m_frame.components[index].v;
                intervalStart[index] = true;
            }
        }
        ProcessRestart(bits);
    };

    // Rows count as complete only once this scan has decoded them.
    NoteScanProgress(0);
    for (int i = 0; i < scan.componentCount; ++i) {
        // Kept with the component because a later scan replaces m_scan before OutputLossless needs
        // the shift.
        m_frame.components[scan.componentIndex[i]].pointTransform = pointTransform;
    }
    if (scan.componentCount == 1) {
        const int index = scan.componentIndex[0];
        const JpegComponent& component = m_frame.components[index];
        // A scan of one component codes only the samples the picture needs, not the padding up to
        // whole MCUs.
        for (int y = 0; y < component.usedBlocksDown; ++y) {
            for (int x = 0; x < component.usedBlocksAcross; ++x) {
                if (m_frame.restartInterval != 0 && m_restartsLeft == 0) {
                    // Here y already counts sample rows, so it is not multiplied by the vertical
                    // factor as in the interleaved case.
                    firstRow[index] = y;
                    intervalStart[index] = true;
                }
                ProcessRestart(bits);
                decodeSample(index, x, y);
            }
            // Tested before progress is noted, so a row that ran past the data is not reported as
            // complete.
            if (bits.PassedEnd()) {
                return kJpegEndOfData;
            }
            NoteScanProgress(y + 1);
        }
    } else {
        for (int my = 0; my < m_frame.mcusDown; ++my) {
            for (int mx = 0; mx < m_frame.mcusAcross; ++mx) {
                restart(my);
                for (int i = 0; i < scan.componentCount; ++i) {
                    const int index = scan.componentIndex[i];
                    const JpegComponent& component = m_frame.components[index];
                    for (int by = 0; by < component.v; ++by) {
                        for (int bx = 0; bx < component.h; ++bx) {
                            decodeSample(index, mx * component.h + bx, my * component.v + by);
                        }
                    }
                }
            }
            if (bits.PassedEnd()) {
                return kJpegEndOfData;
            }
            NoteScanProgress(my + 1);
        }
    }
    NoteScanProgress(kWholeScan);
    return kJpegOk;
}

// Copies whole plane rows, padding included, into the band. With v = 2, band 3 takes rows 6 and 7;
// a shift of 2 turns a stored 5 into 20.
template <class Sample>
int CJpegDecoder::OutputLossless(CJpegBandOutput<Sample>& output, int bands)
{
    return output.WriteBands(bands, [&](int band) {
        for (int c = 0; c < m_frame.componentCount; ++c) {
            const JpegComponent& component = m_frame.components[c];
            for (int row = 0; row < component.v; ++row) {
                const uint16_t* source = m_losslessPlanes[c].data()
                    + static_cast<size_t>(band * component.v + row) * component.blocksAcross;
                // Undoes the point transform.
                std::transform(source, source + component.blocksAcross, output.Row(c, band, row),
                    [shift = component.pointTransform](
                        uint16_t sample) { return static_cast<Sample>(sample << shift); });
            }
        }
        return kJpegOk;
    });
}

// OutputBuffered calls this template from another source file, so the one instantiation it uses
// has to be made here.
template int CJpegDecoder::OutputLossless(CJpegBandOutput<uint16_t>&, int);
