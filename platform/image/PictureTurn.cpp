#include "PictureTurn.h"

#include "ExifBlock.h"
#include "ExifFitting.h"
#include "FileBytes.h"
#include "FileSystem.h"
#include "FormatTurns.h"
#include "ImageCodecs.h"
#include "JpegHead.h"
#include "JpegMetadata.h"
#include "JpegTransform.h"
#include "Unicode.h"

#include <utility>
#include <vector>

namespace {

// What goes into the file's Exif segment: nothing when the block says no more than "upright", which is what a
// file without one says, so that the block a turn by the tag added goes again.
std::span<const BYTE> BlockToWrite(const CExifBlock& exif)
{
    return exif.GetOrientation().IsUpright() && exif.HoldsOnlyOrientation() ? std::span<const BYTE>() : exif.Bytes();
}

// The blocks turned as a whole, stored orientation and turn together, and the Exif made to say so.
bool TurnJpegBlocks(
    InputBytes jpeg, Orientation wanted, const std::optional<CExifBlock>& exif, const JpegByteSink& sink)
{
    if (!exif)
        return TransformJpegBlocks(jpeg, wanted, sink);
    CExifBlock fitted = *exif;
    const JpegHead head = ScanJpegHead(jpeg);
    FitExifToTurn(
        fitted, wanted, wanted.transpose ? head.height : head.width, wanted.transpose ? head.width : head.height);
    return TransformJpegBlocks(jpeg, wanted, sink, BlockToWrite(fitted));
}

// The pixels as they are, the turn in the Orientation tag.
TurnResult TurnJpegByTag(InputBytes jpeg, Orientation wanted, std::optional<CExifBlock> exif, const JpegByteSink& sink)
{
    if (exif)
        exif->SetOrientation(wanted);
    else
        exif = CExifBlock::WithOrientationOnly(wanted);
    EncodedBytes tagged;
    if (!ReplaceJpegExifBlock(jpeg, BlockToWrite(*exif), tagged))
        return TurnResult::WouldLoseContent;
    return sink(tagged) ? TurnResult::Turned : TurnResult::FileError;
}

// Notes whether the sink was given anything: a turn that fails after its first bytes went out cannot fall back on
// another way of turning into the same sink.
class CWatchedSink {
public:
    explicit CWatchedSink(const JpegByteSink& sink)
        : m_watched([this, &sink](std::span<const BYTE> bytes) {
              m_used = true;
              return sink(bytes);
          })
    {}
    CWatchedSink(const CWatchedSink&) = delete;
    CWatchedSink& operator=(const CWatchedSink&) = delete;

    const JpegByteSink& Sink() const { return m_watched; }
    bool Used() const { return m_used; }

private:
    bool m_used = false;
    JpegByteSink m_watched;
};

bool SamePixels(const DecodedPicture& one, const DecodedPicture& other)
{
    const CDib& a = one.dib;
    const CDib& b = other.dib;
    if (a.Width() != b.Width() || a.Height() != b.Height() || one.alpha != other.alpha)
        return false;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const RGBQUAD p = a.ColourAt(x, y);
            const RGBQUAD q = b.ColourAt(x, y);
            if (p.rgbBlue != q.rgbBlue || p.rgbGreen != q.rgbGreen || p.rgbRed != q.rgbRed)
                return false;
        }
    }
    return true;
}

// Types that hold no more than the library's bitmap: decoded, turned and written again, and kept only when
// the written file reads back as the turned picture.
TurnResult TurnDecodedPicture(InputBytes bytes, DWORD imageType, Orientation turn, EncodedBytes& out)
{
    DecodedPicture picture;
    DWORD decodedType = kImageTypeNone;
    if (!DecodePicture(bytes, imageType, {}, picture, decodedType))
        return TurnResult::Unreadable;
    if (picture.frameCount > 1)
        return TurnResult::WouldLoseContent;
    if (!ReorientDecoded(picture, turn) || !EncodePicture(picture.dib, picture.alpha, decodedType, out))
        return TurnResult::Unreadable;
    DecodedPicture written;
    DWORD writtenType = kImageTypeNone;
    return DecodePicture(out, decodedType, {}, written, writtenType) && SamePixels(written, picture)
        ? TurnResult::Turned
        : TurnResult::WouldLoseContent;
}

