/*
 * Builds JPEG streams in memory and the reference samples that a decoder's output can be compared
 * with. One route drives libjpeg-turbo; the other writes lossless and 12-bit streams by hand,
 * sending Huffman symbols and value bits through a bit writer that appends to the same byte vector
 * as the marker helpers. Because that vector is shared, the bit writer must be flushed before a
 * marker follows coded data. The functions that edit segments walk finished streams and expect
 * them to be well formed. Generated pictures and planes depend only on the arguments and the seed.
 */
#include "JpegTestPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <stdexcept>

#include <jpeglib.h>

namespace mlt::jpeg::test {

namespace {

// Maps a position in the stream's zigzag order to the natural index, row * 8 + column: position 2
// gives 8, the first coefficient of the second row.
constexpr uint8_t kZigzag[64] = {0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34,
    27, 20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38,
    31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// A small deterministic generator, so that pictures are the same on every run.
class Random {
public:
    explicit Random(unsigned seed) : m_state(seed * 2654435761u + 12345u) {}
    unsigned Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped.
        return m_state >> 8;
    }

private:
    unsigned m_state;
};

// Installed as error_exit, which libjpeg requires never to return. Aborting stops the program
// instead of letting a failed reference pass for a picture.
[[noreturn]] void TurboError(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    std::fprintf(stderr, "libjpeg-turbo: %s\n", message);
    std::abort();
}

J_COLOR_SPACE TurboSpace(TurboColour colour)
{
    switch (colour) {
    case TurboColour::Grey:
        return JCS_GRAYSCALE;
    case TurboColour::YCbCr:
        return JCS_YCbCr;
    case TurboColour::Rgb:
        return JCS_RGB;
    case TurboColour::Cmyk:
        return JCS_CMYK;
    case TurboColour::Ycck:
        return JCS_YCCK;
    }
    return JCS_UNKNOWN;
}

// Offsets of each marker's 0xFF byte, walking over entropy-coded data too.
std::vector<size_t> MarkerOffsets(const Bytes& jpeg)
{
    std::vector<size_t> offsets;
    // Skips the start-of-image marker, which has no length field.
    size_t position = 2;
    bool inScan = false;
    while (position + 1 < jpeg.size()) {
        // 0xFF followed by 0x00 is a stuffed data byte, and 0xFF before another 0xFF is fill.
        // Restart markers inside a scan carry no length, so treating them as segments would jump
        // to a false position.
        if (jpeg[position] != 0xFF || jpeg[position + 1] == 0x00 || jpeg[position + 1] == 0xFF
            || (inScan && jpeg[position + 1] >= 0xD0 && jpeg[position + 1] <= 0xD7)) {
            ++position;
            continue;
        }
        const int marker = jpeg[position + 1];
        offsets.push_back(position);
        if (marker == 0xD9) {
            break;
        }
        // The length counts its own two bytes but not the marker's: a length of 16 moves the walk
        // on by 18.
        const size_t length = (jpeg[position + 2] << 8) | jpeg[position + 3];
        position += 2 + length;
        // After a scan header the walk goes byte by byte through the coded data until the next
        // real marker, so streams with several scans work too.
        inScan = marker == 0xDA;
    }
    return offsets;
}

// The marker at the offset must be one that carries a length field, since the two bytes after it
// are read as such.
size_t SegmentEnd(const Bytes& jpeg, size_t offset)
{
    return offset + 2 + ((jpeg[offset + 2] << 8) | jpeg[offset + 3]);
}

// Writes entropy-coded bits with stuffed zero bytes.
class BitWriter {
public:
    explicit BitWriter(Bytes& out) : m_out(out) {}
    // Appends the low count bits, highest first, and emits full bytes at once. Fewer than eight
    // bits stay pending between calls, so a count up to 32 fits the accumulator. Older bits above
    // the pending ones fall away in the cast to a byte.
    void Put(uint32_t bits, int count)
    {
        m_accumulator = (m_accumulator << count) | (bits & ((uint64_t{1} << count) - 1));
        m_count += count;
        while (m_count >= 8) {
            const uint8_t byte = static_cast<uint8_t>(m_accumulator >> (m_count - 8));
            m_out.push_back(byte);
            // A data byte 0xFF would look like the start of a marker; the zero after it tells a
            // decoder that it is data.
            if (byte == 0xFF) {
                m_out.push_back(0x00);
            }
            m_count -= 8;
        }
    }
    // Fills the last byte with one bits: with 3 bits pending, five ones are added. With nothing
    // pending no byte is written, so a second call adds nothing.
    void Flush()
    {
        if (m_count > 0) {
            Put(0x7F, 8 - m_count);
        }
        m_accumulator = 0;
    }

private:
    Bytes& m_out;
    uint64_t m_accumulator = 0;
    int m_count = 0;
};

// A code in which every symbol has the same length: simple to write and to check.
struct FlatCode {
    std::vector<uint8_t> symbols;
    int length = 0;

