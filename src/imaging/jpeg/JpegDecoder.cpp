// CJpegDecoder: set-up, the marker loop and the marker segments.
#include "JpegDecoder.h"

#include "JpegKernels.h"
#include "JpegMemoryStream.h"
#include "JpegZigzag.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads the marker structure of a JPEG stream and drives decoding through it. Callers attach a
// stream, read the header, set the destination and then read the data. RunMarkerLoop serves both
// reading phases: it stops at the first start of scan for the header and runs on to the
// end-of-image marker for the data. Each segment is loaded whole into m_segment, and its parser
// moves the contents into m_frame, m_scan, m_markers or the tables that the scan code uses. The
// first failure stays in m_error and blocks further decoding until SetSource clears it.
constexpr int kMarkerSof0 = 0xC0;
constexpr int kMarkerSof1 = 0xC1;
constexpr int kMarkerSof2 = 0xC2;
constexpr int kMarkerSof3 = 0xC3;
constexpr int kMarkerDht = 0xC4;
constexpr int kMarkerRst0 = 0xD0;
constexpr int kMarkerRst7 = 0xD7;
constexpr int kMarkerSoi = 0xD8;
constexpr int kMarkerEoi = 0xD9;
constexpr int kMarkerSos = 0xDA;
constexpr int kMarkerDqt = 0xDB;
constexpr int kMarkerDri = 0xDD;
constexpr int kMarkerApp0 = 0xE0;
constexpr int kMarkerApp1 = 0xE1;
constexpr int kMarkerApp14 = 0xEE;
constexpr int kMarkerCom = 0xFE;

// The ranges leave out 0xC4, which defines Huffman tables, and also 0xC8 and 0xCC, which
// RunMarkerLoop then passes over like any segment it has no parser for.
bool IsUnsupportedFrame(int marker)
{
    return (marker >= 0xC5 && marker <= 0xC7) || (marker >= 0xC9 && marker <= 0xCB)
        || (marker >= 0xCD && marker <= 0xCF);
}

// Joins two bytes, high byte first: 0x01 0x2C gives 300. The caller must have checked that both
// bytes are there.
int Word(const uint8_t* bytes)
{
    return (bytes[0] << 8) | bytes[1];
}

// The size test comes first, so a segment shorter than the identifier is a mismatch and memcmp
// does not read past its end. A length of 5 with a four-letter identifier takes its terminating
// zero into the comparison.
bool StartsWith(const std::vector<uint8_t>& data, const char* identifier, size_t length)
{
    return data.size() >= length && std::memcmp(data.data(), identifier, length) == 0;
}

// Names the layout by the first component's factors, provided the others fit. Factors 2x2, 1x1,
// 1x1 give 4:2:0; a second component of 2x1 gives kJpegSamplingOther, which StartDecoding refuses.
int DeriveSampling(const JpegFrame& frame)
{
    const JpegComponent& first = frame.components[0];
    for (int c = 1; c < frame.componentCount; ++c) {
        const JpegComponent& other = frame.components[c];
        // The fourth component must be sampled like the first; the second and third must be 1x1.
        const bool expected = c == 3 ? (other.h == first.h && other.v == first.v) : (other.h == 1 && other.v == 1);
        if (!expected) {
            return kJpegSamplingOther;
        }
    }
    if (first.h == 1 && first.v == 1) {
        return kJpegSampling444;
    }
    if (first.h == 2 && first.v == 1) {
        return kJpegSampling422;
    }
    if (first.h == 1 && first.v == 2) {
        return kJpegSampling440;
    }
    if (first.h == 2 && first.v == 2) {
        return kJpegSampling420;
    }
    return kJpegSamplingOther;
}

} // namespace

// The kernel set is borrowed, not owned, and the scan code dereferences the pointer without
// testing it.
CJpegDecoder::CJpegDecoder() : m_kernels(&JpegActiveKernels()) {}

CJpegDecoder::~CJpegDecoder() = default;