TurnResult TurnWholeFile(InputBytes bytes, DWORD imageType, Orientation orientation, EncodedBytes& out)
{
    if (IsGif(bytes))
        return TurnGifFile(bytes, orientation, out);
    if (IsPng(bytes))
        return TurnPngFile(bytes, orientation, out);
    if (IsTiff(bytes))
        return TurnTiffFile(bytes, orientation, out);
    return TurnDecodedPicture(bytes, imageType, orientation, out);
}

// A JPEG goes to the sink as its encoder makes it, so that the writing overlaps the encoding; other types are
// made whole first.
TurnResult TurnBytes(InputBytes bytes, DWORD imageType, PictureTurn turn, const JpegByteSink& sink)
{
    if (IsJpeg(bytes))
        return TurnJpeg(bytes, turn, sink);
    EncodedBytes turned;
    const TurnResult result = TurnWholeFile(bytes, imageType, OrientationOf(turn), turned);
    if (result != TurnResult::Turned)
        return result;
    return sink(turned) ? TurnResult::Turned : TurnResult::FileError;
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

Orientation OrientationOf(PictureTurn turn)
{
    switch (turn) {
    case PictureTurn::Left:
        return Orientation::TurnedLeft();
    case PictureTurn::Right:
        return Orientation::TurnedRight();
    case PictureTurn::FlipTopBottom:
        return Orientation::FlippedTopBottom();
    case PictureTurn::FlipLeftRight:
        return Orientation::FlippedLeftRight();
    }
    return Orientation::Upright();
}

TurnResult TurnJpeg(InputBytes jpeg, PictureTurn turn, EncodedBytes& out)
{
    EncodedBytes turned;
    const JpegByteSink intoTurned = AppendingTo(turned);
    const TurnResult result = TurnJpeg(jpeg, turn, intoTurned);
    if (result == TurnResult::Turned)
        out = std::move(turned);
    return result;
}

TurnResult TurnJpeg(InputBytes jpeg, PictureTurn turn, const JpegByteSink& sink)
{
    const std::optional<std::span<const BYTE>> exifBytes = JpegExifBlock(jpeg);
    if (!exifBytes || !IsJpeg(jpeg))
        return TurnResult::Unreadable;
    std::optional<CExifBlock> exif = CExifBlock::Parse(*exifBytes);
    // An Exif block that cannot be read cannot take the tag either; only the blocks can turn such a file.
    const bool exifUnreadable = !exifBytes->empty() && !exif;
    const Orientation wanted = (exif ? exif->GetOrientation() : Orientation::Upright()).Then(OrientationOf(turn));
    // The blocks of a file cut short would be written whole, the missing ones grey; the tag keeps every byte.
    if (!wanted.IsUpright() && JpegReachesItsEnd(jpeg)) {
        const CWatchedSink watched(sink);
        if (TurnJpegBlocks(jpeg, wanted, exif, watched.Sink()))
            return TurnResult::Turned;
        // Once the blocks were read whole, only the sink refusing what it was given stops a turn.
        if (watched.Used())
            return TurnResult::FileError;
    }
    if (exifUnreadable)
        return TurnResult::WouldLoseContent;
    return TurnJpegByTag(jpeg, wanted, std::move(exif), sink);
}

TurnResult TurnPictureFile(const char* path, PictureTurn turn)
{
    if (path == nullptr)
        return TurnResult::FileError;
    // A picture under a link turns in the file the link names; the link stays.
    const CString picture = PathBehindLinks(Utf8ToCString(path));
    std::vector<BYTE> bytes;
    std::size_t fileSize = 0;
    if (!ReadFileBytes(WideToUtf8(picture).c_str(), bytes, kMaxPictureFileBytes, fileSize))
        return TurnResult::FileError;
    if (bytes.size() != fileSize)
        return TurnResult::Unreadable;
    // Types without a signature of their own are known by the file's extension.
    CString extension = PathExtension(Utf8ToCString(path));
    extension.MakeLower();
    CReplacingFile file(picture);
    const JpegByteSink intoFile
        = [&file](std::span<const BYTE> bytes) { return file.Write(bytes.data(), bytes.size()); };
    const TurnResult result = TurnBytes(bytes, ImageTypeFromExtension(extension.View()), turn, intoFile);
    if (result != TurnResult::Turned)
        return result;
    return file.Commit() ? TurnResult::Turned : TurnResult::FileError;
}
