// Any bytes as a picture of any type, decoded at a wanted size: byte 0 is the type number, byte 1 the side
// (its low seven bits) and whether the size is fitted to the picture or fixed whatever the picture (bit 7), as
// the editor's zoom asks; the rest the file. The same bytes also go every way the thumbnail workers read a file
// with our JPEG decoder: its head for an embedded thumbnail, the thumbnail or reduced picture, and the making of
// a thumbnail to store.

#include "PictureAtSize.h"
#include "PictureFuzzInput.h"
#include "PictureThumbnails.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

constexpr std::uint8_t kFixedSize = 0x80;
// A fixed size may stretch a picture's narrow side: the resize then weighs each of its long side's rows across the
// whole target, which in this instrumented build takes seconds for a sliver of a few million pixels, past the
// run's limit for one input. Pictures whose long side times the side asked for exceeds this are fitted instead,
// as the viewer and the thumbnails ask.
constexpr long long kFixedSizeMaxWork = 1LL << 21;

void Expect(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// Reads the corners of a bitmap's first and last rows, so that a bitmap smaller than it claims shows.
unsigned TouchRows(const CDib& dib)
{
    if (!dib.IsValid())
        return 0;
    const std::size_t rowBytes = (static_cast<std::size_t>(dib.Width()) * dib.Bpp() + 7) / 8;
    return dib.Row(0)[0] + dib.Row(0)[rowBytes - 1] + dib.Row(dib.Height() - 1)[rowBytes - 1];
}

// A decode that succeeds gives the picture at exactly the size last asked for.
void DecodeAtWantedSize(const PictureFuzzInput& input, int side)
{
    std::optional<SIZE> asked;
    const bool fixed = (input.way & kFixedSize) != 0;
    const WantedPictureSize wantedOf = [&](int width, int height) {
        const bool fixedFits = fixed && static_cast<long long>(std::max(width, height)) * side <= kFixedSizeMaxWork;
        asked = fixedFits ? SIZE{side, side / 2 + 1} : FitInside(width, height, side);
        return *asked;
    };
    CxImage picture;
    if (DecodePictureAtSize(input.file, input.type, wantedOf, picture) != 0)
        return;
    Expect(asked && picture.IsValid() && static_cast<LONG>(picture.GetWidth()) == asked->cx
        && static_cast<LONG>(picture.GetHeight()) == asked->cy);
    volatile unsigned sink = picture.GetBits(0)[0] + picture.GetBits(picture.GetHeight() - 1)[0];
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<PictureFuzzInput> input = ReadPictureFuzzInput(data, size);
    if (!input)
        return 0;
    const int side = 1 + (input->way & 0x7F) * 4;
    DecodeAtWantedSize(*input, side);

    const InputBytes file = input->file;
    DWORD decodedType = kImageTypeNone;
    DecodedPicture fitted;
    DecodedPicture fromHead;
    DecodedPicture thumbnail;
    DecodedPicture reduced;
    volatile unsigned sink = (DecodeJpegToFit(file, side, fitted) ? TouchRows(fitted.dib) : 0)
        + (DecodeThumbnailFromHead(file, fromHead) ? TouchRows(fromHead.dib) : 0)
        + (DecodeThumbnail(file, input->type, thumbnail, decodedType, DecodeJpegToFit) ? TouchRows(thumbnail.dib) : 0)
        + (DecodeReducedWith(DecodeJpegToFit, file, input->type, side, reduced, decodedType) ? TouchRows(reduced.dib)
                                                                                             : 0);
    EncodedBytes jpeg;
    int width = 0;
    int height = 0;
    if (ThumbnailFromHead(file, jpeg, width, height))
        sink = static_cast<unsigned>(jpeg.size());
    if (MakeThumbnailJpeg(file, input->type, jpeg, width, height, DecodeJpegToFit))
        sink = static_cast<unsigned>(jpeg.size());
    (void)sink;
    return 0;
}
