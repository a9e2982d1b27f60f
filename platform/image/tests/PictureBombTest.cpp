// Tiny files that declare huge pictures: every decode stays within the memory its bounds allow, whatever the
// declared size; pictures up to the pixel limit get past the library's default bounds whatever their format, and
// pictures of ordinary size decode within the small bounds of the web's pictures.

#include "AllocationMeter.h"
#include "ImageCodecs.h"
#include "PictureLimits.h"
#include "TestPictures.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <jpeglib.h>

using namespace mlt::test;

namespace {

void PutLittle16(std::vector<BYTE>& bytes, std::size_t at, unsigned value)
{
    bytes[at] = static_cast<BYTE>(value);
    bytes[at + 1] = static_cast<BYTE>(value >> 8);
}

void PutBig(std::vector<BYTE>& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + i] = static_cast<BYTE>(value >> (8 * (count - 1 - i)));
}

std::uint32_t Crc32(const BYTE* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A one-frame GIF of one pixel on a logical screen of width × height.
std::vector<BYTE> GifBomb(unsigned width, unsigned height)
{
    std::vector<BYTE> gif = Encoded(FilledPicture(1, 1, Rgb{10, 20, 30}), kImageTypeGif);
    PutLittle16(gif, 6, width);
    PutLittle16(gif, 8, height);
    return gif;
}

// A progressive JPEG of a few blocks, without subsampled colours, whose frame header then declares width × height.
std::vector<BYTE> ProgressiveJpeg(unsigned width, unsigned height, unsigned declaredWidth, unsigned declaredHeight)
{
    jpeg_compress_struct codec{};
    jpeg_error_mgr errors{};
    codec.err = jpeg_std_error(&errors);
    jpeg_create_compress(&codec);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&codec, &buffer, &size);
    codec.image_width = width;
    codec.image_height = height;
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    for (int i = 0; i < 3; ++i)
        codec.comp_info[i].h_samp_factor = codec.comp_info[i].v_samp_factor = 1;
    jpeg_simple_progression(&codec);
    jpeg_start_compress(&codec, TRUE);
    std::vector<BYTE> row(static_cast<std::size_t>(width) * 3);
    while (codec.next_scanline < codec.image_height) {
        for (std::size_t x = 0; x < row.size(); ++x)
            row[x] = static_cast<BYTE>(x * 7 + codec.next_scanline * 3);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&codec, rows, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    std::vector<BYTE> jpeg(buffer, buffer + size);
    std::free(buffer);
    const BYTE frameMarker[] = {0xFF, 0xC2};
    const auto frame = std::search(jpeg.begin(), jpeg.end(), std::begin(frameMarker), std::end(frameMarker));
    const auto sof = static_cast<std::size_t>(frame - jpeg.begin());
    PutBig(jpeg, sof + 5, declaredHeight, 2);
    PutBig(jpeg, sof + 7, declaredWidth, 2);
    return jpeg;
}

std::vector<BYTE> ProgressiveJpegBomb(unsigned width, unsigned height)
{
    return ProgressiveJpeg(16, 16, width, height);
}

// A PNG with alpha of two by two pixels whose header declares width × height.
std::vector<BYTE> PngBomb(unsigned width, unsigned height)
{
    std::vector<BYTE> png = Encoded(AlphaPicture(2, 2), kImageTypePng);
    PutBig(png, 16, width, 4);
    PutBig(png, 20, height, 4);
    PutBig(png, 29, Crc32(&png[12], 17), 4);
    return png;
}

// A JPEG 2000 code stream of two by two pixels in one tile, whose size segment declares width × height in one tile.
std::vector<BYTE> J2kBomb(unsigned width, unsigned height)
{
    std::vector<BYTE> j2k = Encoded(FilledPicture(2, 2, Rgb{10, 20, 30}), kImageTypeJpc);
    for (const std::size_t at : {8u, 24u})
        PutBig(j2k, at, width, 4);
    for (const std::size_t at : {12u, 28u})
        PutBig(j2k, at, height, 4);
    return j2k;
}

// A TIFF of one pixel whose directory declares width × height in a single strip.
std::vector<BYTE> TiffBomb(unsigned width, unsigned height)
{
    std::vector<BYTE> tiff = Encoded(FilledPicture(1, 1, Rgb{10, 20, 30}), kImageTypeTif);
    const auto read16 = [&tiff](std::size_t at) { return static_cast<unsigned>(tiff[at] | (tiff[at + 1] << 8)); };
    const std::size_t directory
        = tiff[4] | (tiff[5] << 8) | (tiff[6] << 16) | (static_cast<std::size_t>(tiff[7]) << 24);
    for (unsigned entry = 0; entry < read16(directory); ++entry) {
        const std::size_t at = directory + 2 + entry * 12;
        const unsigned tag = read16(at);
        const unsigned value = tag == 256 ? width : tag == 257 || tag == 278 ? height : 0;
        if (value != 0) {
            for (int i = 0; i < 4; ++i)
                tiff[at + 8 + i] = read16(at + 2) == 3 && i >= 2 ? 0 : static_cast<BYTE>(value >> (8 * i));
        }
    }
    return tiff;
}

// A grey TIFF of width × height pixels in a single tile of tileSide × tileSide (a multiple of 16), run-length
// coded: a 4 MB file for a tile of 16384 × 16384, whatever the picture's size.
std::vector<BYTE> TiledTiff(unsigned width, unsigned height, unsigned tileSide)
{
    constexpr std::size_t kDirectory = 8;
    constexpr unsigned kEntries = 10;
    constexpr unsigned kPackBits = 32773;
    const std::size_t runs = kDirectory + 2 + kEntries * 12 + 4;
    // Each run of two bytes repeats its second byte 128 times.
    const std::size_t runBytes = std::size_t{tileSide} * tileSide / 128 * 2;
    std::vector<BYTE> tiff(runs + runBytes, 0x81);
    const BYTE header[] = {'I', 'I', 42, 0, kDirectory, 0, 0, 0};
    std::copy(std::begin(header), std::end(header), tiff.begin());
    PutLittle16(tiff, kDirectory, kEntries);
    const struct {
        unsigned tag;
        unsigned kind; // 3: 16 bits, 4: 32 bits
        std::uint32_t value;
    } entries[kEntries] = {{256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, kPackBits}, {262, 3, 1},
        {277, 3, 1}, {322, 4, tileSide}, {323, 4, tileSide}, {324, 4, static_cast<std::uint32_t>(runs)},
        {325, 4, static_cast<std::uint32_t>(runBytes)}};
    for (unsigned i = 0; i < kEntries; ++i) {
        const std::size_t at = kDirectory + 2 + i * 12;
        PutLittle16(tiff, at, entries[i].tag);
        PutLittle16(tiff, at + 2, entries[i].kind);
        PutLittle16(tiff, at + 4, 1);
        PutLittle16(tiff, at + 6, 0);
        PutLittle16(tiff, at + 8, entries[i].value & 0xFFFF);
        PutLittle16(tiff, at + 10, entries[i].value >> 16);
    }
    std::fill_n(tiff.begin() + kDirectory + 2 + kEntries * 12, 4, 0);
    return tiff;
}

struct Bomb {
    const char* name;
    std::vector<BYTE> (*make)(unsigned, unsigned);
    DWORD type;
};

const Bomb kBombs[] = {
    {"gif", GifBomb, kImageTypeGif},
    {"progressive jpeg", ProgressiveJpegBomb, kImageTypeJpg},
    {"png", PngBomb, kImageTypePng},
    {"tiff", TiffBomb, kImageTypeTif},
    {"jpeg 2000", J2kBomb, kImageTypeJpc},
};

struct Decode {
    bool decoded = false;
    HeapUse heap;
};

Decode Measured(const std::vector<BYTE>& bytes, DWORD type, const DecodeOptions& options,
    std::int64_t ceiling = std::numeric_limits<std::int64_t>::max())
{
    Decode result;
    result.heap = MeasureHeap(
        [&] {
            DecodedPicture picture;
            DWORD decodedType = kImageTypeNone;
            result.decoded = DecodePicture(bytes, type, options, picture, decodedType);
        },
        ceiling);
    return result;
}

// Beyond this the meter refuses: an allocation it refuses was one the decode's bounds let through.
constexpr std::int64_t kMeterCeiling = std::int64_t{128} << 20;

TEST(PictureBomb, EveryDecodeStaysWithinTheBytesItMayTake)
{
    DecodeOptions whole;
    whole.bounds.maxBytes = std::uint64_t{64} << 20;
    DecodeOptions reduced;
    reduced.bounds = kSmallPictureBounds;
    reduced.reduceToSide = 160;
    // The smallest side declares what the bounds admit, the others more.
    for (const DecodeOptions& options : {whole, reduced}) {
        const auto bound = static_cast<std::int64_t>(*options.bounds.maxBytes);
        for (const Bomb& bomb : kBombs) {
            for (const unsigned side : {2048u, 4096u, 30000u}) {
                SCOPED_TRACE(testing::Message() << bomb.name << " " << side << " reduced to " << options.reduceToSide);
                const std::vector<BYTE> bytes = bomb.make(side, side);
                EXPECT_LT(bytes.size(), 2000u);
                EXPECT_LE(Measured(bytes, bomb.type, options).heap.peakBytes, bound);
            }
        }
    }
}

TEST(PictureBomb, PicturesUpToThePixelLimitGetPastTheDefaultBounds)
{
    if (!CanRefuseAllocations())
        GTEST_SKIP() << "a sanitizer's allocator leaves the meter no way to refuse an allocation";
    // Each format in a layout that needs several bytes a pixel: a GIF's screen beside its picture, a PNG's rows
    // with alpha, a TIFF's raster and strip, a progressive JPEG's coefficients, JPEG 2000's samples. The decode gets as
    // far as asking for its picture's memory, which the meter refuses.
    const auto side = static_cast<unsigned>(std::sqrt(static_cast<double>(kMaxPicturePixels)));
    for (const Bomb& bomb : kBombs) {
        SCOPED_TRACE(bomb.name);
        const Decode decode = Measured(bomb.make(side, side), bomb.type, DecodeOptions{}, kMeterCeiling);
        EXPECT_TRUE(decode.heap.refused);
        EXPECT_FALSE(decode.decoded);
    }
}

TEST(PictureBomb, ATileOutOfAllProportionToItsPictureIsRefusedBeforeItTakesMemory)
{
    if (!CanRefuseAllocations())
        GTEST_SKIP() << "a sanitizer's allocator leaves the meter no way to refuse an allocation";
    // Both tiles fit the library's own limit of one allocation; the second needs a thousand times its picture.
    const Decode fitting = Measured(TiledTiff(32, 32, 32), kImageTypeTif, DecodeOptions{}, kMeterCeiling);
    EXPECT_TRUE(fitting.decoded);
    const Decode bomb = Measured(TiledTiff(32, 32, 16384), kImageTypeTif, DecodeOptions{}, kMeterCeiling);
    EXPECT_FALSE(bomb.heap.refused);
    EXPECT_FALSE(bomb.decoded);
}

TEST(PictureBomb, PicturesOfOrdinarySizeDecodeWithinTheSmallBounds)
{
    DecodeOptions options;
    options.bounds = kSmallPictureBounds;
    options.reduceToSide = 160;
    const CxImage picture = SmoothPicture(640, 480);
    const std::vector<std::pair<DWORD, std::vector<BYTE>>> files = {
        {kImageTypeGif, Encoded(picture, kImageTypeGif)},
        {kImageTypeJpg, ProgressiveJpeg(1024, 768, 1024, 768)},
        {kImageTypePng, Encoded(picture, kImageTypePng)},
        {kImageTypeTif, Encoded(picture, kImageTypeTif)},
        {kImageTypeJp2, Encoded(picture, kImageTypeJp2)},
    };
    for (const auto& [type, bytes] : files) {
        SCOPED_TRACE(type);
        const Decode decode = Measured(bytes, type, options);
        EXPECT_TRUE(decode.decoded);
        EXPECT_GT(decode.heap.peakBytes, 0);
    }
}

} // namespace
