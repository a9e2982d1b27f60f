/*
 * Turns a picture file into the framed cell that the lists show. ReadThumbSource picks the reader
 * by the file's extension and loads a picture with the size of the original; MakeThumbPicture
 * places it by that size, whitens the rest and adds the frame; ThumbBits turns the cell into plain
 * pixels. The functions share no variable state, so each works from its arguments alone.
 */
#include "ThumbPicture.h"

#include "FileSystem.h"
#include "ImageTypes.h"
#include "Unicode.h"

namespace {

constexpr RGBQUAD kCellWhite{255, 255, 255, 0};
constexpr RGBQUAD kFrameSilver{192, 192, 192, 0};
// Taller than this (height over width) fills the cell's height.
constexpr double kTallAspect = 0.9;

} // namespace

DWORD ImageTypeFromPath(const CString& path)
{
    CString extension = PathExtension(path);
    extension.MakeLower();
    return ImageTypeFromExtension(extension.View());
}

CRect ThumbPlacement(int width, int height)
{
    // An empty size gives an empty rectangle, which FitIntoCell refuses; the test also guards the
    // division below.
    if (width <= 0 || height <= 0)
        return {};
    const double aspect = static_cast<double>(height) / width;
    // 3000 × 4000 has aspect 1.33: width 67, left 16, so it covers 16 to 83 across the full
    // height. 4000 × 3000 has aspect 0.75: height 75, top 7, so it covers 7 to 82 down the full
    // width.
    if (aspect > kTallAspect) {
        const int drawWidth = static_cast<int>(kThumbHeight / aspect);
        const int left = (kThumbWidth - drawWidth) / 2;
        return {left, 0, left + drawWidth, kThumbHeight};
    }
    const int drawHeight = static_cast<int>(aspect * kThumbWidth);
    const int top = (kThumbHeight - drawHeight) / 2;
    return {0, top, kThumbWidth, top + drawHeight};
}

namespace {

// The picture stretched into the placement on a white cell; false when it cannot be.
bool FitIntoCell(const CxImage& picture, const CRect& place, CxImage& cell)
{
    // The resizing and the change of depth alter the picture in place, so they work on a copy and
    // the caller's picture stays as it was.
    CxImage fitted(picture);
    return fitted.IsValid() && !place.IsRectEmpty()
        && fitted.IppResize(place.Width(), place.Height(), kResampleSuperSampling)
        && (fitted.GetBpp() == 24 || fitted.IncreaseBpp(24))
        && fitted.Expand(
            place.left, place.top, kThumbWidth - place.right, kThumbHeight - place.bottom, kCellWhite, &cell);
}

CxImage WhiteCell()
{
    CxImage cell(kThumbWidth, kThumbHeight, 24);
    for (long y = 0; y < kThumbHeight; ++y)
        for (long x = 0; x < kThumbWidth; ++x)
            cell.SetPixelColor(x, y, kCellWhite);
    return cell;
}

void FrameCell(CxImage& cell)
{
    for (long x = 0; x < kThumbWidth; ++x) {
        cell.SetPixelColor(x, 0, kFrameSilver);
        cell.SetPixelColor(x, kThumbHeight - 1, kFrameSilver);
    }
    for (long y = 0; y < kThumbHeight; ++y) {
        cell.SetPixelColor(0, y, kFrameSilver);
        cell.SetPixelColor(kThumbWidth - 1, y, kFrameSilver);
    }
}

} // namespace

CxImage MakeThumbPicture(const CxImage& picture, int width, int height)
{
    CxImage cell;
    if (!FitIntoCell(picture, ThumbPlacement(width, height), cell))
        cell = WhiteCell();
    FrameCell(cell);
    return cell;
}

std::vector<std::uint32_t> ThumbBits(const CxImage& cell)
{
    const long width = static_cast<long>(cell.GetWidth());
    const long height = static_cast<long>(cell.GetHeight());
    std::vector<std::uint32_t> bits(static_cast<size_t>(width * height));
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            // The library counts its rows from the bottom.
            const RGBQUAD colour = cell.GetPixelColor(x, height - 1 - y, false);
            // Red 1, green 2, blue 3 become 0x00010203; the top byte stays 0.
            bits[static_cast<size_t>(y * width + x)]
                = colour.rgbBlue | (std::uint32_t{colour.rgbGreen} << 8) | (std::uint32_t{colour.rgbRed} << 16);
        }
    }
    return bits;
}

std::optional<ThumbSource> ReadThumbSource(const CString& path)
{
    const DWORD type = ImageTypeFromPath(path);
    if (type == kImageTypeNone)
        return std::nullopt;
    ThumbSource source;
    source.picture.Startup(type, WideToUtf8(path).c_str(), 0);
    int bitsOffset = 0;
    if (!source.picture.ReadThumbBmp(nullptr, bitsOffset) || !source.picture.IsValid())
        return std::nullopt;
    // The size is that of the picture in the file, since a reduced copy may be rounded to a
    // slightly different aspect.
    source.width = static_cast<int>(source.picture.GetSrcWidth());
    source.height = static_cast<int>(source.picture.GetSrcHeight());
    return source;
}
