// Lossless and 12-bit streams, which Debian's libjpeg-turbo cannot write: made by the test encoder, checked
// exactly against what went in.
#include "JpegDecoder.h"
#include "JpegMemoryStream.h"
#include "JpegTestDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace mlt::jpeg::test {
namespace {

// One stream to encode and decode. The name becomes part of the test's own name, so it must be
// unique within the table and hold nothing but letters and digits.
struct LosslessCase {
    const char* name;
    int components;
    LosslessEncoding encoding;
    int width;
    int height;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LosslessCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LosslessCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

// The defaults describe the plainest stream: no point transform, no restarts, no subsampling and
// one scan for all components. The arguments are nearly all int, so a swapped pair compiles
// without complaint.
LosslessEncoding Lossless(int precision, int predictor, int pointTransform = 0, int restartInterval = 0, int h = 1,
    int v = 1, bool interleaved = true)
{
    LosslessEncoding encoding;
    encoding.precision = precision;
    encoding.predictor = predictor;
    encoding.pointTransform = pointTransform;
    encoding.restartInterval = restartInterval;
    encoding.h = h;
    encoding.v = v;
    encoding.interleaved = interleaved;
    return encoding;
}

class JpegLossless : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(JpegLossless, GivesBackEverySample)
{
    const LosslessCase& testCase = GetParam();
    const LosslessEncoding& encoding = testCase.encoding;
    const std::vector<Plane> planes
        = MakeLosslessPlanes(testCase.width, testCase.height, testCase.components, encoding);
    const Bytes jpeg = EncodeLossless(planes, testCase.width, testCase.height, encoding);

