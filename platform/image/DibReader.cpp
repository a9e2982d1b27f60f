/*
 * Decodes one bitmap record into a bottom-up 8-bit or 24-bit CDib plus optional alpha. ReadHeader
 * turns the header variants it accepts into one DibHeader with a non-negative height, channel
 * masks and the palette position. ReadDib then checks the size, the pixel range and the palette
 * range before it allocates, copies the palette and sends each row through ConvertRow. Alpha is
 * settled last: the pixels' own values if one of them is nonzero, else an icon's 1-bit mask, else
 * none.
 */
#include "DibReader.h"

#include "ByteStream.h"
#include "PictureLimits.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

struct ChannelMask {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;

    explicit ChannelMask(std::uint32_t value = 0) : mask(value)
    {
        if (mask != 0) {
            shift = std::countr_zero(mask);
            maximum = mask >> shift;
        }
    }
    bool IsSet() const { return mask != 0; }
    // Scales the field to 0..255, rounding down: under mask 0x7C00 (shift 10, maximum 31) a field
    // of 16 becomes 4080 / 31 = 131, and 31 becomes 255. The product is 64 bits wide because a
    // full 32-bit field times 255 would overflow. An unset mask yields 0.
    BYTE Extract(std::uint32_t pixel) const
    {
        if (maximum == 0)
            return 0;
        return static_cast<BYTE>(static_cast<std::uint64_t>((pixel & mask) >> shift) * 255 / maximum);
    }
};

struct DibHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bpp = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t coloursUsed = 0;
    std::uint32_t size = 0;
    ChannelMask red, green, blue, alpha;
    // Counted from the start of the data, not of the header.
    std::size_t paletteOffset = 0;
};

bool ReadHeader(CByteReader& reader, DibHeader& header)
{
    const std::size_t start = reader.Position();
    if (!reader.ReadU32LE(header.size))
        return false;
    std::uint16_t planes = 0;
    std::uint16_t bpp = 0;
    // This short header has unsigned 16-bit sizes and no compression or colour count, so those
    // keep their defaults.
    if (header.size == kCoreHeaderSize) {
        std::uint16_t width = 0;
        std::uint16_t height = 0;
        if (!reader.ReadU16LE(width) || !reader.ReadU16LE(height) || !reader.ReadU16LE(planes)
            || !reader.ReadU16LE(bpp))
            return false;
        header.width = width;
        header.height = height;
    } else if (header.size >= kInfoHeaderSize && header.size <= 4096) {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t unused = 0;
        if (!reader.ReadU32LE(width) || !reader.ReadU32LE(height) || !reader.ReadU16LE(planes) || !reader.ReadU16LE(bpp)
            || !reader.ReadU32LE(header.compression) || !reader.ReadU32LE(unused) || !reader.ReadU32LE(unused)
            || !reader.ReadU32LE(unused) || !reader.ReadU32LE(header.coloursUsed))
            return false;
        // The sign matters: a negative height marks rows stored from the top. In 64 bits even −2³¹
        // can be negated without overflow.
        header.width = static_cast<std::int32_t>(width);
        header.height = static_cast<std::int32_t>(height);
    } else {
        return false;
    }
    header.bpp = bpp;
    header.topDown = header.height < 0;
    if (header.topDown)
        header.height = -header.height;
    header.paletteOffset = start + header.size;

    if (header.compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)) {
        // The masks follow a plain info header, or sit inside a larger one.
        CByteReader masks = reader;
        // Byte 40 is right for both layouts, and seeking in a copy leaves the caller's reader
        // where it was.
        if (!masks.Seek(start + kInfoHeaderSize))
            return false;
        std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
        if (!masks.ReadU32LE(red) || !masks.ReadU32LE(green) || !masks.ReadU32LE(blue))
            return false;
        if (header.size >= 56 && !masks.ReadU32LE(alpha))
            return false;
        header.red = ChannelMask(red);
        header.green = ChannelMask(green);
        header.blue = ChannelMask(blue);
        header.alpha = ChannelMask(alpha);
        // Three 4-byte masks stand between a plain header and what follows it.
        if (header.size == kInfoHeaderSize)
            header.paletteOffset += 12;
    } else if (header.compression != BI_RGB) {
        return false;
    } else if (bpp == 16) {
        header.red = ChannelMask(0x7C00);
        header.green = ChannelMask(0x03E0);
        header.blue = ChannelMask(0x001F);
    } else if (bpp == 32) {
        header.red = ChannelMask(0x00FF0000);
        header.green = ChannelMask(0x0000FF00);
        header.blue = ChannelMask(0x000000FF);
    }
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

