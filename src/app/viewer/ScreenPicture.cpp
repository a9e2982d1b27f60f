/*
 * Reads a picture file into memory, decodes it for a given area and returns an invalid picture at
 * any failure on the way. The target size is worked out by FittedSize, which the decoder calls
 * back once it knows the picture's own size.
 */
#include "ScreenPicture.h"

#include "FileBytes.h"
#include "FileSystem.h"
#include "ImageTypes.h"
#include "PictureAtSize.h"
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
    // The smaller ratio wins so that both sides fit: 4000 × 3000 into 1920 × 1080 gives min(0.48,
    // 0.36) and so 1440 × 1080. The lower bound of 1 keeps a very thin picture from rounding to
    // nothing: 10000 × 2 would otherwise become 1920 × 0.
    const double scale = std::min(static_cast<double>(area.cx) / width, static_cast<double>(area.cy) / height);
    return SIZE{std::max(1, static_cast<int>(std::lround(width * scale))),
        std::max(1, static_cast<int>(std::lround(height * scale)))};
}

} // namespace

CxImage ReadScreenPicture(const CString& path, SIZE area)
{
    // An empty area has no size to fit a picture into, so the file is not even opened.
    if (area.cx < 1 || area.cy < 1)
        return CxImage();
    const std::string narrowPath = WideToUtf8(path);
    std::vector<BYTE> bytes;
    std::size_t fileSize = 0;
    if (!ReadFileBytes(narrowPath.c_str(), bytes, kMaxPictureFileBytes, fileSize))
        return CxImage();
    CString extension = PathExtension(path);
    extension.MakeLower();
    CxImage picture;
    const auto fitted = [area](int width, int height) { return FittedSize(width, height, area); };
    // Any result but 0 counts as a failure, and whatever the decoder left in the picture is
    // dropped.
    if (DecodePictureAtSize(bytes, ImageTypeFromExtension(extension.View()), fitted, picture) != 0)
        return CxImage();
    return picture;
}