    const int channels = testCase.components;
    // Asking for unknown colour with one channel per component keeps colour conversion out of the
    // way, and a 16-bit destination takes the samples at their own precision. A 2-bit sample of 3
    // is therefore expected back as 3, not stretched to a wider range.
    const OurDecoded ours = DecodeOurs(jpeg, kJpegColourUnknown, channels, kJpegScaleFull, 16);
    ASSERT_EQ(ours.headerResult, kJpegOk);
    ASSERT_EQ(ours.dataResult, kJpegOk);
    EXPECT_EQ(ours.precision, encoding.precision);
    EXPECT_EQ(ours.colour, testCase.components == 1 ? kJpegColourGrey : kJpegColourUnknown);
    EXPECT_EQ(ours.outWidth, testCase.width);
    for (int y = 0; y < testCase.height; ++y) {
        for (int x = 0; x < testCase.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // Components 0 and 3 are stored at full size, while 1 and 2 are divided by h and
                // v. The smaller planes are expected back by plain repetition, without smoothing:
                // with h = 2, columns 4 and 5 both read plane column 2.
                const bool full = c == 0 || c == 3;
                const Plane& plane = planes[c];
                const int px = full ? x : x / encoding.h;
                const int py = full ? y : y / encoding.v;
                ASSERT_EQ(ours.wide[(static_cast<size_t>(y) * testCase.width + x) * channels + c],
                    plane.samples[static_cast<size_t>(py) * plane.width + px])
                    << "x " << x << " y " << y << " component " << c;
            }
        }
    }
}

// Restart intervals here cover whole rows, as lossless JPEG requires: 23 is one row of the 23-wide
// grey picture, 40 is two rows of 20, and 11 is one row of 21 columns taken two at a time, rounded
// up. Keep this when changing a width. The odd sizes in the subsampled cases leave the last MCU of
// a row partly outside the picture.
const LosslessCase kLosslessCases[] = {
    {"Grey8Predictor1", 1, Lossless(8, 1), 23, 17},
    {"Grey8Predictor2", 1, Lossless(8, 2), 23, 17},
    {"Grey8Predictor3", 1, Lossless(8, 3), 23, 17},
    {"Grey12Predictor4", 1, Lossless(12, 4), 23, 17},
    {"Grey12Predictor5", 1, Lossless(12, 5), 23, 17},
    {"Grey16Predictor6", 1, Lossless(16, 6), 23, 17},
    {"Grey16Predictor7", 1, Lossless(16, 7), 23, 17},
    {"Grey2Bits", 1, Lossless(2, 1), 9, 4},
    {"PointTransform", 1, Lossless(12, 7, 3), 19, 11},
    {"GreyRestarts", 1, Lossless(12, 4, 0, 23), 23, 17},
    {"ThreeComponents", 3, Lossless(8, 4), 20, 15},
    {"ThreeComponentsRestarts", 3, Lossless(10, 6, 0, 40), 20, 15},
    {"ThreeComponents420", 3, Lossless(8, 5, 0, 0, 2, 2), 21, 15},
    {"ThreeComponents422Restarts", 3, Lossless(16, 7, 0, 11, 2, 1), 21, 15},
    {"OneScanPerComponent", 3, Lossless(12, 1, 0, 0, 1, 1, false), 20, 15},
    {"FourComponents", 4, Lossless(8, 2), 13, 9},
};

INSTANTIATE_TEST_SUITE_P(Streams, JpegLossless, ::testing::ValuesIn(kLosslessCases),
    [](const auto& info) { return std::string(info.param.name); });

// The destination precision is left at its default here, so the result lands in the 8-bit samples.
// Narrowing from 12 bits drops the low four without rounding: 4095 gives 255, and 15 gives 0.
TEST(JpegLossless, EightBitDestinationTakesTheHighBits)
{
    const LosslessEncoding encoding = Lossless(12, 1);
    const std::vector<Plane> planes = MakeLosslessPlanes(10, 6, 1, encoding);
    const OurDecoded ours = DecodeOurs(EncodeLossless(planes, 10, 6, encoding), kJpegColourGrey, 1);
    ASSERT_EQ(ours.dataResult, kJpegOk);
    for (size_t i = 0; i < ours.samples.size(); ++i) {
        ASSERT_EQ(ours.samples[i], planes[0].samples[i] >> 4) << i;
    }
}

TEST(JpegLossless, ScaledOutputTakesEveryStepthSample)
{
    const LosslessEncoding encoding = Lossless(8, 6, 0, 0, 2, 2);
    const int width = 37;
    const int height = 21;
    const std::vector<Plane> planes = MakeLosslessPlanes(width, height, 3, encoding);
    const Bytes jpeg = EncodeLossless(planes, width, height, encoding);
    // Stepping through the scales by adding one relies on their constants being consecutive, and
    // the step doubles each time.
    for (int scale = kJpegScaleHalf; scale <= kJpegScaleEighth; ++scale) {
        SCOPED_TRACE(scale);
        const int step = 1 << (scale - 1);
        const OurDecoded ours = DecodeOurs(jpeg, kJpegColourUnknown, 3, scale);
        ASSERT_EQ(ours.dataResult, kJpegOk);
        // Sizes round up, so a partly covered step at the edge still yields a sample: 37 columns
        // with a step of 8 give 5, the last taken from column 32.
        ASSERT_EQ(ours.outWidth, (width + step - 1) / step);
        ASSERT_EQ(ours.outHeight, (height + step - 1) / step);
        for (int y = 0; y < ours.outHeight; ++y) {
            for (int x = 0; x < ours.outWidth; ++x) {
                for (int c = 0; c < 3; ++c) {
                    // The position is scaled up to the full picture first and then halved for the
                    // subsampled planes. With a step of 2, output column 3 reads column 6 of the
                    // first plane and column 3 of the others, so those lose nothing at half size.
                    const int px = c == 0 ? x * step : x * step / 2;
                    const int py = c == 0 ? y * step : y * step / 2;
                    ASSERT_EQ(ours.samples[(static_cast<size_t>(y) * ours.outWidth + x) * 3 + c],
                        planes[c].samples[static_cast<size_t>(py) * planes[c].width + px]);
                }
            }
        }
    }
}

// Random quantised coefficients for a component of the 12-bit picture; dcOnly leaves every AC coefficient 0.
Extended12Component MakeCoefficients(int blocksAcross, int blocksDown, bool dcOnly, unsigned seed)
{
    Extended12Component component{blocksAcross, blocksDown, {}};
    component.coefficients.assign(static_cast<size_t>(blocksAcross) * blocksDown * 64, 0);
    // A fixed seed makes the same picture on each run and platform, since unsigned overflow wraps.
    // The upper 16 bits are used because the low bits of such a generator repeat after short
    // periods.
    unsigned state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>(state >> 16);
    };
    for (size_t block = 0; block < component.coefficients.size() / 64; ++block) {
        int16_t* coefficients = component.coefficients.data() + block * 64;
        // DC values run from -750 to 749. With the first quantiser of 3 a flat block then lies
        // between 1767 and 2329, well inside the 12-bit range, so clamping hides no error in the
        // tests that rely on DC alone.
        coefficients[0] = static_cast<int16_t>(next() % 1500 - 750);
        if (dcOnly) {
            continue;
        }
        for (int k = 1; k < 64; ++k) {
            if (next() % 4 == 0) {
                // About a quarter of the AC coefficients are drawn, and their size tapers off: up
                // to 400 for the first indices, but up to 50 from index 56 on. The division can
                // also turn a small draw into 0.
                coefficients[k] = static_cast<int16_t>((next() % 801 - 400) / (1 + k / 8));
            }
        }
    }
    return component;
}