int CJpegDecoder::SetSource(CJpegMemoryStream* stream)
{
    if (stream == nullptr) {
        return kJpegNoData;
    }
    // A new stream is a new picture: nothing of the last one carries over.
    m_error = kJpegOk;
    m_frame = {};
    m_scan = {};
    m_markers = {};
    m_headerRead = false;
    m_scanPending = false;
    m_decodingStarted = false;
    m_buffered = false;
    // Only the flags are cleared. The old table values stay in place, but LatchQuantTables refuses
    // a table whose flag is not set.
    m_quantDefined.fill(false);
    for (CJpegHuffmanTable& table : m_dcTables) {
        table.Clear();
    }
    for (CJpegHuffmanTable& table : m_acTables) {
        table.Clear();
    }
    m_losslessPlanes.clear();
    m_reader.Attach(*stream);
    return kJpegOk;
}

// The marker loop runs on the first successful call only; later calls report the stored frame
// again. Each output pointer may be null, which DecodeData uses when it needs the header read but
// not reported.
int CJpegDecoder::ReadHeader(int* width, int* height, int* channels, int* colour, int* sampling, int* precision)
{
    if (!m_reader.IsAttached()) {
        return kJpegNoData;
    }
    if (m_error != kJpegOk) {
        return m_error;
    }
    if (!m_headerRead) {
        const int result = RunMarkerLoop(MarkerLoop::Header);
        if (result != kJpegOk) {
            return Keep(result);
        }
        m_headerRead = true;
    }
    auto report = [](int* out, int value) {
        if (out != nullptr) {
            *out = value;
        }
    };
    report(width, m_frame.width);
    report(height, m_frame.height);
    report(channels, m_frame.componentCount);
    report(colour, m_frame.colour);
    report(sampling, m_frame.sampling);
    report(precision, m_frame.precision);
    return kJpegOk;
}

int CJpegDecoder::SetDestination(
    void* pixels, int lineStep, int width, int height, int channels, int colour, int sampling, int precision, int scale)
{
    if (m_error != kJpegOk) {
        return m_error;
    }
    // The values are stored unchecked. StartDecoding tests them, so an unusable destination shows
    // up as an error from ReadData.
    m_destination = {pixels, lineStep, width, height, channels, colour, sampling, precision, scale};
    return kJpegOk;
}

int CJpegDecoder::Keep(int result)
{
    // A later failure is still returned to its caller but does not replace the one already kept.
    if (m_error == kJpegOk) {
        m_error = result;
    }
    return result;
}

int CJpegDecoder::ReadData()
{
    if (m_error != kJpegOk) {
        return m_error;
    }
    const int result = DecodeData();
    // Only buffered pictures need this step: an unbuffered scan writes its bands while it decodes.
    // The result stays kJpegEndOfData even when the completed bands were written.
    if (result == kJpegEndOfData && m_decodingStarted && m_buffered) {
        // What the scans read so far decoded completely is all there will be of the picture.
        OutputBuffered(CompletedBands());
    }
    return Keep(result);
}

