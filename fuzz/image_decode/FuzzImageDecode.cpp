// Any bytes as a picture of any type, read in every way the library reads pictures (PictureFuzzInput.h).

#include "Codecs.h"
#include "PictureFuzzInput.h"
#include "PictureThumbnails.h"
#include "xImage.h"

#include <cstdint>

namespace {

constexpr std::uint8_t kThumbnailRead = 0x80;

// Reads every pixel row and the alpha of a corner, so that a bitmap smaller than it claims shows.
unsigned TouchPixels(CxImage& picture)
{
    unsigned sum = picture.GetPixelColor(0, 0).rgbReserved;
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.GetWidth()) * picture.GetBpp() + 7) / 8;
    for (DWORD y = 0; y < picture.GetHeight(); ++y) {
        const BYTE* row = picture.GetBits(y);
        sum += row[0] + row[rowBytes - 1];
    }
    return sum;
}

void ReadEveryWay(const PictureFuzzInput& input)
{
    const InputBytes file = input.file;
    volatile unsigned sink = 0;
    if ((input.way & kThumbnailRead) != 0) {
        DecodedPicture thumbnail;
        DWORD decodedType = kImageTypeNone;
        DecodeThumbnail(file, input.type, thumbnail, decodedType);
        DecodedPicture reduced;
        DecodeReduced(file, input.type, 1 + (input.way & 0x7F) * 4, reduced, decodedType);
        EncodedBytes jpeg;
        int width = 0;
        int height = 0;
        MakeThumbnailJpeg(file, input.type, jpeg, width, height);
        sink = static_cast<unsigned>(jpeg.size());
    } else {
        // The header check that lets a bitmap file be read straight into memory.
        if (file.size() >= kBmpHeadSize) {
            if (const auto size = OwnBmpSize(file.first<kBmpHeadSize>(), file.size()))
                sink = static_cast<unsigned>(size->first + size->second);
        }
        CxImage picture;
        picture.SetFrame(input.way & 3);
        if (picture.Decode(file.data(), static_cast<DWORD>(file.size()), input.type))
            sink = TouchPixels(picture);
    }
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const std::optional<PictureFuzzInput> input = ReadPictureFuzzInput(data, size))
        ReadEveryWay(*input);
    return 0;
}
