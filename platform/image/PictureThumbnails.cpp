/*
 * Makes small versions of pictures, as bitmaps or as JPEG bytes. The thumbnail functions first try
 * the one stored in a JPEG's Exif data and decode the whole picture only if that fails, through
 * the caller's fast JPEG decoder when one is given and accepts the data. Decoded pictures pass
 * through ShrinkToFit, which removes alpha before resizing. The source size reported beside a
 * stored thumbnail is that of the main picture as seen, with its orientation applied.
 */
#include "PictureThumbnails.h"

#include "DibResize.h"
#include "ImageCodecs.h"
#include "JpegCodec.h"
#include "JpegHead.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Lays a picture with an alpha channel over the background, in 24 bits.
bool FlattenAlpha(DecodedPicture& picture, RGBQUAD background)
{
    if (picture.alpha.empty())
        return true;
    const CDib& source = picture.dib;
    CDib flat;
    if (!flat.Create(source.Width(), source.Height(), 24))
        return false;
    // Adding 127 rounds the division: 200 over 100 at alpha 128 gives (25600 + 12700 + 127) / 255
    // = 150. Alpha 0 and 255 return the background and the colour exactly.
    const auto blend = [](int colour, int under, int alpha) {
        return static_cast<BYTE>((colour * alpha + under * (255 - alpha) + 127) / 255);
    };
    for (int y = 0; y < source.Height(); ++y) {
        BYTE* out = flat.Row(y);
        // Alpha rows follow the order of Row(y) but have no padding, so they are found by width
        // alone.
        const BYTE* alpha = &picture.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(source.Width())];
        for (int x = 0; x < source.Width(); ++x, out += 3) {
            const RGBQUAD colour = source.ColourAt(x, y);
            out[0] = blend(colour.rgbBlue, background.rgbBlue, alpha[x]);
            out[1] = blend(colour.rgbGreen, background.rgbGreen, alpha[x]);
            out[2] = blend(colour.rgbRed, background.rgbRed, alpha[x]);
        }
    }
    // `source` refers to this bitmap, so it can be replaced only after the last pixel is read.
    picture.dib = std::move(flat);
    picture.alpha.clear();
    return true;
}

bool ShrinkToFit(DecodedPicture& picture, int side)
{
    // Alpha goes first, so that the area average mixes finished colours and not the hidden ones
    // under transparent pixels.
    if (!FlattenAlpha(picture, kThumbnailBackground))
        return false;
    picture.transparentColour.reset();
    const SIZE fitted = FitInside(picture.dib.Width(), picture.dib.Height(), side);
    // A coloured palette forces the resize even when the size already fits. CompressThumbnail
    // hands over rows without their palette, so only grey indices could stand as they are.
    const bool palette = picture.dib.Bpp() == 8 && !picture.dib.HasGreyPalette();
    if (fitted.cx == picture.dib.Width() && fitted.cy == picture.dib.Height() && !palette)
        return true;
    CDib reduced;
    if (!ResizeDib(picture.dib, fitted.cx, fitted.cy, ResampleMethod::AreaAverage, false, reduced))
        return false;
    picture.dib = std::move(reduced);
    return true;
}

bool IsThumbnailSized(InputBytes thumbnail)
{
    const JpegHead head = ScanJpegHead(thumbnail);
    return head.width <= kLargestStoredThumbnailSide && head.height <= kLargestStoredThumbnailSide;
}

JpegHead HeadWithThumbnail(InputBytes head)
{
    JpegHead scanned = ScanJpegHead(head);
    // A stored thumbnail is dropped when the main picture's size is unknown, since callers report
    // that size with it, or when it is too large to be taken for a thumbnail.
    if (scanned.width <= 0 || scanned.height <= 0 || !IsThumbnailSized(scanned.exifThumbnail))
        scanned.exifThumbnail = {};
    return scanned;
}

// The main picture's size as it is seen.
void SetSeenSize(const JpegHead& head, int& width, int& height)
{
    // A transposed picture changes its sides: 4000 by 3000 is seen as 3000 by 4000. Mirrors leave
    // the size alone.
    width = head.orientation.transpose ? head.height : head.width;
    height = head.orientation.transpose ? head.width : head.height;
}

bool CompressThumbnail(const CDib& dib, EncodedBytes& jpeg)
{
    return CompressJpeg(
        dib.Width(), dib.Height(), dib.BytesPerPixel(), [&dib](int y) { return dib.RowFromTop(y); }, kJpegQuality,
        jpeg);
}

} // namespace

SIZE FitInside(int width, int height, int side)
{
    // Small pictures are never enlarged.
    if (width <= side && height <= side)
        return SIZE{width, height};
    const double scale = static_cast<double>(side) / std::max(width, height);
    // At side 100, 4000 by 3000 becomes 100 by 75. The lower limit of 1 matters for thin pictures:
    // 5000 by 2 would otherwise round to a height of 0.
    return SIZE{std::max(1, static_cast<int>(std::lround(width * scale))),
        std::max(1, static_cast<int>(std::lround(height * scale)))};
}