// Quantisers rise from 3 at index 0 to 17 at index 63. Differing steps make a coefficient paired
// with the wrong quantiser show up, though the table is symmetric: indices 1 and 8 both hold 4.
std::vector<uint16_t> Quant12()
{
    std::vector<uint16_t> quant(64);
    for (int i = 0; i < 64; ++i) {
        quant[i] = static_cast<uint16_t>(3 + (i % 8) + (i / 8));
    }
    return quant;
}

// A block with nothing but a DC value is flat, so its samples follow from one formula without a
// reference transform. The 21 by 13 picture needs 3 by 2 blocks and cuts off the last column and
// row of them, and a restart interval of 2 falls inside a row of three.
TEST(JpegExtended12, FlatBlocksComeOutExactly)
{
    const int width = 21;
    const int height = 13;
    const std::vector<uint16_t> quant = Quant12();
    const Extended12Component component = MakeCoefficients(3, 2, true, 7);
    const Bytes jpeg = EncodeExtended12(width, height, {component}, quant, false, 2);
    const OurDecoded ours = DecodeOurs(jpeg, kJpegColourGrey, 1, kJpegScaleFull, 16);
    ASSERT_EQ(ours.headerResult, kJpegOk);
    ASSERT_EQ(ours.dataResult, kJpegOk);
    EXPECT_EQ(ours.precision, 12);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int dc = component.coefficients[((y / 8) * 3 + x / 8) * 64] * quant[0];
            // The DC term contributes an eighth of its dequantised value, rounded with halves
            // going up, before the level shift of 2048. A coefficient of 5 gives 15 / 8 = 1.875,
            // so 2050; one of -4 gives -1.5, which rounds to -1, so 2047.
            const int expected = std::clamp(static_cast<int>(std::floor(dc / 8.0 + 0.5)) + 2048, 0, 4095);
            ASSERT_EQ(ours.wide[y * width + x], expected) << x << "," << y;
        }
    }
}

// Enough blocks for the AC codes to be passed over several at a time, between DC values that must still come out
// exactly: a quarter of the blocks run to their last coefficient without an end-of-block code, zero runs of sixteen
// and more turn up, and restarts fall inside rows of MCUs and at their ends.
TEST(JpegExtended12, EighthFromTheDcValuesAloneGivesEachBlocksDcValue)
{
    const int blocksAcross = 48;
    const int blocksDown = 60;
    const std::vector<uint16_t> quant = Quant12();
    const std::vector<Extended12Component> components = {MakeCoefficients(blocksAcross, blocksDown, false, 11),
        MakeCoefficients(blocksAcross, blocksDown, false, 12), MakeCoefficients(blocksAcross, blocksDown, false, 13)};
    for (const int restartInterval : {0, 7, blocksAcross}) {
        SCOPED_TRACE(restartInterval);
        const Bytes jpeg
            = EncodeExtended12(blocksAcross * 8 - 3, blocksDown * 8 - 5, components, quant, false, restartInterval);
        const OurDecoded ours = DecodeOurs(jpeg, kJpegColourUnknown, 3, kJpegScaleEighthDcOnly, 16);
        ASSERT_EQ(ours.dataResult, kJpegOk);
        ASSERT_EQ(ours.outWidth, blocksAcross);
        ASSERT_EQ(ours.outHeight, blocksDown);
        for (int block = 0; block < blocksAcross * blocksDown; ++block) {
            for (int c = 0; c < 3; ++c) {
                const int dc = components[c].coefficients[static_cast<size_t>(block) * 64] * quant[0];
                // The mean of a block depends on its DC value alone, so the AC coefficients,
                // though present in the stream, must not affect the result.
                const int expected = std::clamp(static_cast<int>(std::floor(dc / 8.0 + 0.5)) + 2048, 0, 4095);
                ASSERT_EQ(ours.wide[static_cast<size_t>(block) * 3 + c], expected)
                    << "block " << block << " component " << c;
            }
        }
    }
}

