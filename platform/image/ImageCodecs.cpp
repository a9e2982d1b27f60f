/*
 * Routes decoding and encoding to the codec of a format through one table of function pointers.
 * DecodePicture lets ChooseDecoder weigh the data's signature against the requested type, runs the
 * decoder, fills in the source size and turns JPEGs upright. EncodePicture goes by the requested
 * type alone. Both turn a failed allocation into false and leave an empty result behind.
 */
#include "ImageCodecs.h"

#include "Geometry.h"
#include "JpegHead.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

struct ImageCodec {
    DWORD type;
    // Null for the formats without a signature (TGA, WBMP): those are only read when asked for by type.
    bool (*hasSignature)(InputBytes);
    bool (*decode)(InputBytes, const DecodeOptions&, DecodedPicture&);
    bool (*encode)(const CDib&, AlphaBytes, EncodedBytes&);
};

// The order matters when a signature has to be searched for: ChooseDecoder takes the first entry
// that matches.
constexpr std::array kCodecs{
    ImageCodec{kImageTypeBmp, IsBmp, DecodeBmp, EncodeBmp},
    ImageCodec{kImageTypeGif, IsGif, DecodeGif, EncodeGif},
    ImageCodec{kImageTypeJpg, IsJpeg, DecodeJpeg, EncodeJpeg},
    ImageCodec{kImageTypePng, IsPng, DecodePng, EncodePng},
    ImageCodec{kImageTypeIco, IsIco, DecodeIco, EncodeIco},
    ImageCodec{kImageTypeTif, IsTiff, DecodeTiff, EncodeTiff},
    ImageCodec{kImageTypeTga, nullptr, DecodeTga, EncodeTga},
    ImageCodec{kImageTypePcx, IsPcx, DecodePcx, EncodePcx},
    ImageCodec{kImageTypeWbmp, nullptr, DecodeWbmp, EncodeWbmp},
    ImageCodec{kImageTypeJp2, IsJp2, DecodeJp2, EncodeJp2},
    ImageCodec{kImageTypeJpc, IsJ2k, DecodeJ2k, EncodeJ2k},
    ImageCodec{kImageTypePgx, IsPgx, DecodePgx, EncodePgx},
    ImageCodec{kImageTypePnm, IsPnm, DecodePnm, EncodePnm},
    ImageCodec{kImageTypeRas, IsRas, DecodeRas, EncodeRas},
};

const ImageCodec* FindCodec(DWORD imageType)
{
    const auto found = std::find_if(
        kCodecs.begin(), kCodecs.end(), [imageType](const ImageCodec& codec) { return codec.type == imageType; });
    return found == kCodecs.end() ? nullptr : &*found;
}

// The requested type wins if its signature fits, then any format whose signature fits. A format
// without a signature is the last resort, so a PNG requested as TGA is still read as PNG. Data
// requested as PNG that matches no signature gets null.
const ImageCodec* ChooseDecoder(InputBytes data, DWORD imageType)
{
    const ImageCodec* named = FindCodec(imageType);
    if (named != nullptr && named->hasSignature != nullptr && named->hasSignature(data))
        return named;
    for (const ImageCodec& codec : kCodecs) {
        if (codec.hasSignature != nullptr && codec.hasSignature(data))
            return &codec;
    }
    return named != nullptr && named->hasSignature == nullptr ? named : nullptr;
}

} // namespace

// An empty alpha stands for a fully opaque picture; a vector that is already empty stays so.
void DropOpaqueAlpha(std::vector<BYTE>& alpha)
{
    if (std::all_of(alpha.begin(), alpha.end(), [](BYTE value) { return value == 255; }))
        alpha.clear();
}

bool ReorientDecoded(DecodedPicture& picture, Orientation orientation)
{
    if (orientation.IsUpright())
        return true;
    const CDib& source = picture.dib;
    const int width = source.Width();
    const int height = source.Height();
    const int turnedWidth = orientation.transpose ? height : width;
    const int turnedHeight = orientation.transpose ? width : height;
    CDib turned;
    // A failure here leaves the picture as it was, since nothing in it has been replaced yet.
    if (!turned.CreateLike(source, turnedWidth, turnedHeight))
        return false;
    Reorient(TopDownView(source.Plane()), TopDownView(turned.Plane()), orientation);
    if (!picture.alpha.empty()) {
        // A turn keeps the number of pixels, so the size carries over; only the row length
        // changes, from width to turnedWidth.
        std::vector<BYTE> alpha(picture.alpha.size());
        Reorient(TopDownView(ConstPixelPlane(picture.alpha.data(), width, height, width, 1)),
            TopDownView(PixelPlane(alpha.data(), turnedWidth, turnedHeight, turnedWidth, 1)), orientation);
        picture.alpha = std::move(alpha);
    }
    // Moved in last, because source refers to picture.dib and is read until the turn is done.
    picture.dib = std::move(turned);
    if (orientation.transpose)
        std::swap(picture.sourceWidth, picture.sourceHeight);
    return true;
}

bool DecodePicture(
    InputBytes data, DWORD imageType, const DecodeOptions& options, DecodedPicture& picture, DWORD& decodedType)
{
    picture = DecodedPicture{};
    const ImageCodec* codec = ChooseDecoder(data, imageType);
    // The check for empty data is needed on its own, as a format without a signature can be chosen
    // for any bytes.
    if (codec == nullptr || data.empty())
        return false;
    bool decoded = false;
    try {
        decoded = codec->decode(data, options, picture) && picture.dib.IsValid();
        // A sourceWidth of 0 means that the decoder named no source size. It is filled in before
        // the turn, so that ReorientDecoded can swap the sides along with the pixels.
        if (decoded && picture.sourceWidth == 0) {
            picture.sourceWidth = picture.dib.Width();
            picture.sourceHeight = picture.dib.Height();
        }
        // A JPEG is shown as its Exif Orientation says; its pixels are stored as the camera read them out.
        if (decoded && codec->type == kImageTypeJpg)
            decoded = ReorientDecoded(picture, ScanJpegHead(data).orientation);
    } catch (const std::bad_alloc&) {
        decoded = false;
    }
    if (!decoded) {
        picture = DecodedPicture{};
        return false;
    }
    // Written only on success; after a failure the caller's value is unchanged.
    decodedType = codec->type;
    return true;
}

bool EncodePicture(const CDib& dib, AlphaBytes alpha, DWORD imageType, EncodedBytes& out)
{
    out.clear();
    const ImageCodec* codec = FindCodec(imageType);
    if (codec == nullptr || !dib.IsValid())
        return false;
    try {
        if (codec->encode(dib, alpha, out))
            return true;
    } catch (const std::bad_alloc&) {}
    // Drops whatever an encoder appended before it failed.
    out.clear();
    return false;
}
