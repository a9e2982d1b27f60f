#pragma once
// Thumbnails and reduced pictures made from a picture file's bytes, fast: a JPEG's embedded Exif thumbnail is
// taken as it is, and a JPEG without one is scaled down while it is decoded, never decoded whole and then
// shrunk. The "head" functions look only at the first bytes of a file and tell whether those were enough.

#include "Codecs.h"
#include "DecodedPicture.h"
#include "FileBytes.h"
#include "ImageTypes.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

constexpr int kThumbnailSide = 160;
// The largest side of a thumbnail the catalogue keeps: a file's embedded thumbnail is kept as it is, and cameras
// embed 160 × 120, a few up to 640 × 480. One that declares more is not taken, nor decoded from stored bytes: a few
// bytes can declare a picture of gigabytes.
constexpr int kLargestStoredThumbnailSide = 1024;
// Thumbnails and reduced pictures carry no alpha: what a picture leaves transparent shows this colour, the
// background of the program's thumbnail cells, rather than the black its transparent pixels often hold.
constexpr RGBQUAD kThumbnailBackground{249, 249, 249, 0};

// The size of width × height fitted into side × side with its aspect kept; never larger than it was.
SIZE FitInside(int width, int height, int side);

// The picture reduced to fit side × side, in 24 bits or 8-bit grey, without alpha channel (laid over
// kThumbnailBackground where it had one). A picture beyond the bounds is refused.
bool DecodeReduced(InputBytes data, DWORD imageType, int side, DecodedPicture& picture, DWORD& decodedType,
    const PictureBounds& bounds = {});
// The same, a JPEG picture through fastJpeg when it is given and takes the bytes.
bool DecodeReducedWith(ReducedJpegDecoder fastJpeg, InputBytes data, DWORD imageType, int side, DecodedPicture& picture,
    DWORD& decodedType);

// Thumbnails and sizes are those of the picture as it is seen: turned as its Exif Orientation says.

// The embedded thumbnail of a JPEG file's head, decoded; the source size is the main picture's.
bool DecodeThumbnailFromHead(InputBytes head, DecodedPicture& picture);
// The embedded thumbnail, or else the picture reduced to fit the thumbnail side (a JPEG picture through fastJpeg
// when it is given and takes the bytes).
bool DecodeThumbnail(InputBytes data, DWORD imageType, DecodedPicture& picture, DWORD& decodedType,
    ReducedJpegDecoder fastJpeg = nullptr);

// The embedded thumbnail's JPEG bytes from a JPEG file's head, with the main picture's size.
bool ThumbnailFromHead(InputBytes head, EncodedBytes& jpeg, int& sourceWidth, int& sourceHeight);
// The embedded thumbnail, or else the reduced picture encoded as JPEG; a JPEG picture goes through fastJpeg when
// it is given and takes the bytes.
bool MakeThumbnailJpeg(InputBytes data, DWORD imageType, EncodedBytes& jpeg, int& sourceWidth, int& sourceHeight,
    ReducedJpegDecoder fastJpeg = nullptr);
// The picture reduced to fit the thumbnail side, encoded as JPEG: a new embedded thumbnail.
bool EncodeThumbnailJpeg(const CDib& picture, EncodedBytes& jpeg);

// Enough for the marker segments before the first scan of nearly every JPEG, Exif block and colour profile
// included.
constexpr std::size_t kPictureHeadBytes = std::size_t{256} * 1024;

// Hands the head of the file to fromHead; only when that is not enough is the rest read for fromWhole. The bytes
// are the thread's reused read buffer: valid only during the call.
template <typename FromHead, typename FromWhole>
bool ReadHeadFirst(const char* path, FromHead fromHead, FromWhole fromWhole)
{
    const CPictureFileHandle file(path);
    if (!file.IsOpen() || file.Size() > kMaxPictureFileBytes)
        return false;
    const auto size = static_cast<std::size_t>(file.Size());
    const std::size_t head = std::min(size, kPictureHeadBytes);
    // Room for the whole file from the start: most files without an embedded thumbnail are read whole.
    CReusedReadBuffer buffer;
    BYTE* bytes = buffer.Reserve(size);
    if (bytes == nullptr || !ReadFully(file.Handle(), bytes, head))
        return false;
    if (fromHead(InputBytes(bytes, head)))
        return true;
    return ReadFully(file.Handle(), bytes + head, size - head) && fromWhole(InputBytes(bytes, size));
}
