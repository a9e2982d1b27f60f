// CJpegDecoder: decoding the scans of DCT-based pictures and reconstructing their samples.
#include "JpegDecoder.h"

#include "JpegBandOutput.h"
#include "JpegBitReader.h"
#include "JpegDcOnlyWalk.h"
#include "JpegKernels.h"
#include "JpegScalarIdct.h"
#include "JpegZigzag.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Decodes the scans of a picture and turns their coefficients into samples. StartDecoding checks
// the destination and decides whether the picture is buffered, and DecodeScan then picks the
// route. An unbuffered scan goes band by band from entropy decoding through the inverse transform
// to the output, while a buffered one only fills coefficient arrays that ReconstructBuffered
// transforms at the end. The bit reader, the DC predictions, the end-of-band run and the restart
// counter carry state from block to block, so blocks must be decoded strictly in scan order.
bool HasAcCoefficients(const int16_t* block)
{
    int any = 0;
    for (int i = 1; i < 64; ++i) {
        any |= block[i];
    }
    return any != 0;
}

// Zeroes a block of coefficients. Two halves, each of which the compiler clears with a few vector stores: as
// one range it takes a string instruction that costs more than the stores it replaces.
void ClearCoefficientBlock(int16_t* block)
{
    constexpr size_t kHalf = 32 * sizeof(int16_t);
    std::memset(block, 0, kHalf);
    std::memset(block + 32, 0, kHalf);
}

// The samples of blocks reduced to their DC value.
template <class Sample>
class CDcSamples {
public:
    // For 8 bits the centre is 128 and the maximum 255; for 12 bits they are 2048 and 4095.
    explicit CDcSamples(int precision) : m_centre(1 << (precision - 1)), m_max((1 << precision) - 1) {}
    Sample operator()(int dc, int quant) const
    {
        // A block with only a DC value is flat, at an eighth of the dequantised DC above the
        // centre. With dc = 10 and quant = 16, (160 + 4) >> 3 is 20, which gives the sample 148 at
        // 8 bits.
        return static_cast<Sample>(std::clamp(((dc * quant + 4) >> 3) + m_centre, 0, m_max));
    }

private:
    int m_centre;
    int m_max;
};

} // namespace

// Runs once per picture, after the first scan header is known. It validates the destination and
// the frame, then sizes each component's block grid and allocates what a buffered picture needs.
int CJpegDecoder::StartDecoding()
{
    const JpegFrame& frame = m_frame;
    const JpegDestination& destination = m_destination;
    const int sampleBytes = destination.precision > 8 ? 2 : 1;
    // The line step may be negative for bottom-up rows, so its size is compared. A row of 100
    // pixels with three channels needs 300 bytes, or 600 when the destination precision is above
    // 8.
    if (destination.pixels == nullptr || destination.width < 1 || destination.height < 1 || destination.channels < 1
        || std::llabs(destination.lineStep)
            < static_cast<long long>(destination.width) * destination.channels * sampleBytes) {
        return kJpegInternalError;
    }
    if (frame.sampling == kJpegSamplingOther || frame.width < 1 || frame.height < 1 || frame.componentCount < 1) {
        return kJpegNotSupported;
    }
    // A few bytes of header may declare 65535 × 65535: a picture larger than the image library holds is refused
    // before any memory is taken for it.
    const uint64_t gridPixels = static_cast<uint64_t>(frame.mcusAcross) * frame.mcuWidth
        * static_cast<uint64_t>(frame.mcusDown) * frame.mcuHeight;
    // The grid of whole MCUs is measured because the buffers are sized by it. For 65535 x 65535 at
    // 4:2:0 it is 65536 x 65536, which no longer fits in 32 bits.
    if (gridPixels > kMaxPicturePixels) {
        return kJpegOutOfMemory;
    }
    const bool lossless = frame.mode == kJpegModeLossless;
    // Pixels need every component at once, so a picture whose first scan lacks some must be
    // collected first, as must progressive and lossless ones.
    m_buffered = lossless || frame.mode == kJpegModeProgressive || m_scan.componentCount < frame.componentCount;
    try {
        m_losslessPlanes.clear();
        for (int c = 0; c < frame.componentCount; ++c) {
            JpegComponent& component = m_frame.components[c];
            const int unit = lossless ? 1 : 8;
            // The full grid includes the padding that interleaved scans code; the used counts are
            // what a scan of a single component codes. At 4:2:0 and a width of 100, the first
            // component has 14 blocks across but uses 13.
            component.blocksAcross = frame.mcusAcross * component.h;
            component.blocksDown = frame.mcusDown * component.v;
            component.usedBlocksAcross
                = DivideUp(DivideUp(static_cast<long long>(frame.width) * component.h, frame.maxH), unit);
            component.usedBlocksDown
                = DivideUp(DivideUp(static_cast<long long>(frame.height) * component.v, frame.maxV), unit);
            component.quantLatched = false;
            component.completeRows = 0;
            const size_t blocks = static_cast<size_t>(component.blocksAcross) * component.blocksDown;
            if (lossless) {
                m_losslessPlanes.emplace_back(blocks, 0);
            } else if (m_buffered) {
                // The zeros matter: progressive scans add to what is there, and coefficients that
                // no scan delivers must read as zero.
                component.coefficients.assign(blocks * 64, 0);
            }
        }
    } catch (const std::bad_alloc&) {
        // Turns the exception into an error code, as the callers work with result codes only.
        return kJpegOutOfMemory;
    }
    return kJpegOk;
}

