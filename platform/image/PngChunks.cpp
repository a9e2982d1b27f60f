/*
 * Splits a PNG into its chunks without copying them, and appends chunks one at a time for a
 * rewritten file. Reading steps from length to length after the signature, and checks neither the
 * signature nor the check sums.
 */
#include "PngChunks.h"

#include "ByteStream.h"

#include <zlib.h>

namespace {

// Length and type before the data, the check sum after it.
constexpr std::size_t kChunkFrame = 12;

void AppendU32BE(std::uint32_t value, EncodedBytes& out)
{
    out.insert(out.end(),
        {static_cast<BYTE>(value >> 24), static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8),
            static_cast<BYTE>(value)});
}

} // namespace

std::optional<std::vector<PngChunk>> ReadPngChunks(InputBytes png)
{
    std::vector<PngChunk> chunks;
    std::size_t at = kPngSignatureSize;
    while (at < png.size()) {
        if (png.size() - at < kChunkFrame)
            return std::nullopt;
        const std::uint32_t length = LoadU32BE(png.data() + at);
        // At least 12 bytes are left here, so the subtraction cannot wrap, and no sum with a huge
        // length can overflow. With 20 bytes left a length of 8 passes and 9 does not.
        if (length > png.size() - at - kChunkFrame)
            return std::nullopt;
        chunks.push_back(
            {std::string_view(reinterpret_cast<const char*>(png.data() + at + 4), 4), png.subspan(at + 8, length)});
        at += kChunkFrame + length;
        if (chunks.back().type == "IEND")
            return chunks;
    }
    return std::nullopt;
}

void AppendPngChunk(std::string_view type, InputBytes data, EncodedBytes& out)
{
    AppendU32BE(static_cast<std::uint32_t>(data.size()), out);
    // The check sum covers the type and the data but not the length, so it starts here.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    AppendU32BE(static_cast<std::uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt))), out);
}

bool IsBrokenByPixelChange(std::string_view type)
{
    return type == "acTL" || type == "fcTL" || type == "fdAT" || type == "sTER" || type == "dSIG";
}

bool IsSafeToCopy(std::string_view type)
{
    // Bit 0x20 makes an ASCII letter small: tEXt passes, tIME does not.
    return type.size() == 4 && (type[3] & 0x20) != 0;
}
