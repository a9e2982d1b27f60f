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

bool DecodeBmp(InputBytes data, const DecodeOptions&, DecodedPicture& picture)
{
    if (!IsBmp(data))
        return false;
    const std::uint32_t bitsOffset = LoadU32LE(data.data() + 10);
    // Writers that leave the offset out put the pixels right after the colour table.
    const std::optional<std::size_t> bits
        = bitsOffset > kFileHeaderSize ? std::optional<std::size_t>(bitsOffset) : std::nullopt;
    return ReadDib(data, kFileHeaderSize, bits, DibSource::BitmapFile, picture);
}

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
