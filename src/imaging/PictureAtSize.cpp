#include "PictureAtSize.h"

#include "ImageTypes.h"
#include "JpegDecoder.h"
#include "JpegHead.h"
#include "JpegMemoryStream.h"
#include "PictureLimits.h"
#include "PictureThumbnails.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Bitmap rows are padded to whole 32-bit words.
int PaddedRowBytes(int width, int channels)
{
    return (width * channels + 3) & ~3;
}

// The decoder's scale code (full, half, quarter, eighth) of the smallest output that still covers the wanted
// size, so that the resize after it always shrinks.
int CoveringJpegScale(int width, int height, SIZE wanted)
{
    int scale = kJpegScaleFull;
    for (int next = kJpegScaleHalf; next <= kJpegScaleEighth; ++next) {
        const int divisor = 1 << (next - 1);
        if ((width + divisor - 1) / divisor < wanted.cx || (height + divisor - 1) / divisor < wanted.cy)
            break;
        scale = next;
    }
    return scale;
}

// Our decoder straight into the picture's memory, which allocate(width, height, channels) makes: it returns the top
// row and the step to the next row (negative for a bitmap kept from the bottom), or null. False when the bytes are
// no frame this way takes (the image library then reads them).
// Where the eighth is taken, reducedFurther asks for its fastest form (kJpegScaleEighthDcOnly).
template <typename Allocate>
bool DecodeJpegReduced(std::span<const BYTE> bytes, const WantedPictureSize& wantedOf, bool reducedFurther,
    SIZE& wanted, Allocate allocate)
{
    CJpegMemoryStream stream;
    CJpegDecoder decoder;
    int width = 0;
    int height = 0;
    int channels = 0;
    int colour = 0;
    int sampling = 0;
    int precision = 0;
    if (bytes.size() > static_cast<size_t>(INT_MAX)
        || stream.Open(bytes.data(), static_cast<int>(bytes.size())) != kJpegOk || decoder.SetSource(&stream) != kJpegOk
        || decoder.ReadHeader(&width, &height, &channels, &colour, &sampling, &precision) != kJpegOk
        || !IsPictureSizeAllowed(
            static_cast<std::uint64_t>(std::max(width, 0)), static_cast<std::uint64_t>(std::max(height, 0)))
        || precision != 8 || (channels != 1 && channels != 3))
        return false;
    wanted = wantedOf(width, height);
    const int scale = CoveringJpegScale(width, height, wanted);
    const int divisor = 1 << (scale - 1);
    const int outWidth = (width + divisor - 1) / divisor;
    const int outHeight = (height + divisor - 1) / divisor;
    const auto [pixels, lineStep] = allocate(outWidth, outHeight, channels);
    return pixels != nullptr
        && decoder.SetDestination(pixels, lineStep, outWidth, outHeight, channels, JpegColourOfChannels(channels), 0, 8,
               reducedFurther && scale == kJpegScaleEighth ? kJpegScaleEighthDcOnly : scale)
        == kJpegOk
        && decoder.ReadData() == kJpegOk;
}

struct DecodedRows {
    BYTE* top;
    int lineStep;
};

} // namespace

int DecodePictureAtSize(std::span<const BYTE> bytes, DWORD imageType, const WantedPictureSize& wantedOf, CxImage& out)
{
    CxImage picture;
    SIZE wanted{};
    // Our decoder gives the pixels as stored: the wanted size is asked for the picture as it is seen, and the
    // picture turned as its Exif Orientation says once it has that size.
    const Orientation orientation = ScanJpegHead(bytes).orientation;
    const auto storedWantedOf = [&wantedOf, orientation](int width, int height) {
        if (!orientation.transpose)
            return wantedOf(width, height);
        const SIZE seen = wantedOf(height, width);
        return SIZE{seen.cy, seen.cx};
    };
    std::optional<Orientation> turnAfterResize;
    const auto intoPicture = [&picture](int width, int height, int channels) {
        // Every pixel is decoded into it, so it is not cleared first.
        picture = CxImage::ForOverwrite(
            static_cast<DWORD>(width), static_cast<DWORD>(height), static_cast<DWORD>(8 * channels), kImageTypeJpg);
        return picture.IsValid()
            ? DecodedRows{picture.GetBits(static_cast<DWORD>(height - 1)), -PaddedRowBytes(width, channels)}
            : DecodedRows{nullptr, 0};
    };
    if (DecodeJpegReduced(bytes, storedWantedOf, false, wanted, intoPicture)) {
        turnAfterResize = orientation;
    } else {
        // The image library turns a JPEG itself.
        picture = CxImage();
        if (bytes.size() > static_cast<size_t>(UINT32_MAX)
            || !picture.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), imageType) || !picture.IsValid())
            return EILSEQ;
        wanted = wantedOf(static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight()));
    }
    if (wanted.cx <= 0 || wanted.cy <= 0)
        return EINVAL;
    const long width = static_cast<long>(picture.GetWidth());
    const long height = static_cast<long>(picture.GetHeight());
    if (wanted.cx != width || wanted.cy != height) {
        const int method = wanted.cx < width || wanted.cy < height ? kResampleSuperSampling : kResampleLinear;
        CxImage resized;
        if (!picture.IppResize(wanted.cx, wanted.cy, method, &resized))
            return ENOMEM;
        picture = std::move(resized);
    }
    if (turnAfterResize && !picture.Reorient(*turnAfterResize))
        return ENOMEM;
    out = std::move(picture);
    return 0;
}

bool DecodeJpegToFit(std::span<const BYTE> bytes, int side, DecodedPicture& picture)
{
    SIZE wanted{};
    const auto fitted = [side, &picture](int width, int height) {
        picture.sourceWidth = width;
        picture.sourceHeight = height;
        return FitInside(width, height, side);
    };
    const auto intoPicture = [&picture](int width, int height, int channels) {
        CDib& dib = picture.dib;
        if (!dib.CreateForOverwrite(width, height, 8 * channels))
            return DecodedRows{nullptr, 0};
        if (channels == 1)
            dib.SetGreyPalette();
        return DecodedRows{dib.RowFromTop(0), static_cast<int>(-dib.Stride())};
    };
    picture = DecodedPicture{};
    if (!DecodeJpegReduced(bytes, fitted, true, wanted, intoPicture)) {
        picture = DecodedPicture{};
        return false;
    }
    return true;
}
