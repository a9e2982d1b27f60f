/*
 * Decodes TIFF pictures into a bitmap with an optional alpha channel and encodes them again, by
 * running libtiff over a TiffMemoryFile. The callbacks share that struct through libtiff's client
 * handle: position is their common cursor, and writing decides whether they work on data or on
 * written. OpenTiffMemoryFile binds them to a file for reading as well as writing. The struct must
 * outlive the TiffHandle, and an encoder has to close the handle before it takes the written
 * bytes.
 */
#include "Codecs.h"

#include "PictureLimits.h"
#include "TiffMemoryFile.h"
#include "TiffTags.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>

#include <tiffio.h>

// libtiff reports errors by return values and through handlers; ours are set per file (no process-wide
// state) and stay silent. The file lives in memory: read from the input, written into a growing buffer.

namespace {

constexpr tmsize_t kMaxSingleAllocation = tmsize_t{512} * 1024 * 1024;

// A read past the end is cut short: with 100 bytes in the file and the position at 90, a request
// for 16 copies 10 and returns 10, and the next request returns 0.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<TiffMemoryFile*>(handle);
    if (size < 0 || file->position >= file->Size())
        return 0;
    const std::size_t count = std::min(static_cast<std::size_t>(size), file->Size() - file->position);
    std::memcpy(buffer, file->Bytes() + file->position, count);
    file->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<TiffMemoryFile*>(handle);
    if (!file->writing || size < 0)
        return -1;
    // The buffer grows only when the write ends beyond it, so going back to patch earlier bytes
    // overwrites them in place. After a seek past the end, resize fills the gap with zeros.
    const std::size_t end = file->position + static_cast<std::size_t>(size);
    try {
        if (end > file->written.size())
            file->written.resize(end);
    } catch (const std::bad_alloc&) {
        // An exception must not pass through libtiff's C code, so running out of memory becomes a
        // failed write.
        return -1;
    }
    std::memcpy(file->written.data() + file->position, buffer, static_cast<std::size_t>(size));
    file->position = end;
    return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<TiffMemoryFile*>(handle);
    const std::uint64_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->Size() : 0;
    const std::uint64_t target = base + offset;
    // The offset is unsigned, so a sum that wraps round lands below base and is refused. Reading
    // may go as far as the end itself; writing may go past it, up to 2^40, because WriteProc fills
    // the gap.
    if (target < base || target > (file->writing ? std::uint64_t{1} << 40 : file->Size()))
        return static_cast<toff_t>(-1);
    file->position = static_cast<std::size_t>(target);
    return target;
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return static_cast<TiffMemoryFile*>(handle)->Size();
}

int MapProc(thandle_t handle, void** base, toff_t* size)
{
    auto* file = static_cast<TiffMemoryFile*>(handle);
    // No mapping while writing: the vector may move its bytes when it grows, which would leave
    // libtiff with a stale pointer.
    if (file->writing)
        return 0;
    *base = const_cast<BYTE*>(file->data.data());
    *size = file->data.size();
    return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int StayQuiet(TIFF*, void*, const char*, const char*, va_list)
{
    // A nonzero result tells libtiff that the message is dealt with, so it does not go on to the
    // process-wide handlers.
    return 1;
}

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// What reading the picture through libtiff's RGBA interface takes: its raster of four bytes a pixel, the bitmap
// and alpha channel made from it, and the buffer of one decoded strip or tile (one for each plane when the
// samples lie in planes of their own), which a tiny file can declare as large as the picture.
std::uint64_t DecodeBytes(TIFF* tiff, std::uint64_t width, std::uint64_t height)
{
    std::uint16_t planarConfig = PLANARCONFIG_CONTIG;
    std::uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planarConfig);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const std::uint64_t block = TIFFIsTiled(tiff) ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    const std::uint64_t blocks = planarConfig == PLANARCONFIG_SEPARATE ? samples : 1;
    // The five bytes a pixel are four of raster and one of alpha, counted even when the page turns
    // out to have no alpha.
    return width * height * 5 + DibPixelBytes(width, height, 24) + block * blocks;
}

} // namespace

