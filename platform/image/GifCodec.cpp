/*
 * Decodes one frame of a GIF held in memory and encodes a bitmap as a single-image GIF. Decoding
 * walks the records, draws frame after frame onto a canvas of the logical screen's size until the
 * requested one is complete, and then skips the rest while counting them. Encoding turns the
 * bitmap into indices and a colour map, then writes header, optional transparency block, image and
 * trailer in that order. Canvas and indices run top row first while alpha runs bottom row first,
 * so rows are flipped wherever the two meet.
 */
#include "Codecs.h"

#include "PictureLimits.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>

#include <gif_lib.h>

// giflib reports errors by return values only. Frames are walked record by record (never slurped whole), so
// every frame's size is checked before its pixels are read.

namespace {

struct MemoryInput {
    InputBytes data;
    std::size_t position = 0;
};

// Hands out at most what is left and returns that count; at the end of the data it is less than
// length, which giflib takes as a read error.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int length)
{
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const std::size_t count
        = std::min<std::size_t>(static_cast<std::size_t>(length), input->data.size() - input->position);
    std::memcpy(out, input->data.data() + input->position, count);
    input->position += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// What a graphics control block says about the image after it; the defaults stand for an image
// that has none.
struct FrameControl {
    int disposal = 0;
    std::optional<int> transparentIndex;
};

FrameControl ReadFrameControl(const GifByteType* block)
{
    FrameControl control;
    // The first byte is the length of the block, followed by flags, two bytes of delay and the
    // transparent index. Flags of 9 give disposal (9 >> 2) & 7 = 2 and, with the lowest bit set, a
    // transparent index.
    if (block != nullptr && block[0] >= 4) {
        control.disposal = (block[1] >> 2) & 7;
        if ((block[1] & 1) != 0)
            control.transparentIndex = block[4];
    }
    return control;
}

// The canvas being composed, top row first: colours and coverage.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<BYTE> colours;
    std::vector<BYTE> alpha;

    // Right and bottom are exclusive, and the rectangle is cut to the canvas because a frame may
    // reach beyond the screen. Cleared pixels become fully transparent, not the file's background
    // colour.
    void ClearRect(int left, int top, int right, int bottom)
    {
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
            for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * width + x;
                std::memset(&colours[at * 3], 0, 3);
                alpha[at] = 0;
            }
        }
    }
};

// Reads past an image's compressed blocks without decoding them. They must be consumed all the
// same, or the next record could not be found.
bool SkipRaster(GifFileType* gif)
{
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
        return false;
    while (block != nullptr) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

// Decodes the image whose descriptor was just read and lays it over the canvas. The frame's own
// colour map takes precedence over the global one.
bool DrawFrame(GifFileType* gif, const FrameControl& control, Canvas& canvas, std::vector<GifPixelType>& line)
{
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    line.resize(static_cast<std::size_t>(frame.Width));
    // Interlaced rows arrive in four passes. For a height of 10 these are rows 0 and 8, then 4,
    // then 2 and 6, then 1, 3, 5, 7 and 9.
    static constexpr int kPassStart[] = {0, 4, 2, 1};
    static constexpr int kPassStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? kPassStart[pass] : 0;
        const int step = frame.Interlace ? kPassStep[pass] : 1;
        for (int row = start; row < frame.Height; row += step) {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
                return false;
            // The line is decoded before its position is tested, because the compressed data is
            // one stream and even rows off the canvas have to be read.
            const int y = frame.Top + row;
            if (y < 0 || y >= canvas.height)
                continue;
            for (int column = 0; column < frame.Width; ++column) {
                const int x = frame.Left + column;
                const int index = line[column];
                // A transparent pixel leaves the canvas as it is, so earlier frames show through.
                if (x < 0 || x >= canvas.width || (control.transparentIndex && index == *control.transparentIndex))
                    continue;
                const std::size_t at = static_cast<std::size_t>(y) * canvas.width + x;
                BYTE* colour = &canvas.colours[at * 3];
                // An index without a colour, or a file without any map, draws opaque black.
                if (map != nullptr && index < map->ColorCount) {
                    colour[0] = map->Colors[index].Blue;
                    colour[1] = map->Colors[index].Green;
                    colour[2] = map->Colors[index].Red;
                } else {
                    std::memset(colour, 0, 3);
                }
                canvas.alpha[at] = 255;
            }
        }
    }
    return true;
}

