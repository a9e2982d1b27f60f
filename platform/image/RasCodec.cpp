/*
 * Reads Sun raster pictures of 1, 8, 24 or 32 bits into a DIB and writes any DIB as plain 24-bit.
 * Decoding checks the header first, then settles on one view of the padded rows, either the file's
 * own bytes or an unpacked copy, so that a single loop serves both. Depths up to 8 become an
 * indexed DIB with its palette, the deeper ones a 24-bit one.
 */
#include "Codecs.h"

#include "ByteStream.h"
#include "PictureLimits.h"

#include <algorithm>

// Sun raster files: a big-endian header of eight numbers, an optional colour map (all reds, then greens, then
// blues), rows padded to 16 bits, optionally run-length packed with 0x80 as the escape byte.

namespace {

constexpr std::uint32_t kMagic = 0x59A66A95;
constexpr std::size_t kRasHeaderSize = 32;
constexpr std::uint32_t kStandard = 1;
constexpr std::uint32_t kByteEncoded = 2;
constexpr std::uint32_t kRgbOrder = 3;
constexpr std::uint32_t kRgbMap = 1;

// Expands until count bytes are made: 80 04 07 gives five bytes of 07, 80 00 a single 80, and
// other bytes stand for themselves. A run past count is cut short and packed bytes left over are
// ignored, but too few output bytes fail.
bool Unpack(InputBytes packed, std::size_t count, std::vector<BYTE>& out)
{
    // Three packed bytes give at most 256.
    if (count / 86 > packed.size())
        return false;
    out.clear();
    out.reserve(count);
    std::size_t at = 0;
    while (out.size() < count && at < packed.size()) {
        const BYTE value = packed[at++];
        if (value != 0x80) {
            out.push_back(value);
            continue;
        }
        if (at >= packed.size())
            return false;
        const BYTE run = packed[at++];
        if (run == 0) {
            out.push_back(0x80);
            continue;
        }
        if (at >= packed.size())
            return false;
        // The 1u keeps the sum unsigned; a run byte of 255 means 256 copies.
        out.insert(out.end(), std::min<std::size_t>(run + 1u, count - out.size()), packed[at++]);
    }
    return out.size() == count;
}

} // namespace

bool IsRas(InputBytes data)
{
    // The size test must come first, as the load reads four bytes; it also guarantees DecodeRas a
    // whole header.
    return data.size() >= kRasHeaderSize && LoadU32BE(data.data()) == kMagic;
}

bool DecodeRas(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    if (!IsRas(data))
        return false;
    const BYTE* p = data.data();
    const std::uint32_t width = LoadU32BE(p + 4);
    const std::uint32_t height = LoadU32BE(p + 8);
    const std::uint32_t depth = LoadU32BE(p + 12);
    const std::uint32_t kind = LoadU32BE(p + 20);
    const std::uint32_t mapType = LoadU32BE(p + 24);
    const std::uint32_t mapLength = LoadU32BE(p + 28);
    // The map length is compared with what follows the header, so the subspan below stays within
    // the data.
    if (!options.bounds.AllowsSize(width, height) || (depth != 1 && depth != 8 && depth != 24 && depth != 32)
        || kind > kRgbOrder || mapType > kRgbMap || mapLength > data.size() - kRasHeaderSize)
        return false;

    // Rounds up to whole 16-bit units: five 24-bit pixels are 120 bits, (120 + 15) / 16 * 2 = 16
    // bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * depth + 15) / 16 * 2;
    const std::size_t imageBytes = rowBytes * height;
    // The map's bytes are skipped by their stated length even when the map is not used.
    const InputBytes body = data.subspan(kRasHeaderSize + mapLength);
    std::vector<BYTE> unpacked;
    InputBytes pixels = body;
    if (kind == kByteEncoded) {
        if (!Unpack(body, imageBytes, unpacked))
            return false;
        // Only a view, so unpacked has to live until the rows are read.
        pixels = unpacked;
    } else if (body.size() < imageBytes) {
        return false;
    }

    const bool indexed = depth <= 8;
    if (!picture.dib.Create(static_cast<int>(width), static_cast<int>(height), indexed ? 8 : 24))
        return false;
    RGBQUAD* palette = picture.dib.Palette();
    if (depth == 1) {
        // Set bits are black.
        palette[0] = RGBQUAD{255, 255, 255, 0};
    } else if (depth == 8 && mapType == kRgbMap && mapLength >= 3) {
        // Each colour has a third of the map, and that third is the stride even when more than 256
        // entries are cut off. With 768 bytes, the reds start at 0, the greens at 256 and the
        // blues at 512.
        const std::uint32_t entries = std::min<std::uint32_t>(mapLength / 3, 256);
        const BYTE* map = data.data() + kRasHeaderSize;
        for (std::uint32_t i = 0; i < entries; ++i)
            palette[i] = RGBQUAD{map[mapLength / 3 * 2 + i], map[mapLength / 3 + i], map[i], 0};
    } else if (depth == 8) {
        picture.dib.SetGreyPalette();
    }
    const bool rgbOrder = kind == kRgbOrder;
    // Zero at depth 1, where it is not used.
    const std::size_t pixelBytes = depth / 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        const BYTE* in = pixels.data() + rowBytes * y;
        BYTE* out = picture.dib.RowFromTop(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x) {
            if (depth == 1) {
                out[x] = in[x / 8] >> (7 - x % 8) & 1;
            } else if (depth == 8) {
                out[x] = in[x];
            } else {
                // 32-bit pixels lead with a pad byte.
                const BYTE* pixel = in + x * pixelBytes + (depth == 32 ? 1 : 0);
                // RGBQUAD lists blue first, as the file does except in the RGB kind, where the
                // outer two bytes trade places.
                PutPixel(out, x, RGBQUAD{pixel[rgbOrder ? 2 : 0], pixel[1], pixel[rgbOrder ? 0 : 2], 0});
            }
        }
    }
    return true;
}

bool EncodeRas(const CDib& dib, AlphaBytes, EncodedBytes& out)
{
    const std::uint32_t width = static_cast<std::uint32_t>(dib.Width());
    const std::uint32_t height = static_cast<std::uint32_t>(dib.Height());
    // The same padding rule as in DecodeRas, so the rows read back in step.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 24 + 15) / 16 * 2;
    out.clear();
    out.reserve(kRasHeaderSize + rowBytes * height);
    // The eight header numbers in file order; the last three say standard encoding, no map type
    // and a map length of zero.
    for (const std::uint32_t value :
        {kMagic, width, height, 24u, static_cast<std::uint32_t>(rowBytes * height), kStandard, 0u, 0u})
        AppendU32BE(out, value);
    for (int y = dib.Height() - 1; y >= 0; --y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const RGBQUAD colour = dib.ColourAt(static_cast<int>(x), y);
            AppendU8(out, colour.rgbBlue);
            AppendU8(out, colour.rgbGreen);
            AppendU8(out, colour.rgbRed);
        }
        // Three bytes a pixel leave an odd row length only for odd widths, so one pad byte is
        // enough.
        if (rowBytes > std::size_t{width} * 3)
            AppendU8(out, 0);
    }
    return true;
}