TiffHandle OpenTiffMemoryFile(TiffMemoryFile& file, const char* mode, std::optional<std::uint64_t> maxAllocation)
{
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options)
        return nullptr;
    // A caller can lower the cap but not raise it: asking for 1 GiB gives 512 MiB, asking for 64
    // MiB gives 64 MiB.
    const std::uint64_t largest
        = std::min<std::uint64_t>(maxAllocation.value_or(kMaxSingleAllocation), kMaxSingleAllocation);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(largest));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), StayQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), StayQuiet, nullptr);
    // libtiff keeps the address of file for its callbacks, but is done with the options once the
    // call returns, so they can be freed here.
    return TiffHandle(TIFFClientOpenExt(
        "memory", mode, &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
}

bool IsTiff(InputBytes data)
{
    // The byte order mark is followed by 42 ('*') as a 16-bit number in that order. BigTIFF has 43
    // there and is not recognised.
    return data.size() >= 4 && (std::memcmp(data.data(), "II*\0", 4) == 0 || std::memcmp(data.data(), "MM\0*", 4) == 0);
}

bool DecodeTiff(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    TiffMemoryFile file;
    file.data = data;
    // The "m" turns off libtiff's memory mapping, so the input is read through ReadProc.
    TiffHandle tiff = OpenTiffMemoryFile(file, "rm", options.bounds.maxBytes);
    if (!tiff)
        return false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    char message[1024] = {};
    // The order matters: the size is checked before DecodeBytes multiplies it, and the memory
    // needed is checked before anything of the picture's size is allocated.
    if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1
        || TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1 || !options.bounds.AllowsSize(width, height)
        || !options.bounds.AllowsBytes(DecodeBytes(tiff.get(), width, height), std::uint64_t{width} * height)
        || TIFFRGBAImageOK(tiff.get(), message) != 1)
        return false;
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // The bottom row comes first, as in the bitmap, so row y of the raster is row y of the dib.
    // The final 1 makes libtiff stop at the first error, so a damaged picture fails instead of
    // arriving in part.
    if (TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_BOTLEFT, 1) != 1)
        return false;
    if (!picture.dib.Create(static_cast<int>(width), static_cast<int>(height), 24))
        return false;
    std::uint16_t extraSamples = 0;
    std::uint16_t* extraKinds = nullptr;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraSamples, &extraKinds);
    if (extraSamples > 0)
        picture.alpha.resize(raster.size());
    // libtiff hands out colours multiplied by their alpha; the library keeps them straight.
    const auto straight = [](std::uint32_t colour, std::uint32_t alpha) {
        // Division rounds to the nearest value: colour 64 at alpha 128 gives (16320 + 64) / 128 =
        // 128. Alpha 0 would divide by zero and gives black; a colour above its alpha is held at
        // 255. At alpha 255 colours stay as they are.
        return static_cast<BYTE>(alpha == 0 ? 0 : std::min<std::uint32_t>(255, (colour * 255 + alpha / 2) / alpha));
    };
    for (std::uint32_t y = 0; y < height; ++y) {
        BYTE* out = picture.dib.Row(static_cast<int>(y));
        const std::uint32_t* in = raster.data() + static_cast<std::size_t>(y) * width;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t alpha = picture.alpha.empty() ? 255 : TIFFGetA(in[x]);
            PutPixel(out, x,
                RGBQUAD{straight(TIFFGetB(in[x]), alpha), straight(TIFFGetG(in[x]), alpha),
                    straight(TIFFGetR(in[x]), alpha), 0});
            if (!picture.alpha.empty())
                picture.alpha[static_cast<std::size_t>(y) * width + x] = static_cast<BYTE>(alpha);
        }
    }
    DropOpaqueAlpha(picture.alpha);
    return true;
}

bool EncodeTiff(const CDib& dib, AlphaBytes alpha, EncodedBytes& out)
{
    return EncodeTiffWithTags(dib, alpha, {}, out);
}

bool EncodeTiffWithTags(const CDib& dib, AlphaBytes alpha, const std::function<void(TIFF*)>& setTags, EncodedBytes& out)
{
    TiffMemoryFile file;
    file.writing = true;
    {
        // The handle lives in this inner block so that TIFFClose has run, with its last writes,
        // before the buffer is moved out. Every failure returns earlier and leaves out untouched.
        TiffHandle tiff = OpenTiffMemoryFile(file, "w");
        if (!tiff)
            return false;
        const int width = dib.Width();
        const int height = dib.Height();
        const int samples = alpha.empty() ? 3 : 4;
        TIFF* t = tiff.get();
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // The default is worked out from the row size, so width, depth and samples must be set by
        // now.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        if (samples == 4) {
            const std::uint16_t kinds[1] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, kinds);
        }
        // Tags have to be in place before the first scanline, since libtiff refuses to change most
        // of them once writing has begun.
        if (setTags)
            setTags(t);
        std::vector<BYTE> row(static_cast<std::size_t>(width) * samples);
        for (int y = 0; y < height; ++y) {
            // The file runs from the top down, the bitmap and its alpha from the bottom up: with a
            // height of 3, row 0 is taken from stored row 2. The alpha holds width bytes a row,
            // without padding.
            const int stored = height - 1 - y;
            for (int x = 0; x < width; ++x) {
                const RGBQUAD colour = dib.ColourAt(x, stored);
                BYTE* pixel = &row[static_cast<std::size_t>(x) * samples];
                pixel[0] = colour.rgbRed;
                pixel[1] = colour.rgbGreen;
                pixel[2] = colour.rgbBlue;
                if (samples == 4)
                    pixel[3] = alpha[static_cast<std::size_t>(stored) * width + x];
            }
            if (TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0) != 1)
                return false;
        }
        if (TIFFWriteDirectory(t) != 1)
            return false;
    }
    out = std::move(file.written);
    return true;
}
