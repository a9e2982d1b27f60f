/*
 * Converts between PGX samples and an 8-bit grey bitmap. Decoding reads the text header field by
 * field, confirms that enough sample bytes follow it, then brings samples of 1 to 16 bits, signed
 * or not, to the range 0 to 255. Encoding always writes unsigned 8-bit samples, weighting colours
 * into grey, and ignores the alpha channel.
 */
#include "Codecs.h"

#include "ByteStream.h"
#include "PictureLimits.h"
#include "TextHeader.h"

#include <cstring>
#include <string>

// PGX: the grey component files of the JPEG 2000 conformance suite. "PG", the byte order ("ML" big-endian,
// "LM" little-endian), an optional sign, the bit depth, width and height, one line end, then the samples.

bool IsPgx(InputBytes data)
{
    return data.size() >= 5 && data[0] == 'P' && data[1] == 'G' && (data[2] == ' ' || data[2] == '\t');
}

bool DecodePgx(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    if (!IsPgx(data))
        return false;
    CTextHeader header(data, 2);
    BYTE first = 0;
    BYTE second = 0;
    if (!header.SkipSpace() || !header.ReadByte(first) || !header.ReadByte(second))
        return false;
    const bool bigEndian = first == 'M' && second == 'L';
    if (!bigEndian && !(first == 'L' && second == 'M'))
        return false;
    // The sign may stand alone or touch the depth.
    bool isSigned = false;
    if (!header.SkipSpace())
        return false;
    // Reading goes on in a copy, so a byte that is no sign stays unread in `header` and can start
    // the depth.
    CTextHeader peek = header;
    BYTE sign = 0;
    if (peek.ReadByte(sign) && (sign == '+' || sign == '-')) {
        isSigned = sign == '-';
        header = peek;
    }
    std::uint32_t depth = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    BYTE lineEnd = 0;
    if (!header.ReadNumber(depth, 16) || depth == 0 || !header.ReadNumber(width, kMaxPictureSide)
        || !header.ReadNumber(height, kMaxPictureSide) || !options.bounds.AllowsSize(width, height)
        || !header.ReadByte(lineEnd))
        return false;
    // Exactly one byte after the height has been consumed, and the samples start at the next.
    const std::size_t start = header.Position();
    const std::size_t sampleBytes = depth > 8 ? 2 : 1;
    if (data.size() - start < static_cast<std::uint64_t>(width) * height * sampleBytes)
        return false;
    if (!picture.dib.Create(static_cast<int>(width), static_cast<int>(height), 8))
        return false;
    picture.dib.SetGreyPalette();
    const std::uint32_t maximum = (1u << depth) - 1;
    const BYTE* in = data.data() + start;
    for (std::uint32_t y = 0; y < height; ++y) {
        BYTE* out = picture.dib.RowFromTop(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x, in += sampleBytes) {
            std::uint32_t sample = sampleBytes == 1 ? in[0] : bigEndian ? LoadU16BE(in) : LoadU16LE(in);
            sample &= maximum;
            // Adding half the range turns two's complement into an unsigned order: at depth 8,
            // -128 becomes 0, 0 becomes 128 and 127 becomes 255.
            if (isSigned)
                sample = (sample + (1u << (depth - 1))) & maximum;
            // Half the maximum is added to round to nearest: at depth 4, sample 7 gives (1785 + 7)
            // / 15 = 119. At depth 16 the product still fits 32 bits.
            out[x] = static_cast<BYTE>((sample * 255 + maximum / 2) / maximum);
        }
    }
    return true;
}

bool EncodePgx(const CDib& dib, AlphaBytes, EncodedBytes& out)
{
    const std::string header = "PG ML +8 " + std::to_string(dib.Width()) + " " + std::to_string(dib.Height()) + "\n";
    out.assign(header.begin(), header.end());
    // ColourAt counts rows from the bottom, and the file wants the top row first.
    for (int y = dib.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < dib.Width(); ++x) {
            const RGBQUAD colour = dib.ColourAt(x, y);
            // The weights add up to 256, so white stays 255; pure red becomes 77.
            AppendU8(out, (colour.rgbRed * 77 + colour.rgbGreen * 150 + colour.rgbBlue * 29 + 128) >> 8);
        }
    }
    return true;
}