    explicit FlatCode(std::vector<uint8_t> values) : symbols(std::move(values))
    {
        length = 1;
        // 2^length must exceed the number of symbols: 16 symbols get 5 bits rather than 4, and the
        // 242 of AcCode get 8.
        while ((1u << length) <= symbols.size()) {
            ++length; // keeps the all-ones code unused
        }
    }
    void Write(BitWriter& writer, int symbol) const
    {
        // The position in the list is the code itself, because JPEG assigns codes of one length in
        // ascending order from zero. The symbol must be in the list; a missing one would be
        // written as an unassigned code.
        const auto found = std::find(symbols.begin(), symbols.end(), static_cast<uint8_t>(symbol));
        writer.Put(static_cast<uint32_t>(found - symbols.begin()), length);
    }
    // Writes sixteen counts, one per code length, and then the symbols in code order. A count is
    // one byte, which is enough for the 242 symbols of the largest table used here.
    void AppendTable(Bytes& out, int tableClass, int number) const
    {
        out.push_back(static_cast<uint8_t>((tableClass << 4) | number));
        for (int l = 1; l <= 16; ++l) {
            out.push_back(static_cast<uint8_t>(l == length ? symbols.size() : 0));
        }
        out.insert(out.end(), symbols.begin(), symbols.end());
    }
};

void AppendMarker(Bytes& out, int marker)
{
    out.push_back(0xFF);
    out.push_back(static_cast<uint8_t>(marker));
}

void AppendSegment(Bytes& out, int marker, const Bytes& data)
{
    AppendMarker(out, marker);
    // The length includes its own two bytes, so the data can have at most 65533 bytes before the
    // field wraps.
    const size_t length = data.size() + 2;
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), data.begin(), data.end());
}

Bytes JfifSegmentData()
{
    return {'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 0, 0};
}

// Magnitude category and its bits of a difference, as the entropy coder writes them.
int Category(int value)
{
    // 5 and -5 both need three bits and give 3; 0 gives 0.
    int magnitude = std::abs(value);
    int size = 0;
    while (magnitude != 0) {
        ++size;
        magnitude >>= 1;
    }
    return size;
}

// Negative values are stored as value + 2^size - 1, which starts with a zero bit where positive
// values start with a one: at size 3, 5 is 101 and -5 becomes 2, or 010. The size must be the
// value's Category.
void PutValue(BitWriter& writer, int value, int size)
{
    if (size > 0) {
        writer.Put(static_cast<uint32_t>(value < 0 ? value + (1 << size) - 1 : value), size);
    }
}

FlatCode DcCode(int maxCategory)
{
    std::vector<uint8_t> symbols;
    for (int s = 0; s <= maxCategory; ++s) {
        symbols.push_back(static_cast<uint8_t>(s));
    }
    return FlatCode(symbols);
}

// 0x00 ends a block and 0xF0 stands for sixteen zeros. The others hold a zero run of 0 to 15 in
// the high four bits and a category of 1 to 15 in the low four, which makes 2 + 16 * 15 = 242
// symbols.
FlatCode AcCode()
{
    std::vector<uint8_t> symbols = {0x00, 0xF0};
    for (int run = 0; run < 16; ++run) {
        for (int size = 1; size <= 15; ++size) {
            symbols.push_back(static_cast<uint8_t>(run << 4 | size));
        }
    }
    return FlatCode(symbols);
}

void AppendRestartInterval(Bytes& out, int interval)
{
    if (interval > 0) {
        AppendSegment(out, 0xDD, {static_cast<uint8_t>(interval >> 8), static_cast<uint8_t>(interval)});
    }
}

// The flush comes first, as bits still pending would otherwise land behind the marker. The number
// goes back to 0 after 7. Callers must reset their own prediction state.
void AppendRestartMarker(Bytes& out, BitWriter& writer, int& number)
{
    writer.Flush();
    AppendMarker(out, 0xD0 + number);
    number = (number + 1) & 7;
}

} // namespace

