// A PNG turns as its stored samples, at their own depth, so nothing changes but the places of the pixels. The
// file is taken apart into its chunks: the header and the pixel data are made anew, the chunks that describe
// the pixels' shape (physical size, scale, the Exif dimensions) are turned with them, and every other chunk is
// copied as it stands, in its place.

#include "FormatTurns.h"

#include "ExifBlock.h"
#include "Geometry.h"
#include "PictureLimits.h"
#include "PngChunks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Chunks this turn knows to carry. An unknown chunk marked unsafe to copy (a capital fourth letter) may depend
// on the pixels, so a file holding one is not turned.
bool CanCarry(std::string_view type)
{
    static constexpr std::array<std::string_view, 25> kKnown{"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "cHRM", "gAMA",
        "iCCP", "sBIT", "sRGB", "cICP", "mDCv", "cLLi", "tEXt", "zTXt", "iTXt", "bKGD", "hIST", "sPLT", "eXIf", "tIME",
        "pHYs", "sCAL", "oFFs", "pCAL"};
    if (std::find(kKnown.begin(), kKnown.end(), type) != kKnown.end())
        return true;
    return !IsBrokenByPixelChange(type) && IsSafeToCopy(type);
}

// The chunk as it describes the turned pixels.
std::vector<BYTE> TurnedChunkData(const PngChunk& chunk, Orientation turn, std::uint32_t width, std::uint32_t height)
{
    std::vector<BYTE> data(chunk.data.begin(), chunk.data.end());
    if (!turn.transpose)
        return data;
    // Pixels per unit across, then down; the unit.
    if (chunk.type == "pHYs" && data.size() == 9) {
        std::swap_ranges(data.begin(), data.begin() + 4, data.begin() + 4);
    } else if (chunk.type == "sCAL" && !data.empty()) {
        // The unit, then the width and the height of a pixel as texts parted by a zero byte.
        const auto middle = std::find(data.begin() + 1, data.end(), BYTE{0});
        if (middle != data.end()) {
            std::vector<BYTE> turned{data[0]};
            turned.insert(turned.end(), middle + 1, data.end());
            turned.push_back(0);
            turned.insert(turned.end(), data.begin() + 1, middle);
            data = std::move(turned);
        }
    } else if (chunk.type == "eXIf") {
        if (std::optional<CExifBlock> exif = CExifBlock::Parse(data)) {
            exif->SetPixelSize(static_cast<int>(width), static_cast<int>(height));
            data = exif->Bytes();
        }
    }
    return data;
}

} // namespace

TurnResult TurnPngFile(InputBytes png, Orientation turn, EncodedBytes& out)
{
    const std::optional<std::vector<PngChunk>> chunks = ReadPngChunks(png);
    if (!chunks)
        return TurnResult::Unreadable;
    if (!std::all_of(chunks->begin(), chunks->end(), [](const PngChunk& chunk) { return CanCarry(chunk.type); }))
        return TurnResult::WouldLoseContent;
    PngRows rows;
    if (!DecodePngRows(png, kOwnPictureBounds, rows))
        return TurnResult::Unreadable;
    PngRows turned = rows;
    if (turn.transpose) {
        std::swap(turned.width, turned.height);
        turned.rowBytes = (static_cast<std::size_t>(turned.width) * rows.bitsPerPixel + 7) / 8;
    }
    turned.pixels.assign(turned.rowBytes * turned.height, 0);
    ReorientPixels(rows.pixels.data(), static_cast<std::ptrdiff_t>(rows.rowBytes), static_cast<int>(rows.width),
        static_cast<int>(rows.height), rows.bitsPerPixel, turned.pixels.data(),
        static_cast<std::ptrdiff_t>(turned.rowBytes), turn);
    EncodedBytes encoded;
    const std::optional<std::vector<PngChunk>> made
        = EncodePngRows(turned, encoded) ? ReadPngChunks(encoded) : std::nullopt;
    if (!made)
        return TurnResult::Unreadable;

    out.assign(png.begin(), png.begin() + kPngSignatureSize);
    bool pixelsWritten = false;
    for (const PngChunk& chunk : *chunks) {
        if (chunk.type == "IHDR" || chunk.type == "IDAT") {
            // The new header, and the new pixel data in place of the first of the old ones.
            if (chunk.type == "IDAT" && std::exchange(pixelsWritten, true))
                continue;
            for (const PngChunk& madeChunk : *made) {
                if (madeChunk.type == chunk.type)
                    AppendPngChunk(madeChunk.type, madeChunk.data, out);
            }
            continue;
        }
        AppendPngChunk(chunk.type, TurnedChunkData(chunk, turn, turned.width, turned.height), out);
    }
    return TurnResult::Turned;
}
