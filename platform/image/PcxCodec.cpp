/*
 * Reads and writes PCX pictures. Decoding checks the header, unpacks all scan lines into one
 * buffer, chooses a palette, then turns packed, planar or three-plane lines into bitmap rows.
 * Encoding writes a version 5 header with 8 bits per plane, packs each plane line separately and,
 * for a paletted bitmap, ends with the 256-colour palette that the decoder looks for at the end of
 * the data.
 */
#include "Codecs.h"

#include "ByteStream.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kPcxHeaderSize = 128;
constexpr std::size_t kVgaPaletteSize = 769;
constexpr BYTE kManufacturer = 0x0A;
constexpr BYTE kVgaPaletteMarker = 0x0C;

struct PcxHeader {
    BYTE version = 0;
    BYTE encoding = 0;
    BYTE bitsPerPixel = 0;
    int width = 0;
    int height = 0;
    BYTE planes = 0;
    std::uint16_t bytesPerLine = 0;
    // Points into the input bytes, so the header must not be used after they are gone.
    const BYTE* egaPalette = nullptr;
};

// Checks only the length, the first byte and the corner order; the caller must judge whether the
// depth and plane count can be decoded.
bool ReadHeader(InputBytes data, PcxHeader& header)
{
    if (data.size() < kPcxHeaderSize || data[0] != kManufacturer)
        return false;
    const BYTE* p = data.data();
    const int left = LoadU16LE(p + 4);
    const int top = LoadU16LE(p + 6);
    const int right = LoadU16LE(p + 8);
    const int bottom = LoadU16LE(p + 10);
    if (right < left || bottom < top)
        return false;
    // The corners are inclusive: left 0 and right 639 make a width of 640.
    header = PcxHeader{p[1], p[2], p[3], right - left + 1, bottom - top + 1, p[65], LoadU16LE(p + 66), p + 16};
    return true;
}

// Unpacks the run-length bytes of every scan line (runs may cross lines) into `count` bytes.
bool Unpack(InputBytes data, bool compressed, std::size_t count, std::vector<BYTE>& out)
{
    // The subtractions below need at least kPcxHeaderSize bytes of data, which ReadHeader has
    // checked before DecodePcx gets here.
    if (!compressed) {
        if (data.size() - kPcxHeaderSize < count)
            return false;
        out.assign(data.begin() + kPcxHeaderSize, data.begin() + static_cast<std::ptrdiff_t>(kPcxHeaderSize + count));
        return true;
    }
    // A run of two bytes gives at most 63: a header that wants more than that cannot be real.
    if (count / 32 > data.size() - kPcxHeaderSize)
        return false;
    out.clear();
    out.reserve(count);
    std::size_t at = kPcxHeaderSize;
    while (out.size() < count && at < data.size()) {
        const BYTE value = data[at++];
        // Two set top bits mark a run whose length is in the low six: 0xC5 0x07 gives five bytes
        // of 7. Any other byte stands for itself.
        if ((value & 0xC0) != 0xC0) {
            out.push_back(value);
            continue;
        }
        if (at >= data.size())
            return false;
        // The last run is cut to the room left, so the output cannot pass `count`. A length of
        // zero adds nothing but still consumes its value byte.
        const std::size_t run = std::min<std::size_t>(value & 0x3F, count - out.size());
        out.insert(out.end(), run, data[at++]);
    }
    return out.size() == count;
}

void AppendRun(EncodedBytes& out, BYTE value, int run)
{
    // A single value from 0xC0 up would read back as a run mark, so it is written as a run of one:
    // 0xFF becomes 0xC1 0xFF.
    if (run > 1 || (value & 0xC0) == 0xC0)
        AppendU8(out, 0xC0 | run);
    AppendU8(out, value);
}

// Run-length packs one plane line.
void PackLine(const BYTE* line, int length, EncodedBytes& out)
{
    for (int x = 0; x < length;) {
        int run = 1;
        // A run stops at 63, the most six bits can hold, and at the end of the line, so packed
        // lines never share a run.
        while (x + run < length && run < 63 && line[x + run] == line[x])
            ++run;
        AppendRun(out, line[x], run);
        x += run;
    }
}

} // namespace

bool IsPcx(InputBytes data)
{
    return data.size() >= kPcxHeaderSize && data[0] == kManufacturer && (data[1] == 0 || (data[1] >= 2 && data[1] <= 5))
        && data[2] <= 1 && (data[3] == 1 || data[3] == 2 || data[3] == 4 || data[3] == 8);
}