std::optional<RGBQUAD> TransparentColour(const GifFileType* gif, const FrameControl& control)
{
    const ColorMapObject* map = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
    // A transparent index beyond the map names no colour, so none is reported.
    if (!control.transparentIndex || map == nullptr || *control.transparentIndex >= map->ColorCount)
        return std::nullopt;
    const GifColorType& colour = map->Colors[*control.transparentIndex];
    return RGBQUAD{colour.Blue, colour.Green, colour.Red, 0};
}

// The bitmap must already exist with the canvas's size at 24 bits. RowFromTop takes care of the
// row order for colours; the alpha rows are reversed by hand, so canvas row 0 becomes the last
// one.
void MoveToPicture(const Canvas& canvas, DecodedPicture& picture)
{
    for (int y = 0; y < canvas.height; ++y)
        std::memcpy(picture.dib.RowFromTop(y), &canvas.colours[static_cast<std::size_t>(y) * canvas.width * 3],
            static_cast<std::size_t>(canvas.width) * 3);
    picture.alpha.resize(canvas.alpha.size());
    for (int y = 0; y < canvas.height; ++y)
        std::memcpy(&picture.alpha[static_cast<std::size_t>(canvas.height - 1 - y) * canvas.width],
            &canvas.alpha[static_cast<std::size_t>(y) * canvas.width], static_cast<std::size_t>(canvas.width));
    DropOpaqueAlpha(picture.alpha);
}

struct MemoryOutput {
    EncodedBytes* out = nullptr;
};

int WriteToMemory(GifFileType* gif, const GifByteType* data, int length)
{
    auto* output = static_cast<MemoryOutput*>(gif->UserData);
    // An exception must not pass through giflib's C code, so running out of memory is reported as
    // nothing written, which giflib treats as a failed write.
    try {
        output->out->insert(output->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return length;
}

struct EncoderCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// Indices and colour map of a picture: the palette of an opaque 8-bit picture as it is, else the exact colours
// when few enough, else a median-cut quantization. Transparent pixels (alpha below 128) take one more index.
struct IndexedPicture {
    std::vector<GifByteType> indices;
    std::vector<GifColorType> colours;
    std::optional<int> transparentIndex;
};

// Numbers the colours in order of first appearance and fails as soon as one more than limit is
// needed. Transparent pixels neither use up a colour nor get an index here; they keep 0 until
// IndexPicture marks them. After a failure the colours are partly filled, and the caller clears
// them.
bool BuildExactColours(const CDib& dib, AlphaBytes alpha, int limit, IndexedPicture& indexed)
{
    std::unordered_map<std::uint32_t, int> seen;
    const int width = dib.Width();
    for (int y = 0; y < dib.Height(); ++y) {
        const int stored = dib.Height() - 1 - y;
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            if (!alpha.empty() && alpha[static_cast<std::size_t>(stored) * width + x] < 128)
                continue;
            const RGBQUAD colour = dib.ColourAt(x, stored);
            const std::uint32_t key = colour.rgbBlue | (colour.rgbGreen << 8) | (colour.rgbRed << 16);
            // The list's current size is the index a new colour will get; a colour seen before
            // keeps its first index.
            auto [entry, added] = seen.try_emplace(key, static_cast<int>(indexed.colours.size()));
            if (added) {
                if (static_cast<int>(indexed.colours.size()) == limit)
                    return false;
                indexed.colours.push_back(GifColorType{colour.rgbRed, colour.rgbGreen, colour.rgbBlue});
            }
            indexed.indices[at] = static_cast<GifByteType>(entry->second);
        }
    }
    return true;
}

bool QuantizeColours(const CDib& dib, int limit, IndexedPicture& indexed)
{
    const std::size_t count = static_cast<std::size_t>(dib.Width()) * dib.Height();
    // giflib's quantizer takes the three channels as separate planes.
    std::vector<GifByteType> red(count), green(count), blue(count);
    for (int y = 0; y < dib.Height(); ++y) {
        for (int x = 0; x < dib.Width(); ++x) {
            const RGBQUAD colour = dib.ColourAt(x, dib.Height() - 1 - y);
            const std::size_t at = static_cast<std::size_t>(y) * dib.Width() + x;
            red[at] = colour.rgbRed;
            green[at] = colour.rgbGreen;
            blue[at] = colour.rgbBlue;
        }
    }
    indexed.colours.assign(256, GifColorType{});
    // Goes in as the number of colours allowed and comes back as the number used, to which the
    // list is then cut.
    int size = limit;
    if (GifQuantizeBuffer(static_cast<unsigned>(dib.Width()), static_cast<unsigned>(dib.Height()), &size, red.data(),
            green.data(), blue.data(), indexed.indices.data(), indexed.colours.data())
        == GIF_ERROR)
        return false;
    indexed.colours.resize(static_cast<std::size_t>(std::clamp(size, 1, limit)));
    return true;
}

bool IndexPicture(const CDib& dib, AlphaBytes alpha, IndexedPicture& indexed)
{
    const int width = dib.Width();
    const int height = dib.Height();
    indexed.indices.assign(static_cast<std::size_t>(width) * height, 0);
    // The palette is copied whole, unused entries included, so the indices can be taken over
    // unchanged.
    if (dib.Bpp() == 8 && alpha.empty()) {
        for (int y = 0; y < height; ++y)
            std::memcpy(&indexed.indices[static_cast<std::size_t>(y) * width], dib.RowFromTop(y),
                static_cast<std::size_t>(width));
        for (int i = 0; i < 256; ++i)
            indexed.colours.push_back(
                GifColorType{dib.Palette()[i].rgbRed, dib.Palette()[i].rgbGreen, dib.Palette()[i].rgbBlue});
        return true;
    }
    // With alpha one index is held back: 255 colours take 0 to 254 and the transparent entry 255,
    // the largest a byte can hold.
    const int limit = alpha.empty() ? 256 : 255;
    if (!BuildExactColours(dib, alpha, limit, indexed)) {
        indexed.colours.clear();
        if (!QuantizeColours(dib, limit, indexed))
            return false;
    }
    if (!alpha.empty()) {
        const int transparent = static_cast<int>(indexed.colours.size());
        indexed.colours.push_back(GifColorType{0, 0, 0});
        indexed.transparentIndex = transparent;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // GIF has no partial transparency, so alpha 127 becomes transparent and 128
                // opaque.
                if (alpha[static_cast<std::size_t>(height - 1 - y) * width + x] < 128)
                    indexed.indices[static_cast<std::size_t>(y) * width + x] = static_cast<GifByteType>(transparent);
            }
        }
    }
    // giflib wants a power of two entries.
    std::size_t entries = 2;
    // Five colours are padded with black to 8, a single one to 2, while 256 stay as they are.
    while (entries < indexed.colours.size())
        entries *= 2;
    indexed.colours.resize(entries, GifColorType{0, 0, 0});
    return true;
}

} // namespace