// Checks that the Huffman tables this scan will use are defined, after filling in standard ones
// where that is allowed.
int CJpegDecoder::PrepareScanTables()
{
    const bool interleaved = m_scan.componentCount == m_frame.componentCount;
    const bool sequential = m_frame.mode == kJpegModeBaseline || m_frame.mode == kJpegModeExtended;
    if (interleaved && sequential) {
        // Motion-JPEG frames leave out their Huffman tables and rely on the standard ones.
        for (int number = 0; number < 2; ++number) {
            // Tables that the file has defined are kept; only undefined ones among numbers 0 and 1
            // are filled in.
            if (!m_dcTables[number].IsDefined()) {
                m_dcTables[number].DefineStandard(number, true);
            }
            if (!m_acTables[number].IsDefined()) {
                m_acTables[number].DefineStandard(number, false);
            }
        }
    }
    const bool progressive = m_frame.mode == kJpegModeProgressive;
    // In progressive mode only the first DC scan uses a DC table. Refining DC reads plain bits,
    // and a DC scan uses no AC table at all.
    const bool needDc = !progressive || (m_scan.spectralStart == 0 && m_scan.approxHigh == 0);
    const bool needAc = m_frame.mode != kJpegModeLossless && (!progressive || m_scan.spectralStart > 0);
    for (int i = 0; i < m_scan.componentCount; ++i) {
        const JpegComponent& component = m_frame.components[m_scan.componentIndex[i]];
        if ((needDc && !m_dcTables[component.dcTable].IsDefined())
            || (needAc && !m_acTables[component.acTable].IsDefined())) {
            return kJpegBadHuffmanTable;
        }
    }
    return kJpegOk;
}

// Gives each component its own copy of the table in force at its first scan. Buffered pictures are
// dequantised after the last scan, when the same table number may have been redefined.
int CJpegDecoder::LatchQuantTables()
{
    for (int i = 0; i < m_scan.componentCount; ++i) {
        JpegComponent& component = m_frame.components[m_scan.componentIndex[i]];
        if (component.quantLatched) {
            continue;
        }
        if (!m_quantDefined[component.quantTable]) {
            return kJpegBadQuantTable;
        }
        component.quant = m_quantTables[component.quantTable];
        component.quantLatched = true;
    }
    return kJpegOk;
}

// Checks the scan parameters, readies the tables and hands over to the decoder for this kind of
// picture. Lossless scans branch off first, since they give the spectral and approximation fields
// other meanings.
int CJpegDecoder::DecodeScan()
{
    if (m_frame.mode == kJpegModeLossless) {
        return DecodeLosslessScan();
    }
    const JpegScan& scan = m_scan;
    if (m_frame.mode == kJpegModeProgressive) {
        const bool dcScan = scan.spectralStart == 0;
        // A progressive scan carries either DC alone (0 to 0) or a range of AC for one component,
        // such as 1 to 5. A refinement must add exactly one bit, for example from approxHigh 2 to
        // approxLow 1.
        if (scan.spectralStart > scan.spectralEnd || scan.spectralEnd > 63 || (dcScan && scan.spectralEnd != 0)
            || (!dcScan && scan.componentCount != 1) || scan.approxLow > 13
            || (scan.approxHigh != 0 && scan.approxHigh != scan.approxLow + 1)) {
            return kJpegBadScanHeader;
        }
    }
    int result = PrepareScanTables();
    if (result == kJpegOk) {
        result = LatchQuantTables();
    }
    if (result != kJpegOk) {
        return result;
    }
    if (m_buffered) {
        return DecodeBufferedScan();
    }
    // The direct route writes finished bands, which takes every component in the same scan.
    if (scan.componentCount != m_frame.componentCount) {
        return kJpegNotSupported;
    }
    if (m_frame.precision == 8) {
        CJpegBandOutput<uint8_t> output;
        result = output.Prepare(m_frame, m_destination, *m_kernels, false);
        return result == kJpegOk ? DecodeSequentialBands(output) : result;
    }
    CJpegBandOutput<uint16_t> output;
    result = output.Prepare(m_frame, m_destination, *m_kernels, false);
    return result == kJpegOk ? DecodeSequentialBands(output) : result;
}

