/*
 * Treats a BMP file as a 14-byte file header in front of a bitmap block. Decoding checks the
 * signature and leaves the block to ReadDib; encoding writes the header and copies the library's
 * block behind it unchanged. OwnBmpSize recognises files of that layout from their first 54 bytes
 * and their length, without reading the pixels.
 */
#include "Codecs.h"

#include "ByteStream.h"
#include "DibReader.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;

} // namespace

bool IsBmp(InputBytes data)
{
    return data.size() >= kFileHeaderSize && data[0] == 'B' && data[1] == 'M';
}

bool DecodeBmp(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    if (!IsBmp(data))
        return false;
    // IsBmp has made sure of 14 bytes, so the offset in bytes 10 to 13 can be read.
    const std::uint32_t bitsOffset = LoadU32LE(data.data() + 10);
    // Writers that leave the offset out put the pixels right after the colour table.
    const std::optional<std::size_t> bits
        = bitsOffset > kFileHeaderSize ? std::optional<std::size_t>(bitsOffset) : std::nullopt;
    return ReadDib(data, kFileHeaderSize, bits, DibSource::BitmapFile, options.bounds, picture);
}

std::optional<std::pair<int, int>> OwnBmpSize(std::span<const BYTE, kBmpHeadSize> head, std::uint64_t fileSize)
{
    const BYTE* info = head.data() + kFileHeaderSize;
    const std::int32_t width = static_cast<std::int32_t>(LoadU32LE(info + 4));
    // Read as signed, because a negative height marks a bitmap stored from the top row down, which
    // is refused here.
    const std::int32_t height = static_cast<std::int32_t>(LoadU32LE(info + 8));
    if (head[0] != 'B' || head[1] != 'M' || LoadU32LE(info) != sizeof(BITMAPINFOHEADER) || width <= 0 || height <= 0
        || LoadU16LE(info + 12) != 1 || LoadU16LE(info + 14) != 24 || LoadU32LE(info + 16) != BI_RGB
        || LoadU32LE(head.data() + 10) != kBmpHeadSize)
        return std::nullopt;
    // Worked out in 64 bits so that large sizes do not wrap. A 5 × 2 picture has rows of 16 bytes,
    // so the file must be 54 + 32 = 86 bytes long.
    const std::uint64_t bitsSize
        = static_cast<std::uint64_t>(DibStride(width, 24)) * static_cast<std::uint64_t>(height);
    if (fileSize != kBmpHeadSize + bitsSize)
        return std::nullopt;
    return std::pair{static_cast<int>(width), static_cast<int>(height)};
}

// The alpha channel is not written.
bool EncodeBmp(const CDib& dib, AlphaBytes, EncodedBytes& out)
{
    // The library's bitmap block is already a BMP file's body.
    out.clear();
    out.reserve(kFileHeaderSize + dib.BlockSize());
    AppendU8(out, 'B');
    AppendU8(out, 'M');
    AppendU32LE(out, static_cast<std::uint32_t>(kFileHeaderSize + dib.BlockSize()));
    AppendU32LE(out, 0);
    AppendU32LE(out, static_cast<std::uint32_t>(kFileHeaderSize + dib.BitsOffset()));
    AppendBytes(out, std::span<const BYTE>(dib.Block(), dib.BlockSize()));
    return true;
}
