// Any bytes as a picture file to turn: the low bits of byte 0 choose the turn, the rest is the file. A JPEG turns
// by its blocks or its Exif Orientation tag, other types frame by frame and page by page; whatever the bytes, a
// turn either refuses or gives a file of the same type, and the check of what an edit would lose never fails.

#include "FormatTurns.h"
#include "PictureRewrite.h"

#include <cstdint>

namespace {

constexpr PictureTurn kTurns[]
    = {PictureTurn::Left, PictureTurn::Right, PictureTurn::FlipTopBottom, PictureTurn::FlipLeftRight};

TurnResult Turn(InputBytes file, PictureTurn turn, EncodedBytes& out)
{
    if (IsJpeg(file))
        return TurnJpeg(file, turn, out);
    if (IsGif(file))
        return TurnGifFile(file, OrientationOf(turn), out);
    if (IsPng(file))
        return TurnPngFile(file, OrientationOf(turn), out);
    return TurnTiffFile(file, OrientationOf(turn), out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const InputBytes file(data + 1, size - 1);
    EncodedBytes turned;
    if (Turn(file, kTurns[data[0] % 4], turned) == TurnResult::Turned) {
        const bool sameType = (IsJpeg(file) && IsJpeg(turned)) || (IsGif(file) && IsGif(turned))
            || (IsPng(file) && IsPng(turned)) || (IsTiff(file) && IsTiff(turned));
        if (!sameType)
            __builtin_trap();
    }
    volatile bool keeps = RewriteLossOf(file) == RewriteLoss::Nothing;
    (void)keeps;
    return 0;
}