bool IsGif(InputBytes data)
{
    return data.size() >= 6
        && (std::memcmp(data.data(), "GIF87a", 6) == 0 || std::memcmp(data.data(), "GIF89a", 6) == 0);
}

// Succeeds once the requested frame is composed, even if the data after it is damaged. Frames
// before it must be drawn too, since a frame may change only part of the screen; a failure while
// drawing one of them fails the whole call.
bool DecodeGif(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    MemoryInput input{data, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, ReadFromMemory, &error));
    if (!gif)
        return false;
    // The frames are composed on the logical screen beside the picture they end in; a tiny file can declare a
    // screen that needs gigabytes for both.
    const auto screenWidth = static_cast<std::uint64_t>(std::max(gif->SWidth, 0));
    const auto screenHeight = static_cast<std::uint64_t>(std::max(gif->SHeight, 0));
    const std::uint64_t screenPixels = screenWidth * screenHeight;
    // Three bytes of colour and one of alpha for each pixel, so a 1000 × 1000 screen needs
    // 4,000,000 bytes. The sums are done in 64 bits and checked before the canvas is allocated.
    const std::uint64_t canvasBytes = screenPixels * 4;
    const std::uint64_t pictureBytes = DibPixelBytes(screenWidth, screenHeight, 24) + screenPixels;
    if (!options.bounds.AllowsSize(screenWidth, screenHeight)
        || !options.bounds.AllowsBytes(canvasBytes + pictureBytes, screenPixels))
        return false;

    Canvas canvas{gif->SWidth, gif->SHeight, {}, {}};
    canvas.colours.assign(static_cast<std::size_t>(canvas.width) * canvas.height * 3, 0);
    canvas.alpha.assign(static_cast<std::size_t>(canvas.width) * canvas.height, 0);
    Canvas saved;
    std::vector<GifPixelType> line;
    // The control block belongs to the image still to come, previous to the one drawn last: a
    // frame's disposal takes effect only when the next frame is drawn.
    FrameControl control;
    FrameControl previous;
    int previousRect[4] = {0, 0, 0, 0};
    DWORD frames = 0;
    bool composed = false;

    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            break;
        if (record == TERMINATE_RECORD_TYPE)
            break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                break;
            if (code == GRAPHICS_EXT_FUNC_CODE)
                control = ReadFrameControl(block);
            // All sub-blocks of an extension, known or not, are read to the end so that the walk
            // stands at the next record.
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return composed;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) == GIF_ERROR)
            break;
        const GifImageDesc& frame = gif->Image;
        // A frame's size is independent of the screen's, so it is checked on its own before
        // DrawFrame sizes its line buffer by it.
        if (!options.bounds.AllowsSize(static_cast<std::uint64_t>(std::max(frame.Width, 0)),
                static_cast<std::uint64_t>(std::max(frame.Height, 0))))
            break;
        if (composed) {
            if (!SkipRaster(gif.get()))
                break;
        } else {
            // The order matters: first the previous frame is disposed of, then the canvas is saved
            // if this frame asks to be undone later, then this frame is drawn. Saving after
            // drawing would keep the very pixels that are to vanish.
            if (previous.disposal == 2)
                canvas.ClearRect(previousRect[0], previousRect[1], previousRect[2], previousRect[3]);
            else if (previous.disposal == 3 && !saved.colours.empty())
                canvas = saved;
            if (control.disposal == 3) {
                // Restoring needs a second screen.
                if (!options.bounds.AllowsBytes(2 * canvasBytes + pictureBytes, screenPixels))
                    return false;
                saved = canvas;
            }
            if (!DrawFrame(gif.get(), control, canvas, line))
                return false;
            // Frames count from 0, the default. A number beyond the last frame never matches, and
            // the result is then false.
            if (frames == options.frame.value_or(0)) {
                if (!picture.dib.Create(canvas.width, canvas.height, 24))
                    return false;
                MoveToPicture(canvas, picture);
                // Read now because the next image descriptor replaces the frame's colour map.
                picture.transparentColour = TransparentColour(gif.get(), control);
                composed = true;
            }
            previous = control;
            previousRect[0] = frame.Left;
            previousRect[1] = frame.Top;
            previousRect[2] = frame.Left + frame.Width;
            previousRect[3] = frame.Top + frame.Height;
        }
        // A control block applies to one image only; without the reset, its transparency would
        // carry over to a following image that has none.
        control = FrameControl{};
        ++frames;
    }
    picture.frameCount = frames;
    return composed;
}

