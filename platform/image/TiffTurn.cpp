// Every page of a TIFF turns as its stored samples, at their own depth and in their own lossless compression,
// so nothing changes but the places of the pixels; the tags that describe a page are written again as they
// were, its resolutions turned with it. A page in a layout this turn does not take apart (tiles, separate
// planes, lossy or subsampled coding), or holding a tag it does not know to carry, leaves the file alone.

#include "FormatTurns.h"

#include "Geometry.h"
#include "PictureLimits.h"
#include "TiffMemoryFile.h"
#include "TiffTags.h"
#include "TiffView.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint16_t kLosslessCompressions[]
    = {COMPRESSION_NONE, COMPRESSION_CCITTRLE, COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4, COMPRESSION_LZW,
        COMPRESSION_PACKBITS, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_DEFLATE, COMPRESSION_LZMA, COMPRESSION_ZSTD};

constexpr std::uint16_t kPlainPhotometrics[]
    = {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_RGB, PHOTOMETRIC_PALETTE, PHOTOMETRIC_SEPARATED};

template <typename Range, typename Value>
bool Holds(const Range& range, Value value)
{
    return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

struct PageLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t samplesPerPixel = 0;
    std::uint16_t photometric = 0;
    std::uint16_t compression = 0;
    Orientation orientation;
    bool hasOrientation = false;

    int BitsPerPixel() const { return bitsPerSample * samplesPerPixel; }
};

// The layout of a page this turn can take apart and put together again without loss.
std::optional<PageLayout> TurnableLayout(TIFF* in)
{
    PageLayout layout;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &layout.bitsPerSample);
    TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLESPERPIXEL, &layout.samplesPerPixel);
    TIFFGetFieldDefaulted(in, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &layout.compression);
    layout.hasOrientation = TIFFGetField(in, TIFFTAG_ORIENTATION, &orientation) == 1;
    layout.orientation = Orientation::FromExif(orientation);
    const int bits = layout.BitsPerPixel();
    if (TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &layout.width) != 1
        || TIFFGetField(in, TIFFTAG_IMAGELENGTH, &layout.height) != 1
        || TIFFGetField(in, TIFFTAG_PHOTOMETRIC, &layout.photometric) != 1 || TIFFIsTiled(in) != 0
        || (planar != PLANARCONFIG_CONTIG && layout.samplesPerPixel > 1)
        || !Holds(kLosslessCompressions, layout.compression) || TIFFIsCODECConfigured(layout.compression) != 1
        || !Holds(kPlainPhotometrics, layout.photometric) || bits <= 0 || (bits % 8 != 0 && 8 % bits != 0)
        || !kOwnPictureBounds.AllowsSize(layout.width, layout.height)
        || TIFFScanlineSize64(in) != (static_cast<std::uint64_t>(layout.width) * bits + 7) / 8)
        return std::nullopt;
    // The page's rows, held twice (as read and as turned), and the buffer of one decoded strip, which a tiny file
    // can declare as large as it likes.
    const std::uint64_t pixels = std::uint64_t{layout.width} * layout.height;
    if (!kOwnPictureBounds.AllowsBytes(TIFFScanlineSize64(in) * layout.height * 2 + TIFFStripSize64(in), pixels))
        return std::nullopt;
    return layout;
}

void WriteLayoutTags(TIFF* in, TIFF* out, const PageLayout& layout, Orientation turn)
{
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, turn.transpose ? layout.height : layout.width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, turn.transpose ? layout.width : layout.height);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_COMPRESSION, layout.compression);
    // The stored pixels are turned as the page was shown: it shows them as they are now.
    if (layout.hasOrientation)
        TIFFSetField(out, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    CopyTiffResolution(in, out, turn.transpose);
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue) == 1)
        TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
    std::uint16_t extraCount = 0;
    std::uint16_t* extraKinds = nullptr;
    if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) == 1)
        TIFFSetField(out, TIFFTAG_EXTRASAMPLES, extraCount, extraKinds);
}

TurnResult TurnPage(TIFF* in, TIFF* out, const std::vector<std::uint16_t>& tags, Orientation turn)
{
    if (!std::all_of(tags.begin(), tags.end(), IsCarriedTiffTag))
        return TurnResult::WouldLoseContent;
    const std::optional<PageLayout> layout = TurnableLayout(in);
    if (!layout)
        return TurnResult::WouldLoseContent;
    // The page as it was shown, then turned.
    const Orientation total = layout->orientation.Then(turn);
    const auto width = static_cast<int>(layout->width);
    const auto height = static_cast<int>(layout->height);
    const int turnedWidth = total.transpose ? height : width;
    const int turnedHeight = total.transpose ? width : height;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * layout->BitsPerPixel() + 7) / 8;
    const std::size_t turnedRowBytes = (static_cast<std::size_t>(turnedWidth) * layout->BitsPerPixel() + 7) / 8;
    std::vector<BYTE> pixels(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        if (TIFFReadScanline(in, pixels.data() + rowBytes * static_cast<std::size_t>(y), static_cast<std::uint32_t>(y))
            != 1)
            return TurnResult::Unreadable;
    }
    std::vector<BYTE> turned(turnedRowBytes * static_cast<std::size_t>(turnedHeight), 0);
    ReorientPixels(pixels.data(), static_cast<std::ptrdiff_t>(rowBytes), width, height, layout->BitsPerPixel(),
        turned.data(), static_cast<std::ptrdiff_t>(turnedRowBytes), total);

    WriteLayoutTags(in, out, *layout, total);
    CopyTiffCodingTags(in, out);
    CopyTiffDescriptiveTags(in, out);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(out, 0));
    for (int y = 0; y < turnedHeight; ++y) {
        if (TIFFWriteScanline(
                out, turned.data() + turnedRowBytes * static_cast<std::size_t>(y), static_cast<std::uint32_t>(y), 0)
            != 1)
            return TurnResult::FileError;
    }
    return TIFFWriteDirectory(out) == 1 ? TurnResult::Turned : TurnResult::FileError;
}

} // namespace

TurnResult TurnTiffFile(InputBytes tiff, Orientation turn, EncodedBytes& out)
{
    const std::optional<std::vector<std::vector<std::uint16_t>>> pages = TiffPageTags(tiff);
    if (!pages || pages->empty())
        return TurnResult::WouldLoseContent;
    TiffMemoryFile source;
    source.data = tiff;
    const TiffHandle in = OpenTiffMemoryFile(source, "rm");
    if (!in)
        return TurnResult::Unreadable;
    TiffMemoryFile target;
    target.writing = true;
    {
        // In the source's byte order, so that nothing about the file changes that the turn need not change.
        const TiffHandle writer = OpenTiffMemoryFile(target, CTiffView(tiff).IsBigEndian() ? "wb" : "wl");
        if (!writer)
            return TurnResult::FileError;
        for (std::size_t page = 0; page < pages->size(); ++page) {
            if (page > 0 && TIFFReadDirectory(in.get()) != 1)
                return TurnResult::Unreadable;
            if (const TurnResult result = TurnPage(in.get(), writer.get(), (*pages)[page], turn);
                result != TurnResult::Turned)
                return result;
        }
        if (TIFFReadDirectory(in.get()) == 1)
            return TurnResult::Unreadable;
    }
    out = std::move(target.written);
    return TurnResult::Turned;
}