Picture MakePicture(int width, int height, int channels, unsigned seed)
{
    Picture picture{width, height, channels, {}};
    picture.samples.resize(static_cast<size_t>(width) * height * channels);
    Random random(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const double phase = (c + 1) * 0.7;
                double value = 128 + 90 * std::sin(x * 0.045 * (c + 1) + phase) * std::cos(y * 0.031 + phase);
                // Tiles of 13 by 11 pixels drift across the 8x8 blocks, so their edges fall at
                // changing places within them. The wave's range of 38 to 218 turns into 232.2 down
                // to 124.2 here.
                if (((x / 13) + (y / 11) + c) % 5 == 0) {
                    value = 255 - value * 0.6; // hard edges
                }
                // Noise from -10 to 10; the cast comes before the subtraction because unsigned
                // arithmetic would wrap below zero. One number is drawn per sample, so reordering
                // the loops changes the picture.
                value += static_cast<int>(random.Next() % 21) - 10;
                picture.samples[(static_cast<size_t>(y) * width + x) * channels + c]
                    = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
            }
        }
    }
    return picture;
}

Bytes EncodeWithTurbo(const Picture& picture, const TurboEncoding& encoding)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    errors.error_exit = TurboError;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, the library allocates one with malloc and enlarges it as needed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = picture.channels;
    info.in_color_space = picture.channels == 1 ? JCS_GRAYSCALE : (picture.channels == 3 ? JCS_RGB : JCS_CMYK);
    // The order matters: the defaults depend on in_color_space, and jpeg_set_colorspace resets the
    // sampling factors and the JFIF and Adobe flags, so changes to these must follow it.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, TurboSpace(encoding.colour));
    jpeg_set_quality(&info, encoding.quality, TRUE);
    for (int c = 0; c < info.num_components; ++c) {
        const bool likeFirst = c == 0 || c == 3;
        info.comp_info[c].h_samp_factor = likeFirst ? encoding.h : 1;
        info.comp_info[c].v_samp_factor = likeFirst ? encoding.v : 1;
    }
    info.optimize_coding = encoding.optimise ? TRUE : FALSE;
    info.restart_interval = static_cast<unsigned>(encoding.restartInterval);
    if (encoding.progressive) {
        jpeg_simple_progression(&info);
    }
    // Declared outside the condition because info keeps a pointer to it until the compression is
    // finished.
    jpeg_scan_info scans[4] = {};
    if (encoding.separateScans) {
        for (int c = 0; c < info.num_components; ++c) {
            scans[c].comps_in_scan = 1;
            scans[c].component_index[0] = c;
            // Coefficients 0 to 63 at full precision make each scan a sequential one. This script
            // replaces the one from jpeg_simple_progression, so separateScans wins over
            // progressive.
            scans[c].Se = 63;
        }
        info.scan_info = scans;
        info.num_scans = info.num_components;
    }
    if (!encoding.jfif) {
        info.write_JFIF_header = FALSE;
    }
    // Comes last, so it wins over a false jfif.
    if (encoding.forceJfif) {
        info.write_JFIF_header = TRUE;
    }
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = static_cast<size_t>(picture.width) * picture.channels;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.samples.data() + info.next_scanline * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The final address and size are stored by jpeg_finish_compress, so the copy must follow it.
    // The buffer is outside the library's pools, survives the destroy call and has to be freed
    // here.
    Bytes result(buffer, buffer + size);
    std::free(buffer);
    return result;
}