int CJpegDecoder::FinishDecoding()
{
    // An unbuffered picture has already been written by DecodeSequentialBands.
    if (!m_decodingStarted || !m_buffered) {
        return kJpegOk;
    }
    return OutputBuffered(m_frame.mcusDown);
}

// Writes from the collected planes or coefficients. FinishDecoding passes all bands; ReadData
// passes fewer when the data ended early.
int CJpegDecoder::OutputBuffered(int bands)
{
    // Lossless planes hold 16-bit samples whatever the precision, so this route has only the
    // 16-bit output.
    if (m_frame.mode == kJpegModeLossless) {
        CJpegBandOutput<uint16_t> output;
        const int result = output.Prepare(m_frame, m_destination, *m_kernels, true);
        return result == kJpegOk ? OutputLossless(output, bands) : result;
    }
    if (m_frame.precision == 8) {
        CJpegBandOutput<uint8_t> output;
        const int result = output.Prepare(m_frame, m_destination, *m_kernels, false);
        return result == kJpegOk ? ReconstructBuffered(output, bands) : result;
    }
    CJpegBandOutput<uint16_t> output;
    const int result = output.Prepare(m_frame, m_destination, *m_kernels, false);
    return result == kJpegOk ? ReconstructBuffered(output, bands) : result;
}

// A band needs all its components, so the slowest one decides. Seven complete block rows at v = 2
// make three bands, even if another component has four rows at v = 1.
int CJpegDecoder::CompletedBands() const
{
    int bands = m_frame.mcusDown;
    for (int c = 0; c < m_frame.componentCount; ++c) {
        const JpegComponent& component = m_frame.components[c];
        bands = std::min(bands, component.completeRows / component.v);
    }
    return bands;
}

void CJpegDecoder::NoteScanProgress(int rows)
{
    for (int i = 0; i < m_scan.componentCount; ++i) {
        JpegComponent& component = m_frame.components[m_scan.componentIndex[i]];
        if (rows == kWholeScan) {
            // Counts the padding rows too, which a scan of one component does not visit. With 13
            // used rows out of 14 at v = 2, the last band would otherwise be lost, as 13 / 2 is 6.
            component.completeRows = component.blocksDown;
        } else {
            // A single-component scan counts its own block rows; an interleaved one counts MCU
            // rows, each worth v block rows.
            component.completeRows = m_scan.componentCount == 1 ? rows : rows * component.v;
        }
    }
}

// Brings the decoder to the state that the start of a scan and of each restart interval require:
// no leftover bits, predictions at zero, no pending end-of-band run and a full counter.
void CJpegDecoder::ResetScanState(CJpegBitReader& bits)
{
    bits.Reset();
    for (JpegComponent& component : m_frame.components) {
        component.dcPrediction = 0;
    }
    m_eobRun = 0;
    m_restartsLeft = m_frame.restartInterval;
}

// Must be called once before each MCU, or before each block of a single-component scan. With an
// interval of 4, four calls count down to zero and the fifth resets the state and passes the
// marker. A caller holding its own JpegBits copy has to store it before the call and load it again
// afterwards.
void CJpegDecoder::ProcessRestart(CJpegBitReader& bits)
{
    if (m_frame.restartInterval == 0) {
        return;
    }
    if (m_restartsLeft == 0) {
        ResetScanState(bits);
        SkipRestartMarker();
        m_expectedRestart = (m_expectedRestart + 1) & 7;
    }
    --m_restartsLeft;
}

void CJpegDecoder::SkipRestartMarker()
{
    // Passes over the entropy bytes left before the next marker; the marker is taken when it is a restart
    // marker (whatever its number) and otherwise left for the marker loop, the rest of the scan then reading
    // as zeros.
    for (;;) {
        // A marker takes two bytes, so with fewer left there is none to find.
        if (m_reader.Available() < 2) {
            return;
        }
        const uint8_t* cursor = m_reader.Cursor();
        // An ordinary byte is one step; 0xFF with a stuffed zero is a pair and is passed as a
        // whole.
        if (cursor[0] != 0xFF || cursor[1] == 0x00) {
            m_reader.Advance(cursor[0] == 0xFF ? 2 : 1);
            continue;
        }
        // Of two 0xFF bytes only the first is dropped, since the second may be the one that
        // introduces the marker.
        if (cursor[1] == 0xFF) {
            m_reader.Advance(1);
            continue;
        }
        if (cursor[1] >= 0xD0 && cursor[1] <= 0xD7) {
            m_reader.Advance(2);
        }
        return;
    }
}

