#pragma once
// CJpegDecoder: decodes a JPEG picture held in memory (baseline, extended 12-bit, progressive and lossless
// processes) into the caller's pixel buffer, at full size or scaled down by 2, 4 or 8 (JpegScale).

#include "JpegByteReader.h"
#include "JpegFrame.h"
#include "JpegHuffmanTable.h"
#include "JpegTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CJpegMemoryStream;
class CJpegBitReader;
class CJpegDcOnlyWalk;
struct JpegBits;
struct JpegKernels;
template <class Sample>
class CJpegBandOutput;

// An error stops decoding: the decoder keeps the first one and returns it from every later call until a new
// source is set.
class CJpegDecoder {
public:
    CJpegDecoder();
    ~CJpegDecoder();
    CJpegDecoder(const CJpegDecoder&) = delete;
    CJpegDecoder& operator=(const CJpegDecoder&) = delete;

    // Attaches the stream and takes the 16 KiB read buffer.
    int SetSource(CJpegMemoryStream* stream);
    // Reads the marker segments up to the first start of scan and reports the frame.
    int ReadHeader(int* width, int* height, int* channels, int* colour, int* sampling, int* precision);
    // Records where and how the pixels go: kJpegOk, or the error that stopped decoding. pixels is the picture's
    // top row; a negative lineStep puts each row before the one above it, as bitmaps kept from the bottom row up
    // have it.
    int SetDestination(void* pixels, int lineStep, int width, int height, int channels, int colour, int sampling,
        int precision, int scale);
    // Decodes every scan into the destination, rows top-down, and returns at the end-of-image marker. When the
    // data ends first, every row that it held completely has been written.
    int ReadData();

    const JpegFrame& Frame() const { return m_frame; }
    const JpegMarkerInfo& Markers() const { return m_markers; }

private:
    enum class MarkerLoop { Header, Data };
    static constexpr int kWholeScan = -1;

    // Keeps the first error; returns result.
    int Keep(int result);
    int DecodeData();

    // Marker segments.
    int RunMarkerLoop(MarkerLoop loop);
    int NextMarker(int& marker);
    int ReadSegment();
    int ReadFrameHeader(int marker);
    int ReadHuffmanTables();
    int ReadQuantTables();
    int ReadRestartInterval();
    void ReadApp0();
    void ReadApp1();
    void ReadApp14();
    void ReadComment();
    int ReadScanHeader();
    void FixColour();

    // Scans.
    int StartDecoding();
    int DecodeScan();
    int FinishDecoding();
    // Writes the first bands of a buffered picture.
    int OutputBuffered(int bands);
    // The bands from the top that every component's scans so far have decoded completely.
    int CompletedBands() const;
    // Records how far the scan in progress has come: rows of blocks of a component scanned alone, MCU rows of
    // an interleaved scan, or kWholeScan.
    void NoteScanProgress(int rows);
    int PrepareScanTables();
    int LatchQuantTables();
    void ResetScanState(CJpegBitReader& bits);
    void ProcessRestart(CJpegBitReader& bits);
    void SkipRestartMarker();
    template <class Sample>
    int DecodeSequentialBands(CJpegBandOutput<Sample>& output);
    template <class Sample>
    int DecodeSequentialBand(CJpegBandOutput<Sample>& output, CJpegBitReader& reader, int band);
    // Prepares the walk for a scan whose blocks are all reduced to their DC value and large enough for the skip
    // tables to pay; false otherwise.
    template <class Sample>
    bool PrepareDcOnlyWalk(const CJpegBandOutput<Sample>& output, CJpegDcOnlyWalk& walk);
    template <class Sample>
    int DecodeDcOnlyBand(CJpegBandOutput<Sample>& output, CJpegBitReader& reader, CJpegDcOnlyWalk& walk, int band);
    int DecodeBufferedScan();
    template <class Sample>
    int ReconstructBuffered(CJpegBandOutput<Sample>& output, int bands);
    template <class Sample>
    void InverseTransform(const JpegComponent& component, const int16_t* block, int last, Sample* out, ptrdiff_t stride,
        int blockSize) const;
    int DecodeLosslessScan();
    template <class Sample>
    int OutputLossless(CJpegBandOutput<Sample>& output, int bands);

    // Entropy decoding of one block.
    // Decodes a sequential block; without kKeepAc the AC coefficients are read and dropped. Returns the
    // zig-zag position of the last coefficient kept (0 when only the DC one is).
    template <bool kKeepAc>
    [[gnu::always_inline]] int DecodeBlock(
        CJpegBitReader& reader, JpegBits& bits, JpegComponent& component, int16_t* block);
    // Passes over the AC codes of a block whose coefficients are dropped, several codes per lookup.
    [[gnu::always_inline]] void SkipAcCodes(
        CJpegBitReader& reader, JpegBits& bits, const CJpegHuffmanTable& acTable, const uint16_t* skipTable);
    void DecodeDcFirst(CJpegBitReader& reader, JpegComponent& component, int16_t* block);
    void DecodeDcRefine(CJpegBitReader& reader, int16_t* block);
    void DecodeAcFirst(CJpegBitReader& reader, const JpegComponent& component, int16_t* block);
    void DecodeAcRefine(CJpegBitReader& reader, const JpegComponent& component, int16_t* block);

    CJpegByteReader m_reader;
    std::vector<uint8_t> m_segment; // data of the marker segment last read, without its length
    const JpegKernels* m_kernels = nullptr;

    JpegFrame m_frame;
    JpegScan m_scan;
    JpegMarkerInfo m_markers;
    JpegDestination m_destination;
    int m_error = kJpegOk; // the first error, which stopped decoding
    bool m_headerRead = false;
    bool m_scanPending = false; // ReadHeader has read the first scan header; ReadData starts with it
    bool m_decodingStarted = false;
    bool m_buffered = false; // coefficients (or lossless samples) collected for the whole picture

    std::array<std::array<uint16_t, 64>, 4> m_quantTables{};
    std::array<bool, 4> m_quantDefined{};
    std::array<CJpegHuffmanTable, 4> m_dcTables;
    std::array<CJpegHuffmanTable, 4> m_acTables;

    int m_expectedRestart = 0; // 0..7
    int m_restartsLeft = 0;
    int m_eobRun = 0;

    std::vector<std::vector<uint16_t>> m_losslessPlanes; // lossless samples, one plane per component
};