bool DecodeReduced(InputBytes data, DWORD imageType, int side, DecodedPicture& picture, DWORD& decodedType,
    const PictureBounds& bounds)
{
    DecodeOptions options;
    // The decoder is told the wanted side so that it can reduce early; ShrinkToFit then brings the
    // result to its final size.
    options.reduceToSide = side;
    options.bounds = bounds;
    return side > 0 && DecodePicture(data, imageType, options, picture, decodedType) && ShrinkToFit(picture, side);
}

bool DecodeReducedWith(ReducedJpegDecoder fastJpeg, InputBytes data, DWORD imageType, int side, DecodedPicture& picture,
    DWORD& decodedType)
{
    // A fast decoder that returns false leads to the general one below. Once it has succeeded, a
    // failure to turn or shrink is final.
    if (fastJpeg != nullptr && side > 0 && IsJpeg(data) && fastJpeg(data, side, picture)) {
        decodedType = kImageTypeJpg;
        return ReorientDecoded(picture, ScanJpegHead(data).orientation) && ShrinkToFit(picture, side);
    }
    return DecodeReduced(data, imageType, side, picture, decodedType);
}

bool DecodeThumbnailFromHead(InputBytes head, DecodedPicture& picture)
{
    const JpegHead scanned = HeadWithThumbnail(head);
    DWORD thumbnailType = kImageTypeNone;
    // The thumbnail is stored as the main picture's pixels are, and shown as they are.
    if (scanned.exifThumbnail.empty()
        || !DecodeReduced(scanned.exifThumbnail, kImageTypeJpg, kThumbnailSide, picture, thumbnailType)
        || !ReorientDecoded(picture, scanned.orientation))
        return false;
    // Set last, so that the main picture's size replaces whatever decoding the thumbnail left
    // there.
    SetSeenSize(scanned, picture.sourceWidth, picture.sourceHeight);
    return true;
}

bool DecodeThumbnail(
    InputBytes data, DWORD imageType, DecodedPicture& picture, DWORD& decodedType, ReducedJpegDecoder fastJpeg)
{
    // Data without a usable stored thumbnail fails here and is then decoded in full.
    if (DecodeThumbnailFromHead(data, picture)) {
        decodedType = kImageTypeJpg;
        return true;
    }
    return DecodeReducedWith(fastJpeg, data, imageType, kThumbnailSide, picture, decodedType);
}

bool ThumbnailFromHead(InputBytes head, EncodedBytes& jpeg, int& sourceWidth, int& sourceHeight)
{
    const JpegHead scanned = HeadWithThumbnail(head);
    if (scanned.exifThumbnail.empty())
        return false;
    // A turned picture needs its thumbnail decoded, turned and compressed again. An upright one is
    // copied byte for byte, which loses no quality.
    if (!scanned.orientation.IsUpright()) {
        DecodedPicture upright;
        if (!DecodeThumbnailFromHead(head, upright) || !CompressThumbnail(upright.dib, jpeg))
            return false;
    } else {
        jpeg.assign(scanned.exifThumbnail.begin(), scanned.exifThumbnail.end());
    }
    // Reached only on success, so a false result leaves the caller's sizes untouched.
    SetSeenSize(scanned, sourceWidth, sourceHeight);
    return true;
}

bool MakeThumbnailJpeg(InputBytes data, DWORD imageType, EncodedBytes& jpeg, int& sourceWidth, int& sourceHeight,
    ReducedJpegDecoder fastJpeg)
{
    if (ThumbnailFromHead(data, jpeg, sourceWidth, sourceHeight))
        return true;
    DecodedPicture picture;
    DWORD decodedType = kImageTypeNone;
    if (!DecodeReducedWith(fastJpeg, data, imageType, kThumbnailSide, picture, decodedType))
        return false;
    if (!CompressThumbnail(picture.dib, jpeg))
        return false;
    // Here the sizes come from the decoded picture, since no stored thumbnail supplied them.
    sourceWidth = picture.sourceWidth;
    sourceHeight = picture.sourceHeight;
    return true;
}

bool EncodeThumbnailJpeg(const CDib& picture, EncodedBytes& jpeg)
{
    // The resize runs even when the picture already fits, at its own size.
    const SIZE fitted = FitInside(picture.Width(), picture.Height(), kThumbnailSide);
    CDib thumbnail;
    return ResizeDib(picture, fitted.cx, fitted.cy, ResampleMethod::AreaAverage, false, thumbnail)
        && CompressThumbnail(thumbnail, jpeg);
}