template <class Sample>
int CJpegDecoder::DecodeSequentialBands(CJpegBandOutput<Sample>& output)
{
    // One bit reader serves all bands, as the entropy-coded data runs on from band to band without
    // a break.
    CJpegBitReader bits(m_reader);
    ResetScanState(bits);
    CJpegDcOnlyWalk walk;
    bool dcOnly = false;
    try {
        // Allocation failures in the set-up are caught here and become a result code.
        dcOnly = PrepareDcOnlyWalk(output, walk);
    } catch (const std::bad_alloc&) {
        return kJpegOutOfMemory;
    }
    // The route is fixed for the whole scan.
    return output.WriteBands(output.BandCount(), [&](int band) {
        return dcOnly ? DecodeDcOnlyBand(output, bits, walk, band) : DecodeSequentialBand(output, bits, band);
    });
}

template <class Sample>
bool CJpegDecoder::PrepareDcOnlyWalk(const CJpegBandOutput<Sample>& output, CJpegDcOnlyWalk& walk)
{
    long long blocks = 0;
    for (int i = 0; i < m_scan.componentCount; ++i) {
        const JpegComponent& component = m_frame.components[m_scan.componentIndex[i]];
        // A single component with larger blocks needs its AC coefficients, which rules out the
        // walk for the whole scan.
        if (output.BlockSize(m_scan.componentIndex[i]) != 1) {
            return false;
        }
        blocks += static_cast<long long>(component.blocksAcross) * component.blocksDown;
    }
    // Building a table of 1 << kSkipBits entries is not worth it for a scan with no more blocks
    // than that.
    if (blocks <= 1 << CJpegHuffmanTable::kSkipBits) {
        return false;
    }
    // The skip tables are built before the walk is given the Huffman tables.
    for (int i = 0; i < m_scan.componentCount; ++i) {
        const JpegComponent& component = m_frame.components[m_scan.componentIndex[i]];
        m_dcTables[component.dcTable].PrepareSkip();
        m_acTables[component.acTable].PrepareSkip();
    }
    return walk.Prepare(m_frame, m_scan, m_dcTables, m_acTables);
}

// Works in runs of MCUs: the walk first passes over a run's codes, then a second loop turns the DC
// differences it found into samples. Predictions are carried in the components, so bands must be
// decoded in order.
template <class Sample>
int CJpegDecoder::DecodeDcOnlyBand(
    CJpegBandOutput<Sample>& output, CJpegBitReader& reader, CJpegDcOnlyWalk& walk, int band)
{
    const JpegScan& scan = m_scan;
    const CDcSamples<Sample> dcSample(m_frame.precision);
    // Where each block of an MCU goes, in scan order; the walk has room for every block of an MCU.
    struct Target {
        Sample* row; // the block's sample in the band's first MCU
        int step; // from MCU to MCU
        int component; // in the scan
        const CJpegHuffmanTable* table;
        int quant;
    };
    std::array<Target, CJpegDcOnlyWalk::kMaxBlocks> targets;
    int blocks = 0;
    for (int i = 0; i < scan.componentCount; ++i) {
        const int index = scan.componentIndex[i];
        const JpegComponent& component = m_frame.components[index];
        // The nesting follows the order in which an MCU's blocks are coded, because the loop below
        // pairs targets with the walk's blocks by position.
        for (int by = 0; by < component.v; ++by) {
            for (int bx = 0; bx < component.h; ++bx) {
                targets[blocks++] = {output.Row(index, band, by) + bx, component.h, i, &m_dcTables[component.dcTable],
                    component.quant[0]};
            }
        }
    }
    JpegBits bits = reader.Load();
    for (int first = 0; first < m_frame.mcusAcross;) {
        int mcus = m_frame.mcusAcross - first;
        if (m_frame.restartInterval != 0) {
            // The walk runs up to the next restart marker.
            reader.Store(bits);
            ProcessRestart(reader);
            bits = reader.Load();
            // ProcessRestart has already counted one MCU, hence the + 1. With an interval of 4 it
            // leaves 3, so the run is at most 4 MCUs, and taking off the other 3 brings the
            // counter to zero.
            mcus = std::min(mcus, m_restartsLeft + 1);
            m_restartsLeft -= mcus - 1;
        }
        walk.Walk(reader, bits, mcus);
        std::array<int, 4> predictions{};
        // Read after ProcessRestart, which may just have zeroed them.
        for (int i = 0; i < scan.componentCount; ++i) {
            predictions[i] = m_frame.components[scan.componentIndex[i]].dcPrediction;
        }
        // Block numbers start again at zero with each run of the walk.
        int block = 0;
        for (int mcu = first; mcu < first + mcus; ++mcu) {
            for (int t = 0; t < blocks; ++t, ++block) {
                const Target& target = targets[t];
                int& prediction = predictions[target.component];
                // The sum is kept to 16 bits, as DecodeBlock does, so that both routes give the
                // same predictions.
                prediction = static_cast<int16_t>(prediction + walk.DcDifference(block, *target.table));
                target.row[mcu * target.step] = dcSample(prediction, target.quant);
            }
        }
        // Written back for the next run or band to continue from.
        for (int i = 0; i < scan.componentCount; ++i) {
            m_frame.components[scan.componentIndex[i]].dcPrediction = predictions[i];
        }
        if (reader.PassedEnd(bits)) {
            return kJpegEndOfData;
        }
        first += mcus;
    }
    reader.Store(bits);
    return kJpegOk;
}

