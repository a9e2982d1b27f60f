/*
 * Reads and writes black-and-white WBMP pictures. Decoding checks the header, then the size
 * against the caller's bounds, then the length of the pixel data, and only then creates an 8-bit
 * picture whose pixels index a two-colour palette. Encoding reduces colours to one bit by
 * brightness and ignores alpha.
 */
#include "Codecs.h"

#include "ByteStream.h"
#include "PictureLimits.h"

namespace {

// A multi-byte integer: 7 bits a byte, most significant first, the top bit telling that more follow.
bool ReadMultiByte(CByteReader& reader, std::uint32_t& value)
{
    value = 0;
    // Four bytes at most, so a value stays below 2^28 and the shift loses no bits; a longer chain
    // fails.
    for (int i = 0; i < 4; ++i) {
        BYTE byte = 0;
        if (!reader.ReadU8(byte))
            return false;
        value = value << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

void AppendMultiByte(EncodedBytes& out, std::uint32_t value)
{
    // 32 bits need up to five groups of 7. They come out lowest first and are written in reverse:
    // 300 gives 0x2C, 0x02 and is written as 0x82, 0x2C.
    BYTE groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<BYTE>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 0) {
        --count;
        AppendU8(out, groups[count] | (count > 0 ? 0x80 : 0));
    }
}

} // namespace

bool DecodeWbmp(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    CByteReader reader(data);
    std::uint32_t kind = 0;
    BYTE fixedHeader = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!ReadMultiByte(reader, kind) || kind != 0 || !reader.ReadU8(fixedHeader) || fixedHeader != 0
        || !ReadMultiByte(reader, width) || !ReadMultiByte(reader, height) || !options.bounds.AllowsSize(width, height))
        return false;
    // Rows are padded to whole bytes: 11 pixels take 2.
    const std::size_t rowBytes = (width + 7) / 8;
    std::span<const BYTE> bits;
    if (!reader.ReadBytes(rowBytes * height, bits)
        || !picture.dib.Create(static_cast<int>(width), static_cast<int>(height), 8))
        return false;
    // Pixels hold 0 or 1, so this entry makes the set bits white.
    picture.dib.Palette()[1] = RGBQUAD{255, 255, 255, 0};
    for (std::uint32_t y = 0; y < height; ++y) {
        BYTE* out = picture.dib.RowFromTop(static_cast<int>(y));
        const BYTE* in = bits.data() + rowBytes * y;
        for (std::uint32_t x = 0; x < width; ++x)
            out[x] = in[x / 8] >> (7 - x % 8) & 1;
    }
    return true;
}

bool EncodeWbmp(const CDib& dib, AlphaBytes, EncodedBytes& out)
{
    out.clear();
    AppendMultiByte(out, 0);
    AppendU8(out, 0);
    AppendMultiByte(out, static_cast<std::uint32_t>(dib.Width()));
    AppendMultiByte(out, static_cast<std::uint32_t>(dib.Height()));
    const std::size_t rowBytes = (static_cast<std::size_t>(dib.Width()) + 7) / 8;
    // Rows go out top first, as DecodeWbmp reads them.
    for (int y = dib.Height() - 1; y >= 0; --y) {
        std::vector<BYTE> row(rowBytes, 0);
        for (int x = 0; x < dib.Width(); ++x) {
            const RGBQUAD colour = dib.ColourAt(x, y);
            // White where the pixel is at least half bright.
            if (colour.rgbRed * 77 + colour.rgbGreen * 150 + colour.rgbBlue * 29 >= 128 * 256)
                row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
        }
        AppendBytes(out, row);
    }
    return true;
}
