#include "PictureTurn.h"

#include "FileBytes.h"
#include "FileSystem.h"
#include "Unicode.h"
#include "xImage.h"

#include <vector>

namespace {

bool TurnInMemory(CxImage& picture, PictureTurn turn)
{
    switch (turn) {
    case PictureTurn::Left:
        return picture.IppRotateLeft(kInterpolationBilinear);
    case PictureTurn::Right:
        return picture.IppRotateRight(kInterpolationBilinear);
    case PictureTurn::FlipTopBottom:
        return picture.IppRotate180(nullptr, false);
    case PictureTurn::FlipLeftRight:
        return picture.IppRotate180(nullptr, true);
    }
    return false;
}

// A JPEG whose size rules out the lossless turn is encoded again, as close to its own quality as the standard
// tables allow and with its markers, rather than at the library's default quality without them.
bool ReencodeTurnedJpeg(InputBytes original, PictureTurn turn, EncodedBytes& out)
{
    const std::optional<JpegFileTraits> traits = ReadJpegFileTraits(original);
    CxImage picture;
    if (!traits || !picture.Decode(original.data(), static_cast<DWORD>(original.size()), kImageTypeJpg)
        || !TurnInMemory(picture, turn))
        return false;
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    // The decoder gives 24-bit colour or 8-bit grey.
    const int components = picture.GetBpp() == 24 ? 3 : 1;
    return CompressJpeg(
        width, height, components,
        [&picture, height](
            int y) { return static_cast<const BYTE*>(picture.GetBits(static_cast<DWORD>(height - 1 - y))); },
        traits->quality, out, traits->markers);
}

} // namespace

std::optional<PictureTurn> PictureTurnFromAngle(int angle)
{
    switch (angle) {
    case 90:
        return PictureTurn::Right;
    case -90:
        return PictureTurn::Left;
    case 180:
        return PictureTurn::FlipTopBottom;
    case -180:
        return PictureTurn::FlipLeftRight;
    default:
        return std::nullopt;
    }
}

bool TurnPictureFile(const char* path, PictureTurn turn)
{
    std::vector<BYTE> bytes;
    std::size_t fileSize = 0;
    if (path == nullptr || !ReadFileBytes(path, bytes, kMaxPictureFileBytes, fileSize) || bytes.size() != fileSize)
        return false;
    EncodedBytes turned;
    if (IsJpeg(bytes)) {
        if (!TurnJpegLosslessly(bytes, turn, turned) && !ReencodeTurnedJpeg(bytes, turn, turned))
            return false;
        return WriteFileBytes(path, turned);
    }
    // Types without a signature of their own are known by the file's extension.
    CString extension = PathExtension(Utf8ToCString(path));
    extension.MakeLower();
    CxImage picture;
    if (!picture.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), ImageTypeFromExtension(extension.View()))
        || !TurnInMemory(picture, turn))
        return false;
    return picture.Save(path, picture.GetType());
}