// Decodes one MCU row and transforms each block as soon as it is read, so only a single block of
// coefficients is held. The bit state lives in a local copy that has to go back to the reader
// before it is used elsewhere.
template <class Sample>
int CJpegDecoder::DecodeSequentialBand(CJpegBandOutput<Sample>& output, CJpegBitReader& reader, int band)
{
    const JpegScan& scan = m_scan;
    // Zero but for what the block decoder writes, which is cleared again once transformed.
    alignas(32) int16_t block[64] = {};
    const CDcSamples<Sample> dcSample(m_frame.precision);
    JpegBits bits = reader.Load();
    // Done once, ahead of the first block. It serves components reduced to one sample per block in
    // scans that the DC-only walk did not take; a component too small for it goes through
    // DecodeBlock's ordinary loop.
    if (band == 0) {
        for (int i = 0; i < scan.componentCount; ++i) {
            const JpegComponent& component = m_frame.components[scan.componentIndex[i]];
            const long long blocks = static_cast<long long>(component.blocksAcross) * component.blocksDown;
            if (output.BlockSize(scan.componentIndex[i]) == 1 && blocks > (1 << CJpegHuffmanTable::kSkipBits)) {
                m_acTables[component.acTable].PrepareSkip();
            }
        }
    }
    for (int mcu = 0; mcu < m_frame.mcusAcross; ++mcu) {
        if (m_frame.restartInterval != 0) {
            // ProcessRestart resets the reader itself, so the local copy is stored before and
            // fetched anew after.
            reader.Store(bits);
            ProcessRestart(reader);
            bits = reader.Load();
        }
        for (int i = 0; i < scan.componentCount; ++i) {
            const int index = scan.componentIndex[i];
            JpegComponent& component = m_frame.components[index];
            const int blockSize = output.BlockSize(index);
            const ptrdiff_t stride = output.Stride(index);
            for (int by = 0; by < component.v; ++by) {
                Sample* row = output.Row(index, band, by * blockSize);
                for (int bx = 0; bx < component.h; ++bx) {
                    // With h = 2 and 8-sample blocks, the second block of MCU 3 starts at (3 * 2 +
                    // 1) * 8 = 56.
                    Sample* out = row + (mcu * component.h + bx) * blockSize;
                    // Only block[0] is written in this case, and the next block overwrites it, so
                    // nothing needs clearing.
                    if (blockSize == 1) {
                        DecodeBlock<false>(reader, bits, component, block);
                        *out = dcSample(block[0], component.quant[0]);
                        continue;
                    }
                    const int last = DecodeBlock<true>(reader, bits, component, block);
                    InverseTransform(component, block, last, out, stride, blockSize);
                    ClearCoefficientBlock(block);
                }
            }
        }
        // Tested after each MCU, so decoding stops soon after the data runs out instead of filling
        // the band from nothing.
        if (reader.PassedEnd(bits)) {
            return kJpegEndOfData;
        }
    }
    reader.Store(bits);
    return kJpegOk;
}

// Picks the cheapest transform that gives the block's output size and sample type. The value of
// last matters only as zero or non-zero: zero promises that there are no AC coefficients.
template <class Sample>
void CJpegDecoder::InverseTransform(
    const JpegComponent& component, const int16_t* block, int last, Sample* out, ptrdiff_t stride, int blockSize) const
{
    if (last == 0) {
        JpegIdctDcOnly(block[0], component.quant[0], out, stride, blockSize, m_frame.precision);
    } else if (blockSize < 8) {
        // The kernels write 8-bit samples, so this branch must not be compiled for 16-bit ones.
        if constexpr (sizeof(Sample) == 1) {
            // The kernel may decline by returning false, and the scalar version below then does
            // the work. Blocks of one sample that do have AC coefficients also go there.
            if (blockSize > 1 && m_kernels->idctReduced(block, component.quant.data(), out, stride, blockSize)) {
                return;
            }
        }
        JpegIdctReduced(block, component.quant.data(), out, stride, blockSize, m_frame.precision);
    } else if constexpr (sizeof(Sample) == 1) {
        m_kernels->idct8x8(block, component.quant.data(), out, stride);
    } else {
        JpegIdctAccurate(block, component.quant.data(), out, stride, m_frame.precision);
    }
}