void ConvertRow(const DibHeader& header, const BYTE* in, BYTE* out, BYTE* alpha, int width)
{
    switch (header.bpp) {
    case 1:
    case 4:
    case 8: {
        const int perByte = 8 / header.bpp;
        const int mask = (1 << header.bpp) - 1;
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel sits in the highest bits: at 4 bits, byte 0xA3 is read with
            // shifts 4 and 0, giving indices 10 and 3.
            const int shift = (perByte - 1 - x % perByte) * header.bpp;
            out[x] = static_cast<BYTE>((in[x / perByte] >> shift) & mask);
        }
        break;
    }
    case 24:
        std::memcpy(out, in, static_cast<std::size_t>(width) * 3);
        break;
    default: {
        const int bytes = header.bpp / 8;
        for (int x = 0; x < width; ++x, in += bytes, out += 3) {
            const std::uint32_t pixel = bytes == 2 ? LoadU16LE(in) : LoadU32LE(in);
            out[0] = header.blue.Extract(pixel);
            out[1] = header.green.Extract(pixel);
            out[2] = header.red.Extract(pixel);
            if (alpha != nullptr)
                alpha[x] = header.alpha.Extract(pixel);
        }
        break;
    }
    }
}

void ApplyIconMask(
    InputBytes data, std::size_t maskOffset, int width, int height, bool topDown, std::vector<BYTE>& alpha)
{
    const std::ptrdiff_t stride = DibStride(width, 1);
    // Returns with alpha untouched when the mask does not fit in the data. The offset is tested
    // first, as the subtraction would wrap if it were larger.
    if (maskOffset > data.size() || static_cast<std::uint64_t>(stride) * height > data.size() - maskOffset)
        return;
    alpha.assign(static_cast<std::size_t>(width) * height, 255);
    for (int row = 0; row < height; ++row) {
        const BYTE* bits = data.data() + maskOffset + stride * row;
        const int stored = topDown ? height - 1 - row : row;
        for (int x = 0; x < width; ++x) {
            // A set bit means transparent. Column 10 is found in byte 1 at shift 5.
            if ((bits[x / 8] >> (7 - x % 8) & 1) != 0)
                alpha[static_cast<std::size_t>(stored) * width + x] = 0;
        }
    }
}

} // namespace

bool ReadDib(InputBytes data, std::size_t headerOffset, std::optional<std::size_t> bitsOffset, DibSource source,
    const PictureBounds& bounds, DecodedPicture& picture)
{
    CByteReader reader(data);
    DibHeader header;
    if (!reader.Seek(headerOffset) || !ReadHeader(reader, header))
        return false;
    const bool icon = source == DibSource::IconEntry;
    // A 32 × 32 icon states height 64; halving must precede the size check and the later uses of
    // the height.
    if (icon)
        header.height /= 2;
    if (!bounds.AllowsSize(
            static_cast<std::uint64_t>(header.width > 0 ? header.width : 0), static_cast<std::uint64_t>(header.height)))
        return false;
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);

    const bool indexed = header.bpp <= 8;
    const std::uint32_t entrySize = header.size == kCoreHeaderSize ? 3 : 4;
    const std::uint32_t maxEntries = indexed ? 1u << header.bpp : 0;
    // A count of 0 or one too large means a full table. At 4 bits, a count of 10 reads 10 entries
    // and the remaining ones stay black from Create's zeroing.
    const std::uint32_t entries
        = indexed && header.coloursUsed > 0 && header.coloursUsed < maxEntries ? header.coloursUsed : maxEntries;
    const std::size_t bits = bitsOffset.value_or(header.paletteOffset + static_cast<std::size_t>(entries) * entrySize);
    const std::ptrdiff_t stride = DibStride(width, header.bpp);
    // This check and the palette check come before memory is taken, and they keep the row and
    // palette copies below inside the data.
    if (bits > data.size() || static_cast<std::uint64_t>(stride) * height > data.size() - bits)
        return false;
    if (header.paletteOffset > data.size()
        || static_cast<std::uint64_t>(entries) * entrySize > data.size() - header.paletteOffset)
        return false;

    if (!picture.dib.Create(width, height, indexed ? 8 : 24))
        return false;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const BYTE* entry = data.data() + header.paletteOffset + static_cast<std::size_t>(i) * entrySize;
        picture.dib.Palette()[i] = RGBQUAD{entry[0], entry[1], entry[2], 0};
    }
    const bool alphaBytes = header.bpp == 32 && (icon || header.alpha.IsSet());
    // Icons get alpha from the top byte whatever masks the header gave, and this must be set
    // before the rows are converted.
    if (icon && header.bpp == 32)
        header.alpha = ChannelMask(0xFF000000);
    if (alphaBytes)
        picture.alpha.assign(static_cast<std::size_t>(width) * height, 0);
    for (int row = 0; row < height; ++row) {
        // In a top-down record, file row 0 goes to stored row height − 1, the top.
        const int stored = header.topDown ? height - 1 - row : row;
        ConvertRow(header, data.data() + bits + stride * row, picture.dib.Row(stored),
            alphaBytes ? &picture.alpha[static_cast<std::size_t>(stored) * width] : nullptr, width);
    }
    // Colour rows whose alpha bytes are all zero carry no alpha: the icon's mask decides, or nothing does.
    if (alphaBytes && std::all_of(picture.alpha.begin(), picture.alpha.end(), [](BYTE a) { return a == 0; }))
        picture.alpha.clear();
    // The mask starts right after the last colour row. It is consulted only if the pixels brought
    // no alpha.
    if (icon && picture.alpha.empty())
        ApplyIconMask(
            data, bits + static_cast<std::size_t>(stride) * height, width, height, header.topDown, picture.alpha);
    DropOpaqueAlpha(picture.alpha);
    return true;
}
