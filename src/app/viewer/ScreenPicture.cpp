#include "ScreenPicture.h"

#include "FileBytes.h"
#include "FileSystem.h"
#include "JpegDecoder.h"
#include "JpegMemoryStream.h"
#include "PictureLimits.h"
#include "Unicode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The picture's size fitted into the area with its aspect kept; its own size when it fits already.
SIZE FittedSize(int width, int height, SIZE area)
{
    if (width <= area.cx && height <= area.cy)
        return SIZE{width, height};
    const double scale = std::min(static_cast<double>(area.cx) / width, static_cast<double>(area.cy) / height);
    return SIZE{std::max(1, static_cast<int>(std::lround(width * scale))),
        std::max(1, static_cast<int>(std::lround(height * scale)))};
}

// The decoder's scale code (full, half, quarter, eighth) of the smallest output that still covers the target,
// so that the last reduction always shrinks and keeps the picture sharp.
int ReducedScale(int width, int height, SIZE target)
{
    int scale = kJpegScaleFull;
    for (int next = kJpegScaleHalf; next <= kJpegScaleEighth; ++next) {
        const int divisor = 1 << (next - 1);
        if ((width + divisor - 1) / divisor < target.cx || (height + divisor - 1) / divisor < target.cy)
            break;
        scale = next;
    }
    return scale;
}

// Bitmap rows are padded to whole 32-bit words.
int RowStep(int width, int channels)
{
    return (width * channels + 3) & ~3;
}

// Our own decoder straight into the picture's memory, rows upward from the top one since a bitmap keeps them from
// the bottom. Only 8-bit grey and colour frames take this way; the image library reads the others.
CxImage DecodeJpegReduced(const std::vector<BYTE>& bytes, SIZE area)
{
    CJpegMemoryStream stream;
    CJpegDecoder decoder;
    int width = 0;
    int height = 0;
    int channels = 0;
    int colour = 0;
    int sampling = 0;
    int precision = 0;
    if (stream.Open(bytes.data(), static_cast<int>(bytes.size())) != kJpegOk || decoder.SetSource(&stream) != kJpegOk
        || decoder.ReadHeader(&width, &height, &channels, &colour, &sampling, &precision) != kJpegOk
        || !IsPictureSizeAllowed(
            static_cast<std::uint64_t>(std::max(width, 0)), static_cast<std::uint64_t>(std::max(height, 0)))
        || precision != 8 || (channels != 1 && channels != 3))
        return CxImage();
    const int scale = ReducedScale(width, height, FittedSize(width, height, area));
    const int divisor = 1 << (scale - 1);
    const int outWidth = (width + divisor - 1) / divisor;
    const int outHeight = (height + divisor - 1) / divisor;
    CxImage picture = CxImage::ForOverwrite(
        static_cast<DWORD>(outWidth), static_cast<DWORD>(outHeight), static_cast<DWORD>(8 * channels), kImageTypeJpg);
    if (!picture.IsValid())
        return CxImage();
    if (decoder.SetDestination(picture.GetBits(static_cast<DWORD>(outHeight - 1)), -RowStep(outWidth, channels),
            outWidth, outHeight, channels, JpegColourOfChannels(channels), 0, 8, scale)
            != kJpegOk
        || decoder.ReadData() != kJpegOk)
        return CxImage();
    return picture;
}

} // namespace

CxImage ReadScreenPicture(const CString& path, SIZE area)
{
    if (area.cx < 1 || area.cy < 1)
        return CxImage();
    const std::string narrowPath = WideToUtf8(path);
    std::vector<BYTE> bytes;
    std::size_t fileSize = 0;
    if (!ReadFileBytes(narrowPath.c_str(), bytes, kMaxPictureFileBytes, fileSize))
        return CxImage();
    CxImage picture = DecodeJpegReduced(bytes, area);
    if (!picture.IsValid()) {
        CString extension = PathExtension(path);
        extension.MakeLower();
        const DWORD type = ImageTypeFromExtension(extension.View());
        if (!picture.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), type) || !picture.IsValid())
            return CxImage();
    }
    const SIZE shown = FittedSize(static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight()), area);
    if (shown.cx != static_cast<int>(picture.GetWidth()) || shown.cy != static_cast<int>(picture.GetHeight())) {
        CxImage reduced;
        if (!picture.IppResize(shown.cx, shown.cy, kResampleSuperSampling, &reduced))
            return CxImage();
        picture = std::move(reduced);
    }
    return picture;
}
