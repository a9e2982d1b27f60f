#include "ExifFitting.h"

#include "ImageCodecs.h"
#include "JpegMetadata.h"
#include "JpegTransform.h"
#include "PictureThumbnails.h"

namespace {

// An embedded thumbnail turns by its blocks where they allow, else it is decoded and made again: it is only a
// small preview of the picture, which itself turned without loss.
bool TurnThumbnail(InputBytes thumbnail, Orientation turn, EncodedBytes& turned)
{
    if (TransformJpegBlocks(thumbnail, turn, turned))
        return true;
    DecodedPicture picture;
    DWORD decodedType = kImageTypeNone;
    return DecodePicture(thumbnail, kImageTypeJpg, {}, picture, decodedType) && ReorientDecoded(picture, turn)
        && EncodeThumbnailJpeg(picture.dib, turned);
}

template <typename MakeThumbnail>
void FitExif(CExifBlock& exif, int width, int height, MakeThumbnail makeThumbnail)
{
    exif.SetOrientation(Orientation::Upright());
    exif.SetPixelSize(width, height);
    if (exif.Thumbnail().empty())
        return;
    EncodedBytes thumbnail;
    CExifBlock withThumbnail = exif;
    if (makeThumbnail(exif.Thumbnail(), thumbnail) && withThumbnail.ReplaceThumbnail(thumbnail)
        && withThumbnail.Bytes().size() <= kMaxJpegExifBytes)
        exif = std::move(withThumbnail);
    else
        exif.DropThumbnail();
}

} // namespace

void FitExifToTurn(CExifBlock& exif, Orientation turn, int width, int height)
{
    FitExif(exif, width, height,
        [turn](InputBytes thumbnail, EncodedBytes& turned) { return TurnThumbnail(thumbnail, turn, turned); });
}

void FitExifToPicture(CExifBlock& exif, const CDib& picture)
{
    FitExif(exif, picture.Width(), picture.Height(),
        [&picture](InputBytes, EncodedBytes& made) { return EncodeThumbnailJpeg(picture, made); });
}

void FitExifMarkersToPicture(std::vector<JpegMarker>& markers, const CDib& picture)
{
    const std::optional<std::size_t> index = ExifMarkerIndex(markers);
    if (!index)
        return;
    std::optional<CExifBlock> exif = CExifBlock::Parse(ExifTiffOf(markers));
    // A block that cannot be read is carried as it is: it tells other programs nothing they could act on.
    if (!exif)
        return;
    FitExifToPicture(*exif, picture);
    markers[*index] = ExifMarker(exif->Bytes());
}