TurboDecoded DecodeWithTurbo(const Bytes& jpeg, TurboOutput output, int scaleDenominator, bool treatAsRgb)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = TurboError;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // Set after jpeg_read_header, which fills in defaults from the markers and would overwrite
    // these choices, and before jpeg_start_decompress, which acts on them.
    info.out_color_space
        = output == TurboOutput::Grey ? JCS_GRAYSCALE : (output == TurboOutput::Rgb ? JCS_RGB : JCS_CMYK);
    if (treatAsRgb) {
        info.jpeg_color_space = JCS_RGB;
    }
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(scaleDenominator);
    jpeg_start_decompress(&info);
    TurboDecoded decoded;
    // The scaled size is known only after jpeg_start_decompress and is rounded up: a width of 17
    // at 1/8 gives 3.
    decoded.width = static_cast<int>(info.output_width);
    decoded.height = static_cast<int>(info.output_height);
    decoded.channels = info.output_components;
    const size_t rowBytes = static_cast<size_t>(decoded.width) * decoded.channels;
    decoded.samples.resize(rowBytes * decoded.height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = decoded.samples.data() + info.output_scanline * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return decoded;
}

// Copies the stretches between matching segments; copied marks where the next stretch starts.
// Without a match the input comes back unchanged.
Bytes RemoveSegments(const Bytes& jpeg, int marker)
{
    Bytes result(jpeg.begin(), jpeg.begin() + 2);
    size_t copied = 2;
    for (size_t offset : MarkerOffsets(jpeg)) {
        if (jpeg[offset + 1] == marker) {
            result.insert(result.end(), jpeg.begin() + copied, jpeg.begin() + offset);
            copied = SegmentEnd(jpeg, offset);
        }
    }
    result.insert(result.end(), jpeg.begin() + copied, jpeg.end());
    return result;
}

Bytes InsertSegment(const Bytes& jpeg, int marker, const Bytes& data)
{
    Bytes result(jpeg.begin(), jpeg.begin() + 2);
    AppendSegment(result, marker, data);
    result.insert(result.end(), jpeg.begin() + 2, jpeg.end());
    return result;
}

// Since the walk jumps over segment contents, a marker-like byte pair inside one, such as in a
// thumbnail, is not found.
int FindMarker(const Bytes& jpeg, int marker)
{
    for (size_t offset : MarkerOffsets(jpeg)) {
        if (jpeg[offset + 1] == marker) {
            return static_cast<int>(offset);
        }
    }
    return -1;
}

std::vector<Plane> MakeLosslessPlanes(
    int width, int height, int components, const LosslessEncoding& encoding, unsigned seed)
{
    // Rounds up to whole MCUs: a width of 17 with h = 2 gives 9, so full-size planes are 18 wide
    // and the others 9.
    const int mcusAcross = (width + encoding.h - 1) / encoding.h;
    const int mcusDown = (height + encoding.v - 1) / encoding.v;
    const int maxSample = (1 << (encoding.precision - encoding.pointTransform)) - 1;
    Random random(seed);
    std::vector<Plane> planes;
    for (int c = 0; c < components; ++c) {
        Plane plane;
        const bool full = c == 0 || c == 3;
        plane.width = mcusAcross * (full ? encoding.h : 1);
        plane.height = mcusDown * (full ? encoding.v : 1);
        plane.samples.resize(static_cast<size_t>(plane.width) * plane.height);
        for (int y = 0; y < plane.height; ++y) {
            for (int x = 0; x < plane.width; ++x) {
                const double wave = 0.5 + 0.4 * std::sin(x * 0.21 + c) * std::cos(y * 0.17);
                const int noise = static_cast<int>(random.Next() % 7) - 3;
                // The wave stays within 0.1 to 0.9 of the range, but with few bits the noise can
                // leave it: with maxSample 15, 1 - 3 is clamped to 0.
                const int value = std::clamp(static_cast<int>(wave * maxSample) + noise, 0, maxSample);
                // The low bits are left zero, so the encoder's right shift loses nothing and
                // decoded samples can match exactly.
                plane.samples[static_cast<size_t>(y) * plane.width + x]
                    = static_cast<uint16_t>(value << encoding.pointTransform);
            }
        }
        planes.push_back(std::move(plane));
    }
    return planes;
}

