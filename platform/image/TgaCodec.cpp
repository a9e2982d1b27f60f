/*
 * Turns TGA bytes into a bitmap with a separate alpha plane, and back. Decoding checks the header,
 * steps over the id field, reads any colour map, and unpacks the whole picture into one buffer;
 * only then does it create the bitmap and place each pixel by the origin bits. Those steps share
 * one reader, so they must run in file order. Encoding writes uncompressed true colour, with 24
 * bits a pixel or 32 when alpha is given.
 */
#include "Codecs.h"

#include "ByteStream.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kTgaHeaderSize = 18;

enum TgaKind : BYTE {
    kColourMapped = 1,
    kTrueColour = 2,
    kGrey = 3,
    kRunLengthFlag = 8,
};

struct TgaHeader {
    BYTE idLength = 0;
    BYTE mapType = 0;
    BYTE kind = 0;
    std::uint16_t mapFirst = 0;
    std::uint16_t mapLength = 0;
    BYTE mapEntryBits = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    BYTE pixelBits = 0;
    BYTE descriptor = 0;
};

bool ReadHeader(InputBytes data, TgaHeader& header)
{
    if (data.size() < kTgaHeaderSize)
        return false;
    const BYTE* p = data.data();
    header = TgaHeader{
        p[0], p[1], p[2], LoadU16LE(p + 3), LoadU16LE(p + 5), p[7], LoadU16LE(p + 12), LoadU16LE(p + 14), p[16], p[17]};
    return true;
}

// One colour of 15/16, 24 or 32 bits, as blue, green, red, alpha.
RGBQUAD ReadColour(const BYTE* p, int bits)
{
    // Two-byte colours hold five bits each, blue lowest. Repeating the top three bits at the
    // bottom stretches them to the full range: 31 becomes 248 | 7 = 255, 16 becomes 128 | 4 = 132,
    // and 0 stays 0. The sixteenth bit is ignored, so these colours come out opaque.
    if (bits <= 16) {
        const std::uint16_t value = LoadU16LE(p);
        const auto expand = [](int five) { return static_cast<BYTE>(five << 3 | five >> 2); };
        return RGBQUAD{expand(value & 31), expand(value >> 5 & 31), expand(value >> 10 & 31), 255};
    }
    return RGBQUAD{p[0], p[1], p[2], static_cast<BYTE>(bits == 32 ? p[3] : 255)};
}

// The pixel bytes of the whole picture in file order, run-length packets unpacked.
bool ReadPixels(CByteReader& reader, bool runLength, std::size_t pixelBytes, std::size_t count, std::vector<BYTE>& out)
{
    const std::size_t total = count * pixelBytes;
    if (!runLength) {
        std::span<const BYTE> bytes;
        if (!reader.ReadBytes(total, bytes))
            return false;
        out.assign(bytes.begin(), bytes.end());
        return true;
    }
    // A packet of one pixel gives at most 128: a header that wants more than that cannot be real.
    if (count / 128 > reader.Remaining())
        return false;
    out.clear();
    out.reserve(total);
    while (out.size() < total) {
        BYTE packet = 0;
        if (!reader.ReadU8(packet))
            return false;
        // The low seven bits hold the pixel count less one, so 0x83 repeats one pixel four times.
        // The count is cut to what the picture still needs: a packet of 4 with 2 pixels left adds
        // 2, and out never grows past total.
        const std::size_t run = std::min<std::size_t>((packet & 0x7F) + 1u, (total - out.size()) / pixelBytes);
        std::span<const BYTE> bytes;
        if ((packet & 0x80) != 0) {
            if (!reader.ReadBytes(pixelBytes, bytes))
                return false;
            for (std::size_t i = 0; i < run; ++i)
                out.insert(out.end(), bytes.begin(), bytes.end());
        } else {
            // A raw packet must be present in full, even when only part of it is used.
            if (!reader.ReadBytes(((packet & 0x7F) + 1u) * pixelBytes, bytes))
                return false;
            out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(run * pixelBytes));
        }
    }
    return true;
}

} // namespace

