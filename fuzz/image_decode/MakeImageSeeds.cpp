// Writes the seed files of the picture fuzz target into the folder given on the command line: a small picture
// in every type the library writes, with and without alpha and palette, and a JPEG carrying an Exif thumbnail.

#include "ExifBuilder.h"
#include "PictureFixtures.h"
#include "xImage.h"

#include <filesystem>
#include <fstream>
#include <string>

using mlt::test::Bytes;
using mlt::test::PictureBytes;

namespace {

constexpr BYTE kFullRead = 0;
// The fuzz target tests the top bit for a thumbnail read and makes the reduced side from the low
// seven: 1 + 40 * 4 = 161.
constexpr BYTE kThumbnailRead = 0x80 | 40;

// Puts the type and way bytes in front of the picture, in the order ReadPictureFuzzInput takes
// them off. That reader keeps the type modulo 16, so only types below 16 come back unchanged.
void Write(const std::filesystem::path& folder, const std::string& name, DWORD type, BYTE way, const Bytes& file)
{
    std::ofstream out(folder / name, std::ios::binary);
    const char prefix[2] = {static_cast<char>(type), static_cast<char>(way)};
    out.write(prefix, 2);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// At 16 by 12 all values fit a byte: the last pixel, x 15 and y 11, gets 240, 176 and 165. In
// larger pictures the casts wrap, so red is 0 again at x 16.
CxImage Pattern(int width, int height)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(
                x, y, RGB(static_cast<BYTE>(x * 16), static_cast<BYTE>(y * 16), static_cast<BYTE>(x * y)));
    }
    return picture;
}

// A picture with a transparent half, from a 32-bit TGA.
CxImage WithAlpha(int width, int height)
{
    // The 18-byte header, with sizes stored low byte first. The high bytes are fixed at 0, so
    // width and height must stay below 256.
    Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<BYTE>(width), 0, static_cast<BYTE>(height), 0, 32, 8};
    // Bytes go in as blue, green, red, alpha. Alpha alternates between 0 for even and 255 for odd
    // pixels.
    for (int i = 0; i < width * height; ++i)
        tga.insert(tga.end(), {static_cast<BYTE>(i), static_cast<BYTE>(i * 3), 90, static_cast<BYTE>(i % 2 * 255)});
    return CxImage(tga.data(), static_cast<DWORD>(tga.size()), kImageTypeTga);
}

Bytes JpegWithThumbnail(const CxImage& picture)
{
    // Resizing works in place, so it is done on a copy and the full picture stays as it was for
    // the main image.
    CxImage small = picture;
    small.IppResize(8, 6, kResampleSuperSampling);
    mlt::test::CExifBuilder exif(false);
    const int thumbnailDirectory = exif.AddDirectory();
    exif.LinkNext(0, thumbnailDirectory);
    exif.SetThumbnail(thumbnailDirectory, PictureBytes(small, kImageTypeJpg));
    const Bytes main = PictureBytes(picture, kImageTypeJpg);
    // The start marker is written once by hand so that the Exif segment can follow it directly.
    // The main JPEG is then appended without its own first two bytes, which would otherwise repeat
    // the marker in mid-file.
    Bytes file = {0xFF, 0xD8};
    const Bytes segment = mlt::test::Segment(0xE1, exif.ExifPayload());
    file.insert(file.end(), segment.begin(), segment.end());
    file.insert(file.end(), main.begin() + 2, main.end());
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const CxImage pattern = Pattern(16, 12);
    const CxImage alpha = WithAlpha(12, 10);
    CxImage palette = pattern;
    // RGBQUAD starts with blue, so these are black, blue, green and white.
    const RGBQUAD colours[4] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {255, 255, 255, 0}};
    palette.DecreaseBpp(8, true, colours, 4);
    const CxImage grey(16, 16, 8);

    // Counts through the type numbers, so it relies on the constants between these two being
    // consecutive.
    for (DWORD type = kImageTypeBmp; type <= kImageTypeRas; ++type) {
        const std::string number = std::to_string(type);
        Write(folder, "pattern" + number, type, kFullRead, PictureBytes(pattern, type));
        Write(folder, "alpha" + number, type, kFullRead, PictureBytes(alpha, type));
        Write(folder, "palette" + number, type, kFullRead, PictureBytes(palette, type));
        Write(folder, "grey" + number, type, kFullRead, PictureBytes(grey, type));
    }
    Write(folder, "thumbnail-embedded", kImageTypeJpg, kThumbnailRead, JpegWithThumbnail(Pattern(64, 48)));
    // The same picture as the seed before but without an embedded thumbnail, so the reader has to
    // get one from the image itself.
    Write(folder, "thumbnail-reduced", kImageTypeJpg, kThumbnailRead, PictureBytes(Pattern(64, 48), kImageTypeJpg));
    Write(folder, "thumbnail-png", kImageTypePng, kThumbnailRead, PictureBytes(alpha, kImageTypePng));
    return 0;
}