template <bool kKeepAc>
inline int CJpegDecoder::DecodeBlock(CJpegBitReader& reader, JpegBits& bits, JpegComponent& component, int16_t* block)
{
    const CJpegHuffmanTable& dcTable = m_dcTables[component.dcTable];
    const CJpegHuffmanTable& acTable = m_acTables[component.acTable];
    const uint16_t* skipTable = kKeepAc ? nullptr : acTable.SkipTable();
    reader.Ensure(bits);
    const int difference = dcTable.DecodeDcDifference(bits);
    // DC values are coded as differences from the component's previous block, so the prediction
    // must be updated even when the result is not used further.
    component.dcPrediction = static_cast<int16_t>(component.dcPrediction + difference);
    block[0] = static_cast<int16_t>(component.dcPrediction);

    // Without a prepared skip table the loop below still reads the AC codes and drops their
    // values.
    if (!kKeepAc && skipTable != nullptr) {
        SkipAcCodes(reader, bits, acTable, skipTable);
        return 0;
    }
    int last = 0;
    for (int k = 1; k < 64;) {
        // The lookup needs only its own width; a full refill waits until that is short.
        reader.Ensure(bits, CJpegHuffmanTable::kFastBits);
        // A table entry packs the bits to consume in its low byte, the advance in the next and the
        // signed value on top. An entry with 6 bits, advance 3 and value -3 at k = 1 moves k to 4
        // and stores -3 at zigzag position 3. Zero means that the code needs the slower path.
        const int32_t fast = acTable.FastValue(bits.Peek(CJpegHuffmanTable::kFastBits));
        if (fast != 0) [[likely]] {
            // The end of block advances past the last coefficient, and a run of sixteen zeros stores a zero.
            bits.Skip(fast & 0xFF);
            k += (fast >> 8) & 0xFF;
            if constexpr (kKeepAc) {
                const int value = fast >> 16;
                block[kJpegZigzag[k - 1]] = static_cast<int16_t>(value);
                // End-of-block and zero-run entries carry a value of 0, so they must not move
                // last; otherwise a flat block would miss the DC shortcut.
                last = value != 0 ? k - 1 : last;
            }
            continue;
        }
        reader.Ensure(bits);
        const int symbol = acTable.DecodeSymbol(bits);
        // The high half counts the zeros skipped, the low half the bits of the value: 0x23 is two
        // zeros and then a 3-bit value.
        const int run = symbol >> 4;
        const int magnitude = symbol & 15;
        // Without a value, a run of 15 stands for sixteen zeros and anything else ends the block.
        if (magnitude == 0) {
            if (run != 15) {
                break;
            }
            k += 16;
            continue;
        }
        k += run;
        const int value = JpegExtend(bits.Take(magnitude), magnitude);
        if constexpr (kKeepAc) {
            block[kJpegZigzag[k]] = static_cast<int16_t>(value);
            last = k;
        }
        ++k;
    }
    return last;
}

inline void CJpegDecoder::SkipAcCodes(
    CJpegBitReader& reader, JpegBits& bits, const CJpegHuffmanTable& acTable, const uint16_t* skipTable)
{
    for (int k = 1; k < 64;) {
        reader.Ensure(bits, CJpegHuffmanTable::kSkipMaxBits);
        // One entry may cover several codes; it tells how many bits they use, how many
        // coefficients they pass and whether the block ends with them.
        const int skip = skipTable[bits.Peek(CJpegHuffmanTable::kSkipBits)];
        const int advance = CJpegHuffmanTable::SkipAdvance(skip);
        // Codes that would reach the last coefficient are taken one by one below: what follows them belongs
        // to the next block.
        if (k + advance <= 63) [[likely]] {
            bits.Skip(CJpegHuffmanTable::SkipUsedBits(skip));
            k += advance;
            if (CJpegHuffmanTable::SkipEndsBlock(skip)) {
                return;
            }
            continue;
        }
        reader.Ensure(bits);
        const int symbol = acTable.DecodeSymbol(bits);
        const int run = symbol >> 4;
        const int magnitude = symbol & 15;
        if (magnitude == 0 && run != 15) {
            return;
        }
        // The value bits are passed over without being decoded, since no one uses them.
        bits.Skip(magnitude);
        k += magnitude == 0 ? 16 : run + 1;
    }
}

