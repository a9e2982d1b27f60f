// Every kernel form gives the portable form's samples.
#include "JpegKernels.h"
#include "JpegScalarIdct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

class JpegKernelsLevels : public ::testing::TestWithParam<JpegKernelLevel> {};

// The state is shared by the tests and never reset, so the data a test sees depends on which tests
// ran before it. A failure may need the same selection and order of tests to come back.
unsigned g_state = 1;
int NextRandom()
{
    g_state = g_state * 1664525u + 1013904223u;
    return static_cast<int>(g_state >> 16);
}

TEST_P(JpegKernelsLevels, InverseTransformMatchesThePortableForm)
{
    const JpegKernels& portable = JpegKernelsFor(JpegKernelLevel::Portable);
    const JpegKernels& tested = JpegKernelsFor(GetParam());
    for (int round = 0; round < 500; ++round) {
        int16_t coefficients[64] = {};
        uint16_t quant[64];
        for (int i = 0; i < 64; ++i) {
            quant[i] = static_cast<uint16_t>(1 + NextRandom() % 40);
            if (i == 0 || NextRandom() % 3 == 0) {
                // The first 250 rounds draw coefficients from -30 to 30, the rest from -200 to
                // 200, which with quantisers up to 40 reaches products of 8000 and drives samples
                // into clamping.
                coefficients[i]
                    = static_cast<int16_t>(NextRandom() % (round < 250 ? 61 : 401) - (round < 250 ? 30 : 200));
            }
        }
        // Rows are 10 bytes apart but 8 wide. The two bytes between them are never initialised, so
        // the comparison goes sample by sample and not over the whole array.
        uint8_t expected[8 * 10];
        uint8_t actual[8 * 10];
        portable.idct8x8(coefficients, quant, expected, 10);
        tested.idct8x8(coefficients, quant, actual, 10);
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                ASSERT_EQ(actual[r * 10 + c], expected[r * 10 + c]) << "round " << round;
            }
        }
    }
}

// Blocks within the range of valid 8-bit pictures go the vector way and give the scalar samples; blocks beyond it
// are refused untouched, whatever part of a coefficient or quantiser leaves the range.
TEST_P(JpegKernelsLevels, ReducedTransformMatchesTheScalarForm)
{
    const JpegKernels& tested = JpegKernelsFor(GetParam());
    for (int size : {2, 4}) {
        for (int round = 0; round < 2000; ++round) {
            int16_t coefficients[64] = {};
            uint16_t quant[64];
            // Small coefficients with coarse quantisers up to the limit of the range, both ways.
            const int spread = round % 4 == 0 ? 4096 : (round % 4 == 1 ? 2048 : 300);
            for (int i = 0; i < 64; ++i) {
                quant[i] = static_cast<uint16_t>(1 + NextRandom() % (round % 2 == 0 ? 255 : 16));
                if (i == 0 || NextRandom() % 3 == 0) {
                    const int value = NextRandom() % (2 * spread + 1) - spread;
                    // Division truncates towards zero, so the product with the quantiser never
                    // exceeds the spread: -4096 with a quantiser of 255 becomes -16, a product of
                    // -4080.
                    coefficients[i] = static_cast<int16_t>(value / quant[i]);
                }
            }
            uint8_t expected[4 * 6];
            uint8_t actual[4 * 6];
            JpegIdctReduced(coefficients, quant, expected, 6, size, 8);
            // The result must be true before the samples are compared, since a refused block
            // leaves the output unwritten.
            ASSERT_TRUE(tested.idctReduced(coefficients, quant, actual, 6, size)) << "round " << round;
            for (int r = 0; r < size; ++r) {
                for (int c = 0; c < size; ++c) {
                    ASSERT_EQ(actual[r * 6 + c], expected[r * 6 + c]) << "size " << size << " round " << round;
                }
            }
        }
    }
    struct Outside {
        const char* name;
        int16_t coefficient;
        uint16_t quant;
    };
    // Each row defeats a different shortcut in a range check. 4097 and -4098 are just past the
    // limit; 300 * 300 = 90000 wraps to 24464 in 16 bits; 40000 reads as negative when taken as
    // signed, and is refused even though its product is 0; -32768 has no positive counterpart in
    // 16 bits.
    const Outside outsides[] = {
        {"product above the range", 4097, 1},
        {"product below the range", -2049, 2},
        {"product beyond 16 bits", 300, 300},
        {"quantiser of 16 bits", 0, 40000},
        {"most negative coefficient", -32768, 1},
    };
    for (const Outside& outside : outsides) {
        // The offending value is tried at the first and last coefficient and at two between, so a
        // check that skips part of the block is noticed.
        for (int position : {0, 9, 36, 63}) {
            int16_t coefficients[64] = {};
            uint16_t quant[64];
            std::fill(quant, quant + 64, uint16_t{1});
            coefficients[position] = outside.coefficient;
            quant[position] = outside.quant;
            uint8_t untouched[4 * 6];
            std::fill(untouched, untouched + sizeof untouched, uint8_t{77});
            EXPECT_FALSE(tested.idctReduced(coefficients, quant, untouched, 6, 4)) << outside.name << " " << position;
            EXPECT_EQ(std::count(untouched, untouched + sizeof untouched, 77), static_cast<long>(sizeof untouched));
        }
    }
}

