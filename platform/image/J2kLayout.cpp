#include "J2kLayout.h"

#include "ByteStream.h"
#include "PictureLimits.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint16_t kCodingStyle = 0xFF52;
constexpr std::uint16_t kComponentCodingStyle = 0xFF53;
constexpr std::uint16_t kTilePartStart = 0xFF90;
constexpr std::uint16_t kDataStart = 0xFF93;
constexpr std::uint16_t kStreamEnd = 0xFFD9;

constexpr std::uint64_t kMaxTiles = 4096;
constexpr std::uint32_t kMaxComponents = 4;
constexpr unsigned kMaxLevels = 32;
// The largest precinct, the exponent a stream gets when it names none.
constexpr unsigned kWholePrecinct = 15;
// What openjpeg's structures take, a little more than its own sizes: the coding parameters of a tile and of each
// of its components; of a code block with its segments and the tag-tree nodes above it; of a precinct's band.
constexpr std::uint64_t kTileBytes = 4096;
constexpr std::uint64_t kTileComponentBytes = 2048;
constexpr std::uint64_t kCodeBlockBytes = 640;
constexpr std::uint64_t kPrecinctBandBytes = 256;

std::uint64_t CeilDiv(std::uint64_t value, std::uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

// The most demanding coding style of all the stream's segments: openjpeg builds each tile by the style it names.
struct CodingStyle {
    unsigned layers = 1;
    unsigned levels = 0;
    unsigned codeBlockWidth = 6; // exponents
    unsigned codeBlockHeight = 6;
    unsigned precinctWidth = kWholePrecinct;
    unsigned precinctHeight = kWholePrecinct;

    // The part of a COD or COC segment from the decomposition levels on; false when it is out of range.
    bool TakeComponentStyle(CByteReader& reader, bool ownPrecincts)
    {
        BYTE levelCount = 0;
        BYTE blockWidth = 0;
        BYTE blockHeight = 0;
        if (!reader.ReadU8(levelCount) || !reader.ReadU8(blockWidth) || !reader.ReadU8(blockHeight) || !reader.Skip(2)
            || levelCount > kMaxLevels || blockWidth > 8 || blockHeight > 8)
            return false;
        levels = std::max<unsigned>(levels, levelCount);
        codeBlockWidth = std::min<unsigned>(codeBlockWidth, blockWidth + 2u);
        codeBlockHeight = std::min<unsigned>(codeBlockHeight, blockHeight + 2u);
        for (unsigned level = 0; ownPrecincts && level <= levelCount; ++level) {
            BYTE sizes = 0;
            if (!reader.ReadU8(sizes))
                return false;
            precinctWidth = std::min<unsigned>(precinctWidth, sizes & 0x0F);
            precinctHeight = std::min<unsigned>(precinctHeight, sizes >> 4);
        }
        return true;
    }

    bool Take(std::uint16_t marker, std::span<const BYTE> segment, std::uint32_t components)
    {
        CByteReader reader(segment);
        BYTE style = 0;
        if (marker == kCodingStyle) {
            std::span<const BYTE> global;
            if (!reader.ReadU8(style) || !reader.ReadBytes(4, global))
                return false;
            layers = std::max<unsigned>(layers, LoadU16BE(global.data() + 1));
        } else {
            if (!reader.Skip(components < 257 ? 1 : 2) || !reader.ReadU8(style))
                return false;
        }
        return TakeComponentStyle(reader, (style & 1) != 0);
    }
};

// Walks the marker segments from the reader's place up to a tile part's data or the stream's end, taking their
// coding styles; false when a segment is cut short or out of range.
bool TakeStyles(CByteReader& reader, std::uint32_t components, CodingStyle& style, std::uint16_t& stoppedAt)
{
    for (;;) {
        std::span<const BYTE> head;
        if (!reader.ReadBytes(2, head))
            return false;
        stoppedAt = LoadU16BE(head.data());
        if (stoppedAt == kTilePartStart || stoppedAt == kDataStart || stoppedAt == kStreamEnd)
            return true;
        std::span<const BYTE> lengthBytes;
        std::span<const BYTE> segment;
        if (!reader.ReadBytes(2, lengthBytes) || LoadU16BE(lengthBytes.data()) < 2
            || !reader.ReadBytes(LoadU16BE(lengthBytes.data()) - 2u, segment))
            return false;
        if ((stoppedAt == kCodingStyle || stoppedAt == kComponentCodingStyle)
            && !style.Take(stoppedAt, segment, components))
            return false;
    }
}

// The coding styles of the main header and of every tile part's header.
bool ReadStyles(InputBytes codestream, std::size_t mainHeader, std::uint32_t components, CodingStyle& style)
{
    CByteReader reader(codestream);
    std::uint16_t marker = 0;
    if (!reader.Seek(mainHeader) || !TakeStyles(reader, components, style, marker))
        return false;
    while (marker == kTilePartStart) {
        const std::size_t start = reader.Position() - 2;
        std::span<const BYTE> header;
        if (!reader.ReadBytes(10, header))
            return false;
        const std::uint32_t length = LoadU32BE(header.data() + 4);
        if (!TakeStyles(reader, components, style, marker))
            return false;
        // A tile part of length 0 runs to the stream's end.
        if (length == 0 || !reader.Seek(start + length))
            return true;
        std::span<const BYTE> next;
        if (!reader.ReadBytes(2, next))
            return true;
        marker = LoadU16BE(next.data());
    }
    return true;
}

// openjpeg's structures for a tile as large as the picture, which no tile exceeds: the code blocks and precincts
// of every resolution of every component, and the packet iterator's table of precincts by layer.
std::uint64_t StructureBytes(
    const CodingStyle& style, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& componentSizes)
{
    std::uint64_t bytes = 0;
    std::uint64_t mostPrecincts = 0;
    for (const auto& [width, height] : componentSizes) {
        for (unsigned resolution = 0; resolution <= style.levels; ++resolution) {
            const unsigned reduction = style.levels - resolution;
            const std::uint64_t resolutionWidth = CeilDiv(width, std::uint64_t{1} << reduction);
            const std::uint64_t resolutionHeight = CeilDiv(height, std::uint64_t{1} << reduction);
            const std::uint64_t precinctsAcross = CeilDiv(resolutionWidth, std::uint64_t{1} << style.precinctWidth) + 1;
            const std::uint64_t precinctsDown = CeilDiv(resolutionHeight, std::uint64_t{1} << style.precinctHeight) + 1;
            mostPrecincts = std::max(mostPrecincts, precinctsAcross * precinctsDown);
            // Below the lowest resolution a precinct's bands are half its size, and a code block never spans two.
            const unsigned lowered = resolution == 0 ? 0 : 1;
            const unsigned blockWidth
                = std::min(style.codeBlockWidth, style.precinctWidth - std::min(style.precinctWidth, lowered));
            const unsigned blockHeight
                = std::min(style.codeBlockHeight, style.precinctHeight - std::min(style.precinctHeight, lowered));
            const std::uint64_t bands = resolution == 0 ? 1 : 3;
            const std::uint64_t bandWidth = CeilDiv(resolutionWidth, std::uint64_t{1} << lowered);
            const std::uint64_t bandHeight = CeilDiv(resolutionHeight, std::uint64_t{1} << lowered);
            const std::uint64_t blocks = (CeilDiv(bandWidth, std::uint64_t{1} << blockWidth) + precinctsAcross)
                * (CeilDiv(bandHeight, std::uint64_t{1} << blockHeight) + precinctsDown);
            bytes += bands * (blocks * kCodeBlockBytes + precinctsAcross * precinctsDown * kPrecinctBandBytes);
        }
    }
    const std::uint64_t iteratorTable = (std::uint64_t{style.layers} + 1) * (style.levels + 1) * mostPrecincts
        * componentSizes.size() * sizeof(std::int16_t);
    return bytes + iteratorTable;
}

} // namespace

