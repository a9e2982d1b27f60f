/*
 * Computes a photograph-like picture from formulas and a pseudo-random sequence, encodes it as
 * JPEG and can splice in an Exif segment with a thumbnail. CameraJpegWithThumbnail chains the last
 * two steps, shrinking a copy so that the caller's picture stays unchanged.
 */
#include "CameraPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

CxImage CameraLikePicture(int width, int height)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
    // The fixed seed gives the same noise on every run.
    unsigned seed = 2024;
    for (int y = 0; y < height; ++y) {
        BYTE* row = picture.GetBits(static_cast<DWORD>(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, hence noise from -8 to 7.
            const int noise = static_cast<int>(seed >> 28) - 8;
            const double texture = 30.0 * std::sin(x * 0.05) * std::cos(y * 0.07) + 20.0 * std::sin((x + y) * 0.31);
            const auto channel = [&](double base) {
                return static_cast<BYTE>(std::clamp(static_cast<int>(base + texture) + noise, 0, 255));
            };
            BYTE* pixel = row + static_cast<std::ptrdiff_t>(x) * 3;
            pixel[0] = channel(60 + 120.0 * y / height);
            pixel[1] = channel(90 + 80.0 * x / width);
            pixel[2] = channel(200 - 100.0 * (x + y) / (width + height));
        }
    }
    return picture;
}

namespace {

void AppendU16(std::vector<BYTE>& out, unsigned value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

void AppendU32(std::vector<BYTE>& out, std::uint32_t value)
{
    AppendU16(out, value & 0xFFFF);
    AppendU16(out, value >> 16);
}

} // namespace

std::vector<BYTE> WithExifThumbnail(const std::vector<BYTE>& jpeg, const std::vector<BYTE>& thumbnail)
{
    // Little-endian TIFF: the header takes 8 bytes, an empty first directory 6, and the second, at
    // 14, takes 2 + 2 × 12 + 4 = 30. The thumbnail therefore starts at 44, the value stored under
    // tag 0x201.
    std::vector<BYTE> tiff = {'I', 'I', 42, 0};
    AppendU32(tiff, 8);
    AppendU16(tiff, 0);
    AppendU32(tiff, 14);
    AppendU16(tiff, 2);
    for (const auto& [tag, value] : {std::pair{0x201u, 44u}, {0x202u, static_cast<unsigned>(thumbnail.size())}}) {
        AppendU16(tiff, tag);
        AppendU16(tiff, 4);
        AppendU32(tiff, 1);
        AppendU32(tiff, value);
    }
    AppendU32(tiff, 0);
    tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
    std::vector<BYTE> file = {0xFF, 0xD8, 0xFF, 0xE1};
    file.reserve(file.size() + 8 + tiff.size() + jpeg.size());
    // Counts its own two bytes, the six of the Exif mark and the TIFF data, high byte first: a
    // 5,000-byte thumbnail gives 5,052, written 0x13 0xBC. Sixteen bits limit the thumbnail to
    // 65,483 bytes.
    const std::size_t length = 8 + tiff.size();
    file.push_back(static_cast<BYTE>(length >> 8));
    file.push_back(static_cast<BYTE>(length));
    file.insert(file.end(), {'E', 'x', 'i', 'f', 0, 0});
    file.insert(file.end(), tiff.begin(), tiff.end());
    // The first two bytes are skipped because the start-of-image marker is already written.
    file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
    return file;
}

std::vector<BYTE> EncodedJpeg(const CxImage& picture)
{
    BYTE* buffer = nullptr;
    long size = 0;
    picture.Encode(buffer, size, kImageTypeJpg);
    std::vector<BYTE> bytes(buffer, buffer + size);
    CxImage::FreeMemory(buffer);
    return bytes;
}

std::vector<BYTE> CameraJpegWithThumbnail(const CxImage& picture)
{
    CxImage small = picture;
    small.IppResize(160, 120, kResampleSuperSampling);
    return WithExifThumbnail(EncodedJpeg(picture), EncodedJpeg(small));
}