// The planes need the padded sizes that MakeLosslessPlanes gives for the same encoding, because
// interleaved scans read whole MCUs. All components share one Huffman table.
Bytes EncodeLossless(const std::vector<Plane>& planes, int width, int height, const LosslessEncoding& encoding)
{
    const int components = static_cast<int>(planes.size());
    const int precision = encoding.precision;
    const int pt = encoding.pointTransform;
    const int mcusAcross = (width + encoding.h - 1) / encoding.h;
    const int mcusDown = (height + encoding.v - 1) / encoding.v;
    auto factorH = [&](int c) { return c == 0 || c == 3 ? encoding.h : 1; };
    auto factorV = [&](int c) { return c == 0 || c == 3 ? encoding.v : 1; };

    Bytes out;
    AppendMarker(out, 0xD8);
    if (encoding.jfif) {
        AppendSegment(out, 0xE0, JfifSegmentData());
    }
    Bytes frame = {static_cast<uint8_t>(precision), static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
        static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), static_cast<uint8_t>(components)};
    for (int c = 0; c < components; ++c) {
        frame.push_back(static_cast<uint8_t>(c + 1));
        frame.push_back(static_cast<uint8_t>(factorH(c) << 4 | factorV(c)));
        frame.push_back(0);
    }
    AppendSegment(out, 0xC3, frame);
    const FlatCode code = DcCode(16);
    Bytes tables;
    code.AppendTable(tables, 0, 0);
    AppendSegment(out, 0xC4, tables);
    AppendRestartInterval(out, encoding.restartInterval);

    auto writeScan = [&](const std::vector<int>& scanComponents) {
        Bytes header = {static_cast<uint8_t>(scanComponents.size())};
        for (int c : scanComponents) {
            header.push_back(static_cast<uint8_t>(c + 1));
            header.push_back(0);
        }
        header.push_back(static_cast<uint8_t>(encoding.predictor));
        header.push_back(0);
        header.push_back(static_cast<uint8_t>(pt));
        AppendSegment(out, 0xDA, header);

        BitWriter writer(out);
        // The row of each component at which prediction starts afresh. Only rows are tracked, so a
        // restart has to fall on the start of a row; hence the rule that the interval is a
        // multiple of the MCUs in a row.
        std::vector<int> firstRow(components, 0);
        // Half the range of the shifted samples: 128 for 8 bits, 512 for 12 bits with a point
        // transform of 2.
        const int initial = 1 << (precision - pt - 1);
        auto encodeSample = [&](int c, int x, int y) {
            const Plane& plane = planes[c];
            // Neighbours come from the source plane; as the coding is lossless, they equal what a
            // decoder has rebuilt by then.
            auto at = [&](int column, int row) { return plane.samples[row * plane.width + column] >> pt; };
            int prediction;
            // The first row after a start or restart predicts from the left only. Later rows take
            // the sample above in column 0 and the chosen predictor after that.
            if (y == firstRow[c]) {
                prediction = x == 0 ? initial : at(x - 1, y);
            } else if (x == 0) {
                prediction = at(x, y - 1);
            } else {
                const int a = at(x - 1, y);
                const int b = at(x, y - 1);
                const int cc = at(x - 1, y - 1);
                const int predictions[8]
                    = {0, a, b, cc, a + b - cc, a + ((b - cc) >> 1), b + ((a - cc) >> 1), (a + b) >> 1};
                prediction = predictions[encoding.predictor];
            }
            // Differences are taken modulo 65536 and moved into -32768 to 32767: sample 65535 with
            // prediction 0 is coded as -1, which a decoder undoes with the same wrap.
            int difference = (at(x, y) - prediction) & 0xFFFF;
            if (difference >= 32768) {
                difference -= 65536;
            }
            // Category 16 stands for this single value and has no extra bits.
            if (difference == -32768) {
                code.Write(writer, 16);
                return;
            }
            const int size = Category(difference);
            code.Write(writer, size);
            PutValue(writer, difference, size);
        };

        int restartNumber = 0;
        int mcuCount = 0;
        // Runs before each MCU, so no marker precedes the first or follows the last. With rowScale
        // 0 the row counts MCU rows and is turned into a sample row: MCU row 3 with v = 2 becomes
        // 6. With 1 it already is a sample row.
        auto maybeRestart = [&](int row, int rowScale) {
            if (encoding.restartInterval > 0 && mcuCount > 0 && mcuCount % encoding.restartInterval == 0) {
                AppendRestartMarker(out, writer, restartNumber);
                for (int c : scanComponents) {
                    firstRow[c] = row * (rowScale == 0 ? factorV(c) : 1);
                }
            }
            ++mcuCount;
        };
        // With one component an MCU is a single sample and the padding is not coded: for a width
        // of 17 and h = 2, component 0 codes 17 of its 18 columns and component 1 all 9.
        if (scanComponents.size() == 1) {
            const int c = scanComponents[0];
            const int usedWidth = (width * factorH(c) + encoding.h - 1) / encoding.h;
            const int usedHeight = (height * factorV(c) + encoding.v - 1) / encoding.v;
            for (int y = 0; y < usedHeight; ++y) {
                for (int x = 0; x < usedWidth; ++x) {
                    maybeRestart(y, 1);
                    encodeSample(c, x, y);
                }
            }
        } else {
            for (int my = 0; my < mcusDown; ++my) {
                for (int mx = 0; mx < mcusAcross; ++mx) {
                    maybeRestart(my, 0);
                    for (int c : scanComponents) {
                        for (int by = 0; by < factorV(c); ++by) {
                            for (int bx = 0; bx < factorH(c); ++bx) {
                                encodeSample(c, mx * factorH(c) + bx, my * factorV(c) + by);
                            }
                        }
                    }
                }
            }
        }
        writer.Flush();
    };
    if (encoding.interleaved) {
        std::vector<int> all;
        for (int c = 0; c < components; ++c) {
            all.push_back(c);
        }
        writeScan(all);
    } else {
        for (int c = 0; c < components; ++c) {
            writeScan({c});
        }
    }
    AppendMarker(out, 0xD9);
    return out;
}