std::optional<J2kLayout> ReadJ2kLayout(InputBytes codestream)
{
    constexpr std::size_t kSizComponents = 4 + 2 + 2 + 8 * 4 + 2;
    if (codestream.size() < kSizComponents || !IsJ2k(codestream))
        return std::nullopt;
    const BYTE* siz = codestream.data() + 8;
    const std::uint64_t right = LoadU32BE(siz), bottom = LoadU32BE(siz + 4);
    const std::uint64_t left = LoadU32BE(siz + 8), top = LoadU32BE(siz + 12);
    const std::uint64_t tileWidth = LoadU32BE(siz + 16), tileHeight = LoadU32BE(siz + 20);
    const std::uint64_t tileLeft = LoadU32BE(siz + 24), tileTop = LoadU32BE(siz + 28);
    const std::uint32_t components = LoadU16BE(siz + 32);
    const std::size_t sizLength = LoadU16BE(codestream.data() + 4);
    if (right <= left || bottom <= top || tileWidth == 0 || tileHeight == 0 || tileLeft > left || tileTop > top
        || components == 0 || components > kMaxComponents || !IsPictureSizeAllowed(right - left, bottom - top)
        || sizLength < kSizComponents - 4 + 3 * std::size_t{components} || codestream.size() < 4 + sizLength)
        return std::nullopt;
    const std::uint64_t tiles = CeilDiv(right - tileLeft, tileWidth) * CeilDiv(bottom - tileTop, tileHeight);
    if (tiles > kMaxTiles)
        return std::nullopt;

    J2kLayout layout{right - left, bottom - top, 0};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> componentSizes;
    std::uint64_t samples = 0;
    for (std::uint32_t c = 0; c < components; ++c) {
        const BYTE* component = codestream.data() + kSizComponents + 3 * std::size_t{c};
        const std::uint64_t dx = component[1];
        const std::uint64_t dy = component[2];
        if (dx == 0 || dy == 0)
            return std::nullopt;
        componentSizes.emplace_back(CeilDiv(layout.width, dx), CeilDiv(layout.height, dy));
        samples += componentSizes.back().first * componentSizes.back().second;
    }
    CodingStyle style;
    if (!ReadStyles(codestream, 4 + sizLength, components, style))
        return std::nullopt;
    layout.decodeBytes = tiles * (kTileBytes + components * kTileComponentBytes) + StructureBytes(style, componentSizes)
        + 2 * samples * sizeof(std::int32_t) + DibPixelBytes(layout.width, layout.height, 24)
        + layout.width * layout.height;
    return layout;
}