TEST(JpegExtended12, DetailedBlocksMatchTheExactTransform)
{
    const int width = 24;
    const int height = 16;
    const std::vector<uint16_t> quant = Quant12();
    const std::vector<Extended12Component> components
        = {MakeCoefficients(3, 2, false, 1), MakeCoefficients(3, 2, false, 2), MakeCoefficients(3, 2, false, 3)};
    const Bytes jpeg = EncodeExtended12(width, height, components, quant, false);
    const OurDecoded ours = DecodeOurs(jpeg, kJpegColourUnknown, 3, kJpegScaleFull, 16);
    ASSERT_EQ(ours.dataResult, kJpegOk);
    EXPECT_EQ(ours.colour, kJpegColourUnknown);
    int reference[64];
    for (int c = 0; c < 3; ++c) {
        for (int block = 0; block < 6; ++block) {
            ReferenceIdct12(components[c].coefficients.data() + block * 64, quant, reference);
            for (int i = 0; i < 64; ++i) {
                const int x = (block % 3) * 8 + i % 8;
                const int y = (block / 3) * 8 + i / 8;
                // One level of difference is allowed for rounding inside the decoder's transform.
                // The picture is exactly 3 by 2 blocks, so all 64 samples of each block can be
                // compared.
                ASSERT_NEAR(ours.wide[(y * width + x) * 3 + c], reference[i], 1) << "component " << c;
            }
        }
    }
}

// Flat blocks make the component values known exactly before conversion, which leaves the colour
// formula as the one source of rounding.
TEST(JpegExtended12, JfifColourIsConvertedAndNarrowedForAnEightBitDestination)
{
    const std::vector<uint16_t> quant = Quant12();
    const std::vector<Extended12Component> components
        = {MakeCoefficients(2, 2, true, 4), MakeCoefficients(2, 2, true, 5), MakeCoefficients(2, 2, true, 6)};
    const Bytes jpeg = EncodeExtended12(16, 16, components, quant, true);
    const OurDecoded wide = DecodeOurs(jpeg, kJpegColourRgb, 3, kJpegScaleFull, 16);
    const OurDecoded narrow = DecodeOurs(jpeg, kJpegColourRgb, 3);
    ASSERT_EQ(wide.dataResult, kJpegOk);
    ASSERT_EQ(narrow.dataResult, kJpegOk);
    EXPECT_EQ(wide.colour, kJpegColourYCbCr);
    for (int i = 0; i < 16 * 16; ++i) {
        const auto sample = [&](int c) {
            // Finds the block that pixel i falls in: i = 200 is row 12, column 8, hence block 1 *
            // 2 + 1 = 3.
            const int dc = components[c].coefficients[((i / 16 / 8) * 2 + (i % 16) / 8) * 64] * quant[0];
            return std::clamp(static_cast<int>(std::floor(dc / 8.0 + 0.5)) + 2048, 0, 4095);
        };
        const double y = sample(0);
        const double cr = sample(2) - 2048;
        // Red depends on the first and third components alone, so those two are enough to check
        // it.
        ASSERT_NEAR(wide.wide[i * 3], std::clamp(y + 1.402 * cr, 0.0, 4095.0), 1.0) << i;
        // Both decodes must agree exactly after the shift, so the 8-bit path has to convert at 12
        // bits and then drop the low four: a wide value of 2085 gives 130.
        ASSERT_EQ(narrow.samples[i * 3], wide.wide[i * 3] >> 4) << i;
    }
}

} // namespace
} // namespace mlt::jpeg::test