bool DecodeTga(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    TgaHeader header;
    if (!ReadHeader(data, header) || !options.bounds.AllowsSize(header.width, header.height) || header.mapType > 1)
        return false;
    // Taking off the flag leaves the plain kind: 10 is 2 with run lengths. Other stray bits stay
    // in base, so the depth check below turns them down.
    const BYTE base = header.kind & ~kRunLengthFlag;
    const bool runLength = (header.kind & kRunLengthFlag) != 0;
    const int bits = header.pixelBits;
    const bool validDepth = (base == kColourMapped && bits == 8 && header.mapType == 1) || (base == kGrey && bits == 8)
        || (base == kTrueColour && (bits == 15 || bits == 16 || bits == 24 || bits == 32));
    const int mapBits = header.mapEntryBits;
    if (!validDepth || (header.mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32))
        return false;

    CByteReader reader(data);
    std::vector<RGBQUAD> map;
    if (!reader.Seek(kTgaHeaderSize + header.idLength))
        return false;
    // A map is read even for kinds that don't use it, because the pixels start after it.
    if (header.mapType == 1) {
        const std::size_t entryBytes = (static_cast<std::size_t>(mapBits) + 7) / 8;
        std::span<const BYTE> entries;
        if (!reader.ReadBytes(entryBytes * header.mapLength, entries))
            return false;
        for (std::size_t i = 0; i < header.mapLength; ++i)
            map.push_back(ReadColour(entries.data() + i * entryBytes, mapBits));
    }
    // Rounds up to whole bytes: 15 and 16 bits take two, 24 take three.
    const std::size_t pixelBytes = (static_cast<std::size_t>(bits) + 7) / 8;
    const int width = header.width;
    const int height = header.height;
    std::vector<BYTE> pixels;
    // Unpacked before picture is touched, so a file that ends early leaves it as it was.
    if (!ReadPixels(reader, runLength, pixelBytes, static_cast<std::size_t>(width) * height, pixels))
        return false;

    if (!picture.dib.Create(width, height, base == kGrey ? 8 : 24))
        return false;
    if (base == kGrey)
        picture.dib.SetGreyPalette();
    const bool alphaBits = bits == 32 || (base == kColourMapped && mapBits == 32);
    if (alphaBits)
        picture.alpha.assign(static_cast<std::size_t>(width) * height, 255);
    const bool topOrigin = (header.descriptor & 0x20) != 0;
    const bool rightOrigin = (header.descriptor & 0x10) != 0;
    for (int row = 0; row < height; ++row) {
        // The bitmap's row 0 is the bottom one. With a top origin and height 10, file row 0 goes
        // to stored row 9; otherwise rows keep their order. The alpha plane uses the same stored
        // row and x, so it stays aligned with the colours.
        const int stored = topOrigin ? height - 1 - row : row;
        BYTE* out = picture.dib.Row(stored);
        for (int column = 0; column < width; ++column) {
            const int x = rightOrigin ? width - 1 - column : column;
            const BYTE* in = pixels.data() + (static_cast<std::size_t>(row) * width + column) * pixelBytes;
            if (base == kGrey) {
                out[x] = in[0];
                continue;
            }
            RGBQUAD colour{};
            if (base == kColourMapped) {
                // The map holds entries from mapFirst on: with mapFirst 16, pixel value 20 takes
                // entry 4. A value below mapFirst or past the end becomes opaque black instead of
                // failing the picture.
                const int index = in[0] - header.mapFirst;
                colour = index >= 0 && index < static_cast<int>(map.size()) ? map[index] : RGBQUAD{0, 0, 0, 255};
            } else {
                colour = ReadColour(in, bits);
            }
            PutPixel(out, static_cast<std::size_t>(x), colour);
            if (alphaBits)
                picture.alpha[static_cast<std::size_t>(stored) * width + x] = colour.rgbReserved;
        }
    }
    // Many writers leave the alpha bytes at zero: such a channel says nothing.
    if (std::all_of(picture.alpha.begin(), picture.alpha.end(), [](BYTE a) { return a == 0; }))
        picture.alpha.clear();
    DropOpaqueAlpha(picture.alpha);
    return true;
}

// Fails only when a side doesn't fit the header's two-byte fields, and out is then left unchanged.
// A non-empty alpha must hold width times height bytes in the bitmap's stored row order.
bool EncodeTga(const CDib& dib, AlphaBytes alpha, EncodedBytes& out)
{
    const int width = dib.Width();
    const int height = dib.Height();
    if (width > 65535 || height > 65535)
        return false;
    const bool withAlpha = !alpha.empty();
    out.clear();
    out.reserve(kTgaHeaderSize + static_cast<std::size_t>(width) * height * 4);
    // Sizes go low byte first: a width of 300 is written as 44, 1.
    const BYTE header[kTgaHeaderSize] = {0, 0, kTrueColour, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<BYTE>(width),
        static_cast<BYTE>(width >> 8), static_cast<BYTE>(height), static_cast<BYTE>(height >> 8),
        static_cast<BYTE>(withAlpha ? 32 : 24), static_cast<BYTE>(withAlpha ? 8 : 0)};
    AppendBytes(out, header);
    // Bottom-left origin: the rows go out as the bitmap stores them.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const RGBQUAD colour = dib.ColourAt(x, y);
            AppendU8(out, colour.rgbBlue);
            AppendU8(out, colour.rgbGreen);
            AppendU8(out, colour.rgbRed);
            if (withAlpha)
                AppendU8(out, alpha[static_cast<std::size_t>(y) * width + x]);
        }
    }
    return true;
}
