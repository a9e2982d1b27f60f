/*
 * Feeds broken input to the picture decoders through CxImage's memory constructor and checks that
 * they fail or give a plausible picture. The inputs are cut or altered encodings, empty and
 * foreign data, and headers patched to claim huge sizes. Valid files are encoded first and then
 * spoiled, so the damage starts from a form the decoder knows.
 */
#include "TestPictures.h"

#include <algorithm>

using namespace mlt::test;

namespace {

constexpr DWORD kReadableTypes[]
    = {kImageTypeBmp, kImageTypeGif, kImageTypeJpg, kImageTypePng, kImageTypeIco, kImageTypeTif, kImageTypeTga,
        kImageTypePcx, kImageTypeWbmp, kImageTypeJp2, kImageTypeJpc, kImageTypePgx, kImageTypePnm, kImageTypeRas};

TEST(BadInput, TruncatedAndDamagedFilesNeverReadOutOfBounds)
{
    // Under AddressSanitizer a read past the input shows here; in any build a decode either fails or gives a
    // whole picture.
    const CxImage original = SmoothPicture(21, 13);
    for (const DWORD type : kReadableTypes) {
        SCOPED_TRACE(type);
        const std::vector<BYTE> bytes = Encoded(original, type);
        ASSERT_FALSE(bytes.empty());
        // Spreads about 40 cut points over the file: 1000 bytes give a step of 25 and cuts at 1,
        // 26, up to 976. The minimum of 1 keeps the loop moving for files under 40 bytes.
        const std::size_t step = std::max<std::size_t>(1, bytes.size() / 40);
        for (std::size_t cut = 1; cut < bytes.size(); cut += step) {
            // Copied, so that the sanitizer sees the end of the shorter input.
            const std::vector<BYTE> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            CxImage picture(truncated.data(), static_cast<DWORD>(truncated.size()), type);
            // A cut file may still load, but its header is unaltered, so the width must be the
            // original one.
            if (picture.IsValid()) {
                EXPECT_EQ(21u, picture.GetWidth());
            }
            std::vector<BYTE> damaged = bytes;
            // XOR with a non-zero value always changes the byte. It may be part of the width, so
            // afterwards only a width above zero is expected.
            damaged[cut] ^= 0x5A;
            CxImage changed(damaged.data(), static_cast<DWORD>(damaged.size()), type);
            if (changed.IsValid()) {
                EXPECT_GT(changed.GetWidth(), 0u);
            }
        }
    }
}

TEST(BadInput, EmptyAndForeignDataFail)
{
    const BYTE text[] = "just some text, no picture";
    for (const DWORD type : kReadableTypes) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(CxImage(nullptr, 0, type).IsValid());
        EXPECT_FALSE(CxImage(text, 0, type).IsValid());
        // sizeof counts the terminating zero too, which is harmless for foreign data.
        EXPECT_FALSE(CxImage(text, sizeof(text), type).IsValid());
    }
}

void PutU16BE(std::vector<BYTE>& bytes, std::size_t at, unsigned value)
{
    bytes[at] = static_cast<BYTE>(value >> 8);
    bytes[at + 1] = static_cast<BYTE>(value);
}

TEST(BadInput, PicturesBeyondTheSizeLimitAreRefusedBeforeAnyAllocation)
{
    const CxImage small = PatternPicture(4, 4);

    // A JPEG whose frame header claims 65000 × 65000 pixels.
    std::vector<BYTE> jpeg = Encoded(small, kImageTypeJpg);
    const BYTE frameMarker[] = {0xFF, 0xC0};
    const auto frame = std::search(jpeg.begin(), jpeg.end(), std::begin(frameMarker), std::end(frameMarker));
    ASSERT_NE(jpeg.end(), frame);
    // From the marker, 2 bytes of marker, 2 of segment length and 1 of sample precision come
    // before the height at +5 and the width at +7, both big-endian: 65000 is written as 0xFD,
    // 0xE8.
    const std::size_t sof = static_cast<std::size_t>(frame - jpeg.begin());
    PutU16BE(jpeg, sof + 5, 65000);
    PutU16BE(jpeg, sof + 7, 65000);
    EXPECT_FALSE(CxImage(jpeg.data(), static_cast<DWORD>(jpeg.size()), kImageTypeJpg).IsValid());

    // A BMP header of 100000 × 100000 pixels, and one of 2^31 rows (a negative height's top-down flag).
    std::vector<BYTE> bmp = Encoded(small, kImageTypeBmp);
    // The width at offset 18 is little-endian: A0 86 01 00 is 100000. The height follows at 22;
    // read as signed, 0x80000000 is -2^31, whose positive counterpart does not fit in 32 signed
    // bits.
    for (const std::uint32_t height : {100000u, 0x80000000u}) {
        bmp[18] = 0xA0;
        bmp[19] = 0x86;
        bmp[20] = 0x01;
        bmp[21] = 0;
        for (int i = 0; i < 4; ++i)
            bmp[22 + i] = static_cast<BYTE>(height >> (8 * i));
        EXPECT_FALSE(CxImage(bmp.data(), static_cast<DWORD>(bmp.size()), kImageTypeBmp).IsValid());
    }

    // A GIF screen of 65535 × 65535 and a binary PNM of 60000 × 60000.
    std::vector<BYTE> gif = Encoded(small, kImageTypeGif);
    // Bytes 6 to 9 hold the screen's width and height, 16 bits each.
    gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;
    EXPECT_FALSE(CxImage(gif.data(), static_cast<DWORD>(gif.size()), kImageTypeGif).IsValid());
    // Only one pixel of data follows a header that promises 10.8 billion bytes.
    const std::string pnm = "P6 60000 60000 255\n\x01\x02\x03";
    EXPECT_FALSE(
        CxImage(reinterpret_cast<const BYTE*>(pnm.data()), static_cast<DWORD>(pnm.size()), kImageTypePnm).IsValid());
}

} // namespace