bool DecodePcx(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    PcxHeader header;
    if (!ReadHeader(data, header) || !options.bounds.AllowsSize(header.width, header.height))
        return false;
    const int bits = header.bitsPerPixel;
    const int planes = header.planes;
    // Three layouts are accepted: whole indices packed in one plane, indices spread one bit per
    // plane, and 8-bit red, green and blue planes. The line length is checked with them because
    // the pixel loop indexes by width: 10 pixels of one bit need 2 bytes per line.
    const bool packedIndices = planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
    const bool planarIndices = bits == 1 && planes >= 2 && planes <= 4;
    const bool trueColour = bits == 8 && planes == 3;
    if ((!packedIndices && !planarIndices && !trueColour)
        || static_cast<std::int64_t>(header.bytesPerLine) * 8 < static_cast<std::int64_t>(header.width) * bits)
        return false;

    const std::size_t lineBytes = static_cast<std::size_t>(header.bytesPerLine) * planes;
    std::vector<BYTE> pixels;
    if (!Unpack(data, header.encoding == 1, lineBytes * header.height, pixels))
        return false;
    if (!picture.dib.Create(header.width, header.height, trueColour ? 24 : 8))
        return false;

    if (!trueColour) {
        RGBQUAD* palette = picture.dib.Palette();
        // The palette is found by counting back from the end of the data: one marker byte, then
        // 256 triples. An 8-bit picture without the marker is shown in grey.
        const bool vga = bits == 8 && data.size() >= kPcxHeaderSize + kVgaPaletteSize
            && data[data.size() - kVgaPaletteSize] == kVgaPaletteMarker;
        if (bits == 8 && !vga) {
            picture.dib.SetGreyPalette();
        } else if (vga) {
            const BYTE* entry = data.data() + data.size() - kVgaPaletteSize + 1;
            for (int i = 0; i < 256; ++i, entry += 3)
                palette[i] = RGBQUAD{entry[2], entry[1], entry[0], 0};
        } else if (bits * planes == 1) {
            palette[1] = RGBQUAD{255, 255, 255, 0};
        } else {
            // At most four bits make an index here, so the header's 16 triples cover every value.
            for (std::size_t i = 0; i < 16; ++i) {
                const BYTE* entry = header.egaPalette + i * 3;
                palette[i] = RGBQUAD{entry[2], entry[1], entry[0], 0};
            }
        }
    }
    for (int y = 0; y < header.height; ++y) {
        const BYTE* line = pixels.data() + lineBytes * y;
        BYTE* out = picture.dib.RowFromTop(y);
        for (int x = 0; x < header.width; ++x) {
            if (trueColour) {
                // Each line holds its red, green and blue planes one after another, while RGBQUAD
                // starts with blue; hence the reversed offsets.
                const std::size_t plane = header.bytesPerLine;
                PutPixel(out, static_cast<std::size_t>(x), RGBQUAD{line[plane * 2 + x], line[plane + x], line[x], 0});
            } else if (packedIndices) {
                // The leftmost pixel sits in the highest bits. With 2 bits, pixel 1 is shifted
                // right by (4 - 1 - 1) * 2 = 4 and masked with 3.
                const int perByte = 8 / bits;
                out[x]
                    = static_cast<BYTE>(line[x / perByte] >> ((perByte - 1 - x % perByte) * bits) & ((1 << bits) - 1));
            } else {
                // Plane n supplies bit n of the index: a pixel set in planes 0 and 2 only gets
                // index 5.
                int index = 0;
                for (int plane = 0; plane < planes; ++plane)
                    index |= (line[header.bytesPerLine * plane + x / 8] >> (7 - x % 8) & 1) << plane;
                out[x] = static_cast<BYTE>(index);
            }
        }
    }
    return true;
}

bool EncodePcx(const CDib& dib, AlphaBytes, EncodedBytes& out)
{
    const int width = dib.Width();
    const int height = dib.Height();
    if (width > 65535 || height > 65535)
        return false;
    const bool paletted = dib.Bpp() == 8;
    const int planes = paletted ? 1 : 3;
    // Lines are padded to an even length, so a width of 5 takes 6 bytes. The pad byte stays zero
    // because the pixel loop writes only `width` bytes.
    const int bytesPerLine = (width + 1) & ~1;

    out.assign(kPcxHeaderSize, 0);
    out[0] = kManufacturer;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    // Left and top stay zero from the fill above, so the inclusive right and bottom are the size
    // less one.
    out[8] = static_cast<BYTE>(width - 1);
    out[9] = static_cast<BYTE>((width - 1) >> 8);
    out[10] = static_cast<BYTE>(height - 1);
    out[11] = static_cast<BYTE>((height - 1) >> 8);
    out[65] = static_cast<BYTE>(planes);
    out[66] = static_cast<BYTE>(bytesPerLine);
    out[67] = static_cast<BYTE>(bytesPerLine >> 8);
    out[68] = 1;

    std::vector<BYTE> line(static_cast<std::size_t>(bytesPerLine), 0);
    for (int y = 0; y < height; ++y) {
        const BYTE* in = dib.RowFromTop(y);
        for (int plane = 0; plane < planes; ++plane) {
            // Bitmap pixels run blue, green, red, so offset 2 - plane gives red for plane 0 and
            // blue for plane 2.
            for (int x = 0; x < width; ++x)
                line[x] = paletted ? in[x] : in[x * 3 + 2 - plane];
            PackLine(line.data(), bytesPerLine, out);
        }
    }
    if (paletted) {
        AppendU8(out, kVgaPaletteMarker);
        for (int i = 0; i < 256; ++i) {
            AppendU8(out, dib.Palette()[i].rgbRed);
            AppendU8(out, dib.Palette()[i].rgbGreen);
            AppendU8(out, dib.Palette()[i].rgbBlue);
        }
    }
    return true;
}