// All components need the same block grid, since each MCU takes one block from each and the count
// comes from component 0. The grid must cover the width and height rounded up to multiples of 8.
Bytes EncodeExtended12(int width, int height, const std::vector<Extended12Component>& components,
    const std::vector<uint16_t>& quant, bool jfif, int restartInterval)
{
    Bytes out;
    AppendMarker(out, 0xD8);
    if (jfif) {
        AppendSegment(out, 0xE0, JfifSegmentData());
    }
    Bytes quantData = {0x10};
    for (int i = 0; i < 64; ++i) {
        quantData.push_back(static_cast<uint8_t>(quant[kZigzag[i]] >> 8));
        quantData.push_back(static_cast<uint8_t>(quant[kZigzag[i]]));
    }
    AppendSegment(out, 0xDB, quantData);
    const int count = static_cast<int>(components.size());
    Bytes frame = {12, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
        static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), static_cast<uint8_t>(count)};
    for (int c = 0; c < count; ++c) {
        frame.insert(frame.end(), {static_cast<uint8_t>(c + 1), 0x11, 0});
    }
    AppendSegment(out, 0xC1, frame);
    // The tables stop at category 15, so DC differences and AC values must stay within -32767 to
    // 32767.
    const FlatCode dc = DcCode(15);
    const FlatCode ac = AcCode();
    Bytes tables;
    dc.AppendTable(tables, 0, 0);
    ac.AppendTable(tables, 1, 0);
    AppendSegment(out, 0xC4, tables);
    AppendRestartInterval(out, restartInterval);
    Bytes scan = {static_cast<uint8_t>(count)};
    for (int c = 0; c < count; ++c) {
        scan.insert(scan.end(), {static_cast<uint8_t>(c + 1), 0x00});
    }
    scan.insert(scan.end(), {0, 63, 0});
    AppendSegment(out, 0xDA, scan);

    BitWriter writer(out);
    std::vector<int> predictions(count, 0);
    int restartNumber = 0;
    const int mcus = components[0].blocksAcross * components[0].blocksDown;
    for (int mcu = 0; mcu < mcus; ++mcu) {
        if (restartInterval > 0 && mcu > 0 && mcu % restartInterval == 0) {
            AppendRestartMarker(out, writer, restartNumber);
            // A decoder clears its DC predictions at a restart marker, so they must be cleared
            // here too.
            std::fill(predictions.begin(), predictions.end(), 0);
        }
        for (int c = 0; c < count; ++c) {
            const int16_t* block = components[c].coefficients.data() + static_cast<size_t>(mcu) * 64;
            const int difference = block[0] - predictions[c];
            predictions[c] = block[0];
            dc.Write(writer, Category(difference));
            PutValue(writer, difference, Category(difference));
            int run = 0;
            for (int k = 1; k < 64; ++k) {
                const int value = block[kZigzag[k]];
                if (value == 0) {
                    ++run;
                    continue;
                }
                // A symbol has only four bits for the run: 35 zeros before a 3 become 0xF0, 0xF0
                // and then 0x32 with the bits 11.
                for (; run >= 16; run -= 16) {
                    ac.Write(writer, 0xF0);
                }
                ac.Write(writer, run << 4 | Category(value));
                PutValue(writer, value, Category(value));
                run = 0;
            }
            // One symbol covers all trailing zeros. If coefficient 63 is not zero the block is
            // already full, and an end symbol would be read as part of the next block.
            if (run > 0) {
                ac.Write(writer, 0x00);
            }
        }
    }
    writer.Flush();
    AppendMarker(out, 0xD9);
    return out;
}

// Takes coefficients and quantisers in natural order, as EncodeExtended12 does, so both can be
// given the same arrays. out must have room for 64 values.
void ReferenceIdct12(const int16_t* coefficients, const std::vector<uint16_t>& quant, int* out)
{
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            double sum = 0;
            for (int v = 0; v < 8; ++v) {
                for (int u = 0; u < 8; ++u) {
                    const double cu = u == 0 ? std::sqrt(0.5) : 1.0;
                    const double cv = v == 0 ? std::sqrt(0.5) : 1.0;
                    sum += cu * cv * coefficients[v * 8 + u] * quant[v * 8 + u]
                        * std::cos((2 * x + 1) * u * std::numbers::pi / 16)
                        * std::cos((2 * y + 1) * v * std::numbers::pi / 16);
                }
            }
            // 2048 undoes the level shift of 12-bit samples, and floor after adding 0.5 rounds
            // halves upwards. A lone first coefficient of 8 with quantiser 1 gives a sum of 4 and
            // so 2049 in all 64 places.
            out[y * 8 + x] = std::clamp(static_cast<int>(std::floor(sum / 4 + 0.5)) + 2048, 0, 4095);
        }
    }
}

} // namespace mlt::jpeg::test