// Adds one scan to the coefficient arrays; nothing is transformed here, because later scans may
// still change the blocks. ReadData and FinishDecoding start the output.
int CJpegDecoder::DecodeBufferedScan()
{
    const JpegScan& scan = m_scan;
    CJpegBitReader bits(m_reader);
    ResetScanState(bits);
    // The scan's mode and parameters choose the block decoder: a sequential block at once, or one
    // of the four progressive steps, first pass or refinement of DC or AC.
    auto decode = [&](JpegComponent& component, int16_t* block) {
        if (m_frame.mode != kJpegModeProgressive) {
            JpegBits state = bits.Load();
            DecodeBlock<true>(bits, state, component, block);
            bits.Store(state);
        } else if (scan.spectralStart == 0) {
            if (scan.approxHigh == 0) {
                DecodeDcFirst(bits, component, block);
            } else {
                DecodeDcRefine(bits, block);
            }
        } else if (scan.approxHigh == 0) {
            DecodeAcFirst(bits, component, block);
        } else {
            DecodeAcRefine(bits, component, block);
        }
    };
    auto blockAt = [](JpegComponent& component, int bx, int by) {
        // With 14 blocks across, block (2, 1) starts at (1 * 14 + 2) * 64 = 1024.
        return component.coefficients.data() + (static_cast<size_t>(by) * component.blocksAcross + bx) * 64;
    };

    // Progress starts from zero with each scan, so a scan that is cut off limits the complete rows
    // to those it reached itself.
    NoteScanProgress(0);
    if (scan.componentCount == 1) {
        JpegComponent& component = m_frame.components[scan.componentIndex[0]];
        // Only the used blocks are coded in a scan of one component, and each counts as one MCU
        // towards the restart interval.
        for (int by = 0; by < component.usedBlocksDown; ++by) {
            for (int bx = 0; bx < component.usedBlocksAcross; ++bx) {
                ProcessRestart(bits);
                decode(component, blockAt(component, bx, by));
            }
            // Comes before the progress note, so a row decoded past the end of the data is not
            // counted.
            if (bits.PassedEnd()) {
                return kJpegEndOfData;
            }
            NoteScanProgress(by + 1);
        }
        NoteScanProgress(kWholeScan);
        return kJpegOk;
    }
    // Interleaved scans code whole MCUs, so the padding blocks at the right and bottom edges are
    // decoded as well.
    for (int my = 0; my < m_frame.mcusDown; ++my) {
        for (int mx = 0; mx < m_frame.mcusAcross; ++mx) {
            ProcessRestart(bits);
            for (int i = 0; i < scan.componentCount; ++i) {
                JpegComponent& component = m_frame.components[scan.componentIndex[i]];
                for (int by = 0; by < component.v; ++by) {
                    for (int bx = 0; bx < component.h; ++bx) {
                        decode(component, blockAt(component, mx * component.h + bx, my * component.v + by));
                    }
                }
            }
        }
        if (bits.PassedEnd()) {
            return kJpegEndOfData;
        }
        NoteScanProgress(my + 1);
    }
    NoteScanProgress(kWholeScan);
    return kJpegOk;
}

// Transforms the first bands of the collected coefficients. Each component is dequantised here
// with the table it latched at its first scan.
template <class Sample>
int CJpegDecoder::ReconstructBuffered(CJpegBandOutput<Sample>& output, int bands)
{
    return output.WriteBands(bands, [&](int band) {
        for (int c = 0; c < m_frame.componentCount; ++c) {
            const JpegComponent& component = m_frame.components[c];
            const int blockSize = output.BlockSize(c);
            const ptrdiff_t stride = output.Stride(c);
            for (int by = 0; by < component.v; ++by) {
                Sample* row = output.Row(c, band, by * blockSize);
                const int16_t* block = component.coefficients.data()
                    + static_cast<size_t>(band * component.v + by) * component.blocksAcross * 64;
                for (int bx = 0; bx < component.blocksAcross; ++bx, block += 64) {
                    // How far a block's coefficients reach was not recorded over the scans, so the
                    // block itself is searched; 63 merely stands for some AC content.
                    InverseTransform(
                        component, block, HasAcCoefficients(block) ? 63 : 0, row + bx * blockSize, stride, blockSize);
                }
            }
        }
        return kJpegOk;
    });
}

// The prediction is kept without the scaling, and only the stored coefficient is scaled: a
// prediction of 5 with approxLow 1 is stored as 10.
void CJpegDecoder::DecodeDcFirst(CJpegBitReader& reader, JpegComponent& component, int16_t* block)
{
    JpegBits bits = reader.Load();
    reader.Ensure(bits);
    const int size = m_dcTables[component.dcTable].DecodeSymbol(bits);
    const int difference = size != 0 ? JpegExtend(bits.Take(size), size) : 0;
    reader.Store(bits);
    component.dcPrediction = static_cast<int16_t>(component.dcPrediction + difference);
    // Multiplying instead of shifting keeps negative values well defined in language versions
    // before C++20.
    block[0] = static_cast<int16_t>(component.dcPrediction * (1 << m_scan.approxLow));
}