// Appends to out; after a failure part of the file may already be there.
bool EncodeGif(const CDib& dib, AlphaBytes alpha, EncodedBytes& out)
{
    // GIF stores width and height in 16 bits.
    if (dib.Width() > 65535 || dib.Height() > 65535)
        return false;
    IndexedPicture indexed;
    if (!IndexPicture(dib, alpha, indexed))
        return false;
    std::unique_ptr<ColorMapObject, MapDeleter> map(
        GifMakeMapObject(static_cast<int>(indexed.colours.size()), indexed.colours.data()));
    MemoryOutput output{&out};
    int error = 0;
    std::unique_ptr<GifFileType, EncoderCloser> gif(EGifOpen(&output, WriteToMemory, &error));
    if (!gif || !map)
        return false;
    // Transparency needs the 89a version, and the version has to be chosen before the screen
    // descriptor, which is written together with the signature.
    EGifSetGifVersion(gif.get(), indexed.transparentIndex.has_value());
    if (EGifPutScreenDesc(gif.get(), dib.Width(), dib.Height(), 8, 0, map.get()) == GIF_ERROR)
        return false;
    if (indexed.transparentIndex) {
        // The flags set only the transparency bit, with no disposal and no delay. The block has to
        // precede the image it applies to.
        const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(*indexed.transparentIndex)};
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR)
            return false;
    }
    // No map of its own is passed, so the image uses the global one written with the screen.
    if (EGifPutImageDesc(gif.get(), 0, 0, dib.Width(), dib.Height(), false, nullptr) == GIF_ERROR)
        return false;
    for (int y = 0; y < dib.Height(); ++y) {
        if (EGifPutLine(gif.get(), &indexed.indices[static_cast<std::size_t>(y) * dib.Width()], dib.Width())
            == GIF_ERROR)
            return false;
    }
    error = 0;
    // Closing writes the trailer and can fail, so it is done here where the result can be seen.
    // The release keeps the deleter, which serves the early returns, from closing a second time.
    const int closed = EGifCloseFile(gif.release(), &error);
    return closed != GIF_ERROR;
}