TEST_P(JpegKernelsLevels, RowKernelsMatchThePortableForm)
{
    const JpegKernels& portable = JpegKernelsFor(JpegKernelLevel::Portable);
    const JpegKernels& tested = JpegKernelsFor(GetParam());
    // The widths include rows shorter than a 16-byte vector, exactly one, and one sample more than
    // two, so leftover samples are covered as well as full vectors.
    for (int width : {1, 2, 3, 7, 16, 33, 100}) {
        std::vector<uint8_t> a(width), b(width), c(width);
        for (int i = 0; i < width; ++i) {
            a[i] = static_cast<uint8_t>(NextRandom());
            b[i] = static_cast<uint8_t>(NextRandom());
            c[i] = static_cast<uint8_t>(NextRandom());
        }
        // Sized for three bytes a pixel. Shorter outputs leave a tail that is compared too, so a
        // kernel that writes past its row shows up. Since the vectors are reused, one mismatch can
        // also fail the later checks for the same width.
        std::vector<uint8_t> expected(3 * width), actual(3 * width);
        // Rows of one or two samples are not put to this kernel.
        if (width > 2) {
            portable.upsampleH2V1(a.data(), width, expected.data());
            tested.upsampleH2V1(a.data(), width, actual.data());
            EXPECT_EQ(actual, expected) << "h2v1 " << width;
        }
        portable.upsampleH2V2(a.data(), b.data(), width, expected.data());
        tested.upsampleH2V2(a.data(), b.data(), width, actual.data());
        EXPECT_EQ(actual, expected) << "h2v2 " << width;
        for (bool upper : {true, false}) {
            portable.upsampleH1V2(a.data(), b.data(), width, upper, expected.data());
            tested.upsampleH1V2(a.data(), b.data(), width, upper, actual.data());
            EXPECT_EQ(actual, expected) << "h1v2 " << width;
        }
        for (bool bgr : {false, true}) {
            portable.yccToRgb(a.data(), b.data(), c.data(), expected.data(), width, bgr);
            tested.yccToRgb(a.data(), b.data(), c.data(), actual.data(), width, bgr);
            EXPECT_EQ(actual, expected) << "ycc " << width;
        }
    }
}

// The portable form is the reference, so it is not listed; the test below checks it against worked
// values.
INSTANTIATE_TEST_SUITE_P(Levels, JpegKernelsLevels, ::testing::Values(JpegKernelLevel::Sse2, JpegKernelLevel::Avx2));

TEST(JpegKernels, PortableFormFollowsTheTriangleFilterAndJfifFormulas)
{
    const JpegKernels& portable = JpegKernelsFor(JpegKernelLevel::Portable);
    const uint8_t in[4] = {0, 100, 200, 40};
    uint8_t out[8];
    portable.upsampleH2V1(in, 4, out);
    // Each output is three parts the nearer sample and one part the other neighbour, with the ends
    // copied: (3 * 100 + 0) / 4 = 75 and (3 * 200 + 40) / 4 = 160. All of them divide evenly, so
    // rounding plays no part.
    const uint8_t expected[8] = {0, 25, 75, 125, 175, 160, 80, 40};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(out[i], expected[i]) << i;
    }
    // A cb of 128 is neutral and leaves blue equal to y, while a cr of 228 is 100 above neutral.
    const uint8_t y[1] = {100}, cb[1] = {128}, cr[1] = {228};
    uint8_t rgb[3];
    portable.yccToRgb(y, cb, cr, rgb, 1, false);
    EXPECT_EQ(rgb[0], 240); // 100 + 1.402 * 100
    EXPECT_EQ(rgb[1], 29); // 100 - 0.71414 * 100
    EXPECT_EQ(rgb[2], 100);
}

} // namespace