void CJpegDecoder::DecodeDcRefine(CJpegBitReader& reader, int16_t* block)
{
    JpegBits bits = reader.Load();
    if (reader.TakeBit(bits) != 0) {
        // Setting the bit also works for negative values in two's complement: with approxLow 0, -6
        // becomes -5.
        block[0] = static_cast<int16_t>(block[0] | (1 << m_scan.approxLow));
    }
    reader.Store(bits);
}

void CJpegDecoder::DecodeAcFirst(CJpegBitReader& reader, const JpegComponent& component, int16_t* block)
{
    // An earlier block announced that this one has no further coefficients in the band, so no bits
    // are read for it.
    if (m_eobRun > 0) {
        --m_eobRun;
        return;
    }
    const CJpegHuffmanTable& table = m_acTables[component.acTable];
    const int end = m_scan.spectralEnd;
    JpegBits bits = reader.Load();
    for (int k = m_scan.spectralStart; k <= end; ++k) {
        reader.Ensure(bits);
        const int symbol = table.DecodeSymbol(bits);
        const int run = symbol >> 4;
        const int magnitude = symbol & 15;
        if (magnitude != 0) {
            // Passes the zeros; the loop's own increment then steps over the coefficient just
            // stored.
            k += run;
            const int value = JpegExtend(bits.Take(magnitude), magnitude);
            block[kJpegZigzag[k]] = static_cast<int16_t>(value * (1 << m_scan.approxLow));
        } else if (run == 15) {
            // Together with the loop's increment this makes sixteen zeros.
            k += 15;
        } else {
            // The run counts the blocks after this one. The symbol 0x30 with the extra bits 101
            // gives 7 + 5 = 12 further blocks.
            m_eobRun = (1 << run) - 1;
            if (run != 0) {
                m_eobRun += static_cast<int>(bits.Take(run));
            }
            break;
        }
    }
    reader.Store(bits);
}

// Mixes two things in one pass: new coefficients placed by Huffman codes, and one correction bit
// for each coefficient that is already non-zero. The correction bits lie between the codes, so the
// walk through the block has to follow exactly what earlier scans stored.
void CJpegDecoder::DecodeAcRefine(CJpegBitReader& reader, const JpegComponent& component, int16_t* block)
{
    const CJpegHuffmanTable& table = m_acTables[component.acTable];
    const int positive = 1 << m_scan.approxLow;
    const int negative = -positive;
    const int end = m_scan.spectralEnd;
    // Adds the next correction bit to a coefficient already non-zero.
    JpegBits bits = reader.Load();
    auto refine = [&](int16_t& coefficient) {
        // Moves the coefficient away from zero, unless this bit is already set. With approxLow 1,
        // 4 becomes 6 and -4 becomes -6.
        if (reader.TakeBit(bits) != 0 && (coefficient & positive) == 0) {
            coefficient = static_cast<int16_t>(coefficient + (coefficient >= 0 ? positive : negative));
        }
    };

    int k = m_scan.spectralStart;
    if (m_eobRun == 0) {
        for (; k <= end; ++k) {
            reader.Ensure(bits);
            const int symbol = table.DecodeSymbol(bits);
            int run = symbol >> 4;
            int value = 0;
            if ((symbol & 15) != 0) {
                // A coefficient that first appears now has a magnitude of one unit, so a single
                // sign bit is enough. It is read before the correction bits, and the value waits
                // until its place is found.
                value = bits.Take(1) != 0 ? positive : negative;
            } else if (run != 15) {
                // Unlike in DecodeAcFirst this count includes the current block, whose remaining
                // coefficients still need their correction bits below.
                m_eobRun = 1 << run;
                if (run != 0) {
                    m_eobRun += static_cast<int>(bits.Take(run));
                }
                break;
            }
            // Skip `run` zero coefficients, refining the non-zero ones passed on the way.
            while (k <= end) {
                int16_t& coefficient = block[kJpegZigzag[k]];
                if (coefficient != 0) {
                    refine(coefficient);
                } else if (--run < 0) {
                    break;
                }
                ++k;
            }
            // A code for sixteen zeros brings no value, and the position it stops on stays zero.
            if (value != 0) {
                block[kJpegZigzag[k]] = static_cast<int16_t>(value);
            }
        }
    }
    // Also reached when the run was announced by an earlier block: no codes follow, but
    // coefficients already non-zero are still corrected.
    if (m_eobRun > 0) {
        for (; k <= end; ++k) {
            int16_t& coefficient = block[kJpegZigzag[k]];
            if (coefficient != 0) {
                refine(coefficient);
            }
        }
        --m_eobRun;
    }
    reader.Store(bits);
}
