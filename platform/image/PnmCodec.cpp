/*
 * Turns the text and binary picture formats P1 to P6 into a DIB and writes a DIB back as P5 or P6.
 * Decoding takes the kind from the magic, reads the header numbers as text, and weighs the claimed
 * size against the bytes at hand before the DIB is created. Bitmaps then go through a reader of
 * single bits or digits, grey and colour samples through one that scales them to bytes. When
 * decoding fails part way, the picture may already hold some rows.
 */
#include "Codecs.h"

#include "ByteStream.h"
#include "PictureLimits.h"
#include "TextHeader.h"

#include <algorithm>
#include <string>

namespace {

enum class PnmKind { Bitmap, Grey, Colour };

struct PnmFormat {
    PnmKind kind;
    bool binary;
};

// The digit gives both answers: 1 to 3 are text and 4 to 6 binary, in the same order of kinds. For
// '5', (5 - 1) % 3 = 1 picks Grey and 5 > 3 means binary.
bool FormatOf(InputBytes data, PnmFormat& format)
{
    // Three bytes are asked for although two are tested, because IsPnm reads data[2] after this
    // succeeds.
    if (data.size() < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6')
        return false;
    const int code = data[1] - '0';
    const PnmKind kinds[] = {PnmKind::Bitmap, PnmKind::Grey, PnmKind::Colour};
    format = PnmFormat{kinds[(code - 1) % 3], code > 3};
    return true;
}

// Reads the samples one after the other, as text or as 1- or 2-byte binary values.
class CSampleReader {
public:
    CSampleReader(InputBytes data, std::size_t start, bool binary, std::uint32_t maxValue)
        : m_text(data, start),
          m_data(data),
          m_position(start),
          m_binary(binary),
          m_maxValue(maxValue)
    {}

    // False means the data ran out or held no usable number. Text samples advance m_text and
    // binary ones m_position, so a reader uses just one of the two cursors.
    bool Read(BYTE& value)
    {
        std::uint32_t sample = 0;
        if (m_binary) {
            const std::size_t size = m_maxValue > 255 ? 2 : 1;
            // m_position must not pass the end of the data, or this unsigned difference would
            // wrap; it moves on only after this test.
            if (m_data.size() - m_position < size)
                return false;
            sample = size == 2 ? LoadU16BE(m_data.data() + m_position) : m_data[m_position];
            m_position += size;
        } else if (!m_text.ReadNumber(sample, m_maxValue)) {
            return false;
        }
        // Scales to 0..255, rounding to nearest: with a maximum of 15, a sample of 7 gives (1785 +
        // 7) / 15 = 119. Binary samples above the maximum are clamped to it. The maximum must not
        // be zero, and at 65535 the product still fits 32 bits.
        value = static_cast<BYTE>((std::min(sample, m_maxValue) * 255 + m_maxValue / 2) / m_maxValue);
        return true;
    }

private:
    CTextHeader m_text;
    InputBytes m_data;
    std::size_t m_position;
    bool m_binary;
    std::uint32_t m_maxValue;
};

bool ReadBitmapRows(InputBytes data, std::size_t start, bool binary, DecodedPicture& picture)
{
    const int width = picture.dib.Width();
    // Binary rows start on a byte boundary: ten pixels take (10 + 7) / 8 = 2 bytes, the last six
    // bits unused.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    CTextHeader text(data, start);
    for (int y = 0; y < picture.dib.Height(); ++y) {
        BYTE* out = picture.dib.RowFromTop(y);
        for (int x = 0; x < width; ++x) {
            int black = 0;
            if (binary) {
                const std::size_t at = start + rowBytes * y + x / 8;
                if (at >= data.size())
                    return false;
                // The leftmost pixel is the highest bit.
                black = data[at] >> (7 - x % 8) & 1;
            } else {
                BYTE digit = 0;
                // Digits are taken one at a time, not as numbers, since they may stand without
                // spaces: "0110" is four pixels.
                if (!text.SkipSpace() || !text.ReadByte(digit) || (digit != '0' && digit != '1'))
                    return false;
                black = digit - '0';
            }
            // A set bit is black, the reverse of the grey palette, where 0 is black.
            out[x] = black != 0 ? 0 : 255;
        }
    }
    return true;
}

} // namespace

// Stricter than FormatOf: white space or a comment must follow the digit, so that text that merely
// begins with "P3x" is not claimed.
bool IsPnm(InputBytes data)
{
    PnmFormat format{};
    return FormatOf(data, format)
        && (data[2] == ' ' || data[2] == '\t' || data[2] == '\n' || data[2] == '\r' || data[2] == '#');
}

bool DecodePnm(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    PnmFormat format{};
    if (!FormatOf(data, format))
        return false;
    CTextHeader header(data, 2);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Bitmaps have no maximum in their header, so this stays 1 for them.
    std::uint32_t maxValue = 1;
    // The upper limit keeps a binary sample within two bytes, and zero is refused because
    // CSampleReader divides by the maximum.
    if (!header.ReadNumber(width, kMaxPictureSide) || !header.ReadNumber(height, kMaxPictureSide)
        || (format.kind != PnmKind::Bitmap && (!header.ReadNumber(maxValue, 65535) || maxValue == 0))
        || !options.bounds.AllowsSize(width, height))
        return false;
    // A binary raster starts after exactly one white-space byte.
    BYTE separator = 0;
    if (format.binary && !header.ReadByte(separator))
        return false;
    const std::size_t start = header.Position();
    const bool colour = format.kind == PnmKind::Colour;
    const int channels = colour ? 3 : 1;
    // Every sample takes at least a byte (binary bits an eighth), so a header cannot ask for more than is there.
    const std::uint64_t needed = format.kind == PnmKind::Bitmap && format.binary
        ? (static_cast<std::uint64_t>(width) + 7) / 8 * height
        : static_cast<std::uint64_t>(width) * height * channels * (format.binary && maxValue > 255 ? 2 : 1);
    // Tested before Create, so a short file with a huge header costs no pixel memory. For text it
    // is only a lower bound, and the readers can still run out.
    if (data.size() - start < needed
        || !picture.dib.Create(static_cast<int>(width), static_cast<int>(height), colour ? 24 : 8))
        return false;
    if (!colour)
        picture.dib.SetGreyPalette();
    if (format.kind == PnmKind::Bitmap)
        return ReadBitmapRows(data, start, format.binary, picture);

    CSampleReader samples(data, start, format.binary, maxValue);
    for (std::uint32_t y = 0; y < height; ++y) {
        BYTE* out = picture.dib.RowFromTop(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x) {
            // The file gives red, green, blue while the DIB row holds blue first, so the channels
            // are filled backwards.
            for (int c = channels - 1; c >= 0; --c) {
                if (!samples.Read(out[x * channels + c]))
                    return false;
            }
        }
    }
    return true;
}

// Grey needs both 8 bits and a grey palette; other pictures are written as colour, looked up
// through ColourAt. The alpha is not written.
bool EncodePnm(const CDib& dib, AlphaBytes, EncodedBytes& out)
{
    const bool grey = dib.Bpp() == 8 && dib.HasGreyPalette();
    const std::string header = std::string(grey ? "P5\n" : "P6\n") + std::to_string(dib.Width()) + " "
        + std::to_string(dib.Height()) + "\n255\n";
    out.assign(header.begin(), header.end());
    // The file wants the top row first, and ColourAt counts rows from the bottom.
    for (int y = dib.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < dib.Width(); ++x) {
            const RGBQUAD colour = dib.ColourAt(x, y);
            if (grey) {
                AppendU8(out, colour.rgbRed);
                continue;
            }
            AppendU8(out, colour.rgbRed);
            AppendU8(out, colour.rgbGreen);
            AppendU8(out, colour.rgbBlue);
        }
    }
    return true;
}
