/*
 * Reads one picture out of an icon or cursor file and writes icons that hold a single 32-bit
 * picture. Decoding picks a directory entry and passes its bytes to DecodePng or ReadDib,
 * depending on whether they carry the PNG signature. Encoding lays out the directory, one entry, a
 * bitmap header, the colour rows and a one-bit mask, in that order.
 */
#include "Codecs.h"

#include "ByteStream.h"
#include "DibReader.h"

namespace {

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kIcoEntrySize = 16;
constexpr std::uint32_t kIcoInfoHeaderSize = 40;

struct IconEntry {
    std::uint32_t area = 0;
    std::uint16_t bpp = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

} // namespace

bool IsIco(InputBytes data)
{
    // The size check comes first, since the loads below need the directory to be there. Kind 1 is
    // an icon, 2 a cursor.
    if (data.size() < kDirectorySize + kIcoEntrySize || LoadU16LE(data.data()) != 0)
        return false;
    const std::uint16_t kind = LoadU16LE(data.data() + 2);
    return (kind == 1 || kind == 2) && LoadU16LE(data.data() + 4) > 0;
}

bool DecodeIco(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    if (!IsIco(data))
        return false;
    const std::uint16_t count = LoadU16LE(data.data() + 4);
    // The chosen picture, else the largest of the icon, the deepest among equals.
    IconEntry best;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (options.frame && *options.frame != i)
            continue;
        const std::size_t at = kDirectorySize + kIcoEntrySize * i;
        // A directory cut short ends the search; entries already seen still count.
        if (at + kIcoEntrySize > data.size())
            break;
        const BYTE* entry = data.data() + at;
        // A side is stored in one byte, where 0 stands for 256.
        const std::uint32_t width = entry[0] == 0 ? 256 : entry[0];
        const std::uint32_t height = entry[1] == 0 ? 256 : entry[1];
        const IconEntry candidate{width * height, LoadU16LE(entry + 6), LoadU32LE(entry + 8), LoadU32LE(entry + 12)};
        // Comparing the size with what remains after the offset avoids a sum that could overflow
        // 32 bits.
        if (candidate.offset >= data.size() || candidate.size > data.size() - candidate.offset)
            continue;
        if (candidate.area > best.area || (candidate.area == best.area && candidate.bpp > best.bpp))
            best = candidate;
    }
    // Sides are at least 1, so an area of 0 means that no entry was usable or that the requested
    // frame does not exist.
    if (best.area == 0)
        return false;
    const InputBytes payload = data.subspan(best.offset, best.size);
    const bool decoded = IsPng(payload)
        ? DecodePng(payload, options, picture)
        : ReadDib(payload, 0, std::nullopt, DibSource::IconEntry, options.bounds, picture);
    // Set after decoding, so the directory's count replaces anything the decoder put there.
    picture.frameCount = count;
    return decoded;
}

bool EncodeIco(const CDib& dib, AlphaBytes alpha, EncodedBytes& out)
{
    const int width = dib.Width();
    const int height = dib.Height();
    const std::ptrdiff_t maskStride = DibStride(width, 1);
    const std::size_t colourBytes = static_cast<std::size_t>(width) * height * 4;
    const std::size_t maskBytes = static_cast<std::size_t>(maskStride) * height;
    const std::size_t payload = kIcoInfoHeaderSize + colourBytes + maskBytes;
    // The entry and the header store these sizes in 32 bits. A 32 x 32 picture needs 40 + 4096 +
    // 128 = 4264 bytes.
    if (payload > 0xFFFFFFFFu)
        return false;

    out.clear();
    out.reserve(kDirectorySize + kIcoEntrySize + payload);
    AppendU16LE(out, 0);
    AppendU16LE(out, 1);
    AppendU16LE(out, 1);
    AppendU8(out, width >= 256 ? 0 : width);
    AppendU8(out, height >= 256 ? 0 : height);
    AppendU8(out, 0);
    AppendU8(out, 0);
    AppendU16LE(out, 1);
    AppendU16LE(out, 32);
    AppendU32LE(out, static_cast<std::uint32_t>(payload));
    AppendU32LE(out, kDirectorySize + kIcoEntrySize);

    AppendU32LE(out, kIcoInfoHeaderSize);
    AppendU32LE(out, static_cast<std::uint32_t>(width));
    // The header's height counts the colour rows and the mask rows together, hence the doubling.
    AppendU32LE(out, static_cast<std::uint32_t>(height * 2));
    AppendU16LE(out, 1);
    AppendU16LE(out, 32);
    AppendU32LE(out, BI_RGB);
    AppendU32LE(out, static_cast<std::uint32_t>(colourBytes + maskBytes));
    for (int i = 0; i < 4; ++i)
        AppendU32LE(out, 0);

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const RGBQUAD colour = dib.ColourAt(x, y);
            AppendU8(out, colour.rgbBlue);
            AppendU8(out, colour.rgbGreen);
            AppendU8(out, colour.rgbRed);
            AppendU8(out, alpha.empty() ? 255 : alpha[static_cast<std::size_t>(y) * width + x]);
        }
    }
    for (int y = 0; y < height; ++y) {
        std::vector<BYTE> mask(static_cast<std::size_t>(maskStride), 0);
        // A set bit marks a transparent pixel, the leftmost pixel being the highest bit: x = 10
        // sets 0x20 in byte 1. Without alpha the mask stays zero, so the whole picture is opaque.
        for (int x = 0; x < width && !alpha.empty(); ++x) {
            if (alpha[static_cast<std::size_t>(y) * width + x] < 128)
                mask[x / 8] = static_cast<BYTE>(mask[x / 8] | (0x80 >> (x % 8)));
        }
        AppendBytes(out, mask);
    }
    return true;
}