// Reads the header if the caller has not, sets up the buffers once, decodes the scan whose header
// is already read, and leaves the remaining segments and scans to the marker loop.
int CJpegDecoder::DecodeData()
{
    if (!m_headerRead) {
        const int result = ReadHeader(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (result != kJpegOk) {
            return result;
        }
    }
    if (!m_decodingStarted) {
        if (!m_scanPending) {
            // The header ended without a scan: there is no picture to decode.
            return m_frame.defined ? kJpegEndOfData : kJpegBadFrameHeader;
        }
        // This has to follow the header phase, because StartDecoding looks at the first scan's
        // component count to decide whether the picture is buffered.
        const int result = StartDecoding();
        if (result != kJpegOk) {
            return result;
        }
        m_decodingStarted = true;
    }
    // The header phase stopped right behind this scan's header, so its entropy-coded data comes
    // next in the stream and must be used before any marker is looked for.
    if (m_scanPending) {
        m_scanPending = false;
        const int result = DecodeScan();
        if (result != kJpegOk) {
            return result;
        }
    }
    return RunMarkerLoop(MarkerLoop::Data);
}

// Finds the next marker by skipping whatever precedes it, including entropy-coded bytes that a
// scan left unread. The bytes 12 FF FF DA yield 0xDA.
int CJpegDecoder::NextMarker(int& marker)
{
    uint8_t value = 0;
    for (;;) {
        int result = m_reader.ReadByte(value);
        if (result != kJpegOk) {
            return result;
        }
        if (value != 0xFF) {
            continue;
        }
        // A marker may be preceded by any number of 0xFF fill bytes.
        do {
            result = m_reader.ReadByte(value);
            if (result != kJpegOk) {
                return result;
            }
        } while (value == 0xFF);
        // 0xFF followed by zero is a stuffed data byte, not a marker, so the search goes on.
        if (value != 0x00) {
            marker = value;
            return kJpegOk;
        }
    }
}

int CJpegDecoder::ReadSegment()
{
    int length = 0;
    int result = m_reader.ReadWord(length);
    if (result != kJpegOk) {
        return result;
    }
    // The stored length counts its own two bytes: a length of 67 leaves 65 bytes of data. A length
    // below 2 is treated as an empty segment.
    m_segment.resize(static_cast<size_t>(std::max(length - 2, 0)));
    return m_reader.ReadBytes(m_segment.data(), static_cast<int>(m_segment.size()));
}

// Handles markers until a phase ends or something fails. The order of the tests matters: markers
// that carry no length must be dealt with before ReadSegment, which would otherwise take the bytes
// behind them for a length.
int CJpegDecoder::RunMarkerLoop(MarkerLoop loop)
{
    for (;;) {
        int marker = 0;
        int result = NextMarker(marker);
        if (result != kJpegOk) {
            return result;
        }
        if (marker == kMarkerSoi || (marker >= kMarkerRst0 && marker <= kMarkerRst7)) {
            if (marker != kMarkerSoi) {
                m_expectedRestart = (m_expectedRestart + 1) & 7;
            }
            continue;
        }
        // In the header phase the end of the image is not an error here; m_scanPending stays
        // false, and DecodeData reports the absent scan.
        if (marker == kMarkerEoi) {
            return loop == MarkerLoop::Data ? FinishDecoding() : kJpegOk;
        }
        if (IsUnsupportedFrame(marker)) {
            return kJpegNotSupported;
        }
        if (marker == 0x01) { // TEM stands alone
            continue;
        }
        result = ReadSegment();
        if (result != kJpegOk) {
            return result;
        }
        switch (marker) {
        case kMarkerSof0:
        case kMarkerSof1:
        case kMarkerSof2:
        case kMarkerSof3:
            result = ReadFrameHeader(marker);
            break;
        case kMarkerDht:
            result = ReadHuffmanTables();
            break;
        case kMarkerDqt:
            result = ReadQuantTables();
            break;
        case kMarkerDri:
            result = ReadRestartInterval();
            break;
        case kMarkerApp0:
            ReadApp0();
            break;
        case kMarkerApp1:
            ReadApp1();
            break;
        case kMarkerApp14:
            ReadApp14();
            break;
        case kMarkerCom:
            ReadComment();
            break;
        case kMarkerSos:
            result = ReadScanHeader();
            if (result != kJpegOk) {
                return result;
            }
            // The colour space is settled only now, when the application segments ahead of the
            // scan have been seen. The loop then stops with the reader at the scan's first data
            // byte.
            if (loop == MarkerLoop::Header) {
                FixColour();
                m_scanPending = true;
                return kJpegOk;
            }
            // Later scans are decoded on the spot, and the loop then looks for the marker behind
            // them.
            result = DecodeScan();
            break;
        default:
            break;
        }
        if (result != kJpegOk) {
            return result;
        }
    }
}

// Works on a copy of m_frame, so a header that fails half-way leaves the frame as it was. Starting
// from the copy also keeps a restart interval that was defined ahead of the frame header.
int CJpegDecoder::ReadFrameHeader(int marker)
{
    if (m_frame.defined) {
        return kJpegBadFrameHeader; // one frame per picture
    }
    const std::vector<uint8_t>& data = m_segment;
    if (data.size() < 6) {
        return kJpegBadFrameHeader;
    }
    // The frame is taken only once the whole header has proved sound.
    JpegFrame frame = m_frame;
    frame.precision = data[0];
    frame.height = Word(&data[1]);
    frame.width = Word(&data[3]);
    frame.componentCount = data[5];
    switch (marker) {
    case kMarkerSof0:
    case kMarkerSof1:
        frame.mode = marker == kMarkerSof0 ? kJpegModeBaseline : kJpegModeExtended;
        if (frame.precision != 8 && frame.precision != 12) {
            return kJpegNotSupported;
        }
        break;
    case kMarkerSof2:
        frame.mode = kJpegModeProgressive;
        if (frame.precision != 8) {
            return kJpegNotSupported;
        }
        break;
    default:
        frame.mode = kJpegModeLossless;
        if (frame.precision < 2 || frame.precision > 16) {
            return kJpegNotSupported;
        }
        break;
    }
    // Six fixed bytes are followed by three per component, so a three-component header must be
    // exactly 15 bytes long.
    if (frame.componentCount > 4 || data.size() != 6 + 3 * static_cast<size_t>(frame.componentCount)) {
        return kJpegBadFrameHeader;
    }
    frame.maxH = 1;
    frame.maxV = 1;
    for (int c = 0; c < frame.componentCount; ++c) {
        JpegComponent& component = frame.components[c];
        const uint8_t* entry = &data[6 + 3 * c];
        component.id = entry[0];
        // Both factors share a byte, horizontal in the high half: 0x21 means h = 2 and v = 1.
        component.h = entry[1] >> 4;
        component.v = entry[1] & 15;
        component.quantTable = entry[2];
        if (component.h < 1 || component.v < 1 || component.quantTable > 3) {
            return kJpegBadFrameHeader;
        }
        component.samplingProduct = component.h * component.v;
        frame.maxH = std::max(frame.maxH, component.h);
        frame.maxV = std::max(frame.maxV, component.v);
    }
    if (frame.componentCount == 1 && (frame.components[0].h != 1 || frame.components[0].v != 1)) {
        return kJpegBadSampling;
    }
    frame.sampling = frame.componentCount > 0 ? DeriveSampling(frame) : kJpegSampling444;

    // A lossless frame is coded sample by sample, the others in blocks of 8x8.
    const int unit = frame.mode == kJpegModeLossless ? 1 : 8;
    const JpegComponent& first = frame.components[0];
    frame.mcuWidth = unit * first.h;
    frame.mcuHeight = unit * first.v;
    // Rounds up to whole MCUs. At 4:2:0 a width of 100 gives 16-pixel MCUs, 7 of them across, and
    // an overhang of 112 - 100 = 12.
    frame.mcusAcross = (frame.width + frame.mcuWidth - 1) / frame.mcuWidth;
    frame.mcusDown = (frame.height + frame.mcuHeight - 1) / frame.mcuHeight;
    frame.overhangX = frame.mcuWidth * frame.mcusAcross - frame.width;
    frame.overhangY = frame.mcuHeight * frame.mcusDown - frame.height;
    frame.defined = true;
    m_frame = frame;
    return kJpegOk;
}

// One segment may hold several tables, each made of a class and number byte, 16 code counts and
// the symbols. Tables defined before a faulty one stay defined.
int CJpegDecoder::ReadHuffmanTables()
{
    const std::vector<uint8_t>& data = m_segment;
    size_t position = 0;
    while (position < data.size()) {
        const int tableClass = data[position] >> 4;
        const int number = data[position] & 15;
        if (number > 3 || position + 17 > data.size()) {
            return kJpegBadHuffmanTable;
        }
        const uint8_t* counts = &data[position + 1];
        size_t total = 0;
        for (int i = 0; i < 16; ++i) {
            total += counts[i];
        }
        // The sum of the counts is the number of symbol bytes that must follow, so it is checked
        // against the segment before Define reads them.
        if (total > 256 || position + 17 + total > data.size()) {
            return kJpegBadHuffmanTable;
        }
        CJpegHuffmanTable& table = tableClass == 0 ? m_dcTables[number] : m_acTables[number];
        const int result = table.Define(counts, &data[position + 17], tableClass == 0);
        if (result != kJpegOk) {
            return result;
        }
        // A table with 12 symbols takes 17 + 12 = 29 bytes.
        position += 17 + total;
    }
    return kJpegOk;
}

// A table takes 65 bytes with 8-bit values and 129 with 16-bit ones. Redefining a number does not
// affect components that have already latched their copy.
int CJpegDecoder::ReadQuantTables()
{
    const std::vector<uint8_t>& data = m_segment;
    size_t position = 0;
    while (position < data.size()) {
        const bool wide = (data[position] >> 4) != 0;
        const int number = data[position] & 15;
        const size_t size = wide ? 128 : 64;
        if (number > 3 || position + 1 + size > data.size()) {
            return kJpegBadQuantTable;
        }
        const uint8_t* values = &data[position + 1];
        for (int i = 0; i < 64; ++i) {
            // Values arrive in zigzag order and are stored at their place in the 8x8 block, the
            // same order the coefficients are kept in.
            m_quantTables[number][kJpegZigzag[i]] = static_cast<uint16_t>(wide ? Word(values + 2 * i) : values[i]);
        }
        m_quantDefined[number] = true;
        position += 1 + size;
    }
    return kJpegOk;
}

int CJpegDecoder::ReadRestartInterval()
{
    if (m_segment.size() != 2) {
        return kJpegBadRestartSegment;
    }
    // An interval of zero turns restarts off, which is what the scan code tests for.
    m_frame.restartInterval = Word(m_segment.data());
    return kJpegOk;
}

void CJpegDecoder::ReadApp0()
{
    const std::vector<uint8_t>& data = m_segment;
    if (StartsWith(data, "JFIF", 5)) {
        m_markers.jfif = true;
        // A shorter JFIF segment still counts as JFIF for the choice of colour; only its details
        // stay unset.
        if (data.size() >= 14) {
            m_markers.jfifVersion = Word(&data[5]);
            m_markers.jfifUnits = data[7];
            m_markers.jfifXDensity = Word(&data[8]);
            m_markers.jfifYDensity = Word(&data[10]);
            m_markers.jfifThumbWidth = data[12];
            m_markers.jfifThumbHeight = data[13];
        }
    } else if (StartsWith(data, "JFXX", 5)) {
        m_markers.jfxx = true;
        m_markers.jfxxCode = data.size() > 5 ? data[5] : 0;
    } else if (StartsWith(data, "AVI1", 4)) {
        m_markers.avi1 = true;
        m_markers.avi1Polarity = data.size() > 4 ? data[4] : 0;
    }
}

void CJpegDecoder::ReadApp1()
{
    if (StartsWith(m_segment, "Exif", 5)) {
        m_markers.exif = true;
        // The kept data starts behind the five identifier bytes that were compared.
        m_markers.exifData.assign(m_segment.begin() + 5, m_segment.end());
    }
}

void CJpegDecoder::ReadApp14()
{
    const std::vector<uint8_t>& data = m_segment;
    if (data.size() >= 12 && StartsWith(data, "Adobe", 5)) {
        m_markers.adobe = true;
        m_markers.adobeVersion = Word(&data[5]);
        m_markers.adobeFlags0 = Word(&data[7]);
        m_markers.adobeFlags1 = Word(&data[9]);
        m_markers.adobeTransform = data[11];
    }
}

void CJpegDecoder::ReadComment()
{
    m_markers.comment.assign(m_segment.begin(), m_segment.end());
    // Cuts the text at its first zero byte; without one the whole segment is kept.
    m_markers.comment.resize(std::strlen(m_markers.comment.c_str()));
}

// Matches the scan's components to the frame's by id and records their Huffman table numbers in
// m_frame. m_scan is replaced only when the whole header is accepted.
int CJpegDecoder::ReadScanHeader()
{
    const std::vector<uint8_t>& data = m_segment;
    if (data.empty()) {
        return kJpegBadScanHeader;
    }
    JpegScan scan;
    scan.componentCount = data[0];
    // One count byte, two bytes per component and three closing bytes: ten bytes for three
    // components.
    if (scan.componentCount < 1 || scan.componentCount > 4
        || data.size() != 4 + 2 * static_cast<size_t>(scan.componentCount)) {
        return kJpegBadScanHeader;
    }
    for (int i = 0; i < scan.componentCount; ++i) {
        const int id = data[1 + 2 * i];
        const int tables = data[2 + 2 * i];
        int index = -1;
        for (int c = 0; c < m_frame.componentCount && index < 0; ++c) {
            if (m_frame.components[c].id == id) {
                index = c;
            }
        }
        // Refuses an unknown id, a table number above 3 and a component that this scan has already
        // listed.
        if (index < 0 || (tables >> 4) > 3 || (tables & 15) > 3
            || std::find(scan.componentIndex.begin(), scan.componentIndex.begin() + i, index)
                != scan.componentIndex.begin() + i) {
            return kJpegBadScanHeader;
        }
        scan.componentIndex[i] = index;
        m_frame.components[index].dcTable = tables >> 4;
        m_frame.components[index].acTable = tables & 15;
    }
    const uint8_t* tail = &data[1 + 2 * scan.componentCount];
    // Lossless scans reuse these fields: DecodeLosslessScan takes the predictor from spectralStart
    // and the point transform from approxLow.
    scan.spectralStart = tail[0];
    scan.spectralEnd = tail[1];
    scan.approxHigh = tail[2] >> 4;
    scan.approxLow = tail[2] & 15;
    // Outside progressive mode a scan holds either one component or all of them; two out of three
    // is refused.
    if (scan.componentCount < m_frame.componentCount && scan.componentCount > 1
        && m_frame.mode != kJpegModeProgressive) {
        return kJpegNotSupported;
    }
    m_scan = scan;
    return kJpegOk;
}

// An Adobe segment outranks a JFIF one, and without either the component count decides. Three
// components are then assumed to be YCbCr only for 8-bit pictures that are not lossless; otherwise
// the colour stays unknown.
void CJpegDecoder::FixColour()
{
    const int count = m_frame.componentCount;
    int colour = kJpegColourUnknown;
    if (m_markers.adobe) {
        switch (m_markers.adobeTransform) {
        case 0:
            colour = count == 1 ? kJpegColourGrey
                                : (count == 3 ? kJpegColourRgb : (count == 4 ? kJpegColourCmyk : kJpegColourUnknown));
            break;
        case 1:
            colour = kJpegColourYCbCr;
            break;
        case 2:
            colour = kJpegColourYcck;
            break;
        default:
            break;
        }
    } else if (m_markers.jfif) {
        colour = count == 1 ? kJpegColourGrey : (count == 3 ? kJpegColourYCbCr : kJpegColourUnknown);
    } else if (count == 1) {
        colour = kJpegColourGrey;
    } else if (count == 3 && m_frame.mode != kJpegModeLossless && m_frame.precision == 8) {
        colour = kJpegColourYCbCr;
    }
    m_frame.colour = colour;
}
