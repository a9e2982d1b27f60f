#include "GaborJets.h"
#include "FaceGraphModel.h"
#include "TestFaceModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace faces_test;

namespace {

constexpr double kPi = 3.141592654;

DoubleMatrix NoiseImage(int cols, int rows, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-2, 2);
    DoubleMatrix image(cols, rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x)
            image(x, y) = value(random);
    }
    return image;
}

// The image at any position, bilinear between pixels and repeating the edge outside.
double Sample(const DoubleMatrix& image, double x, double y)
{
    const auto at = [&](int px, int py) {
        return image(std::clamp(px, 0, image.Cols() - 1), std::clamp(py, 0, image.Rows() - 1));
    };
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double a = x - x0;
    const double b = y - y0;
    return (1 - b) * ((1 - a) * at(x0, y0) + a * at(x0 + 1, y0))
        + b * ((1 - a) * at(x0, y0 + 1) + a * at(x0 + 1, y0 + 1));
}

// The correlation written out directly: the mask centred on (x, y), every element times the image under it.
double DirectCorrelation(double x, double y, const DoubleMatrix& image, const DoubleMatrix& mask)
{
    const double left = x - (mask.Cols() - 1) / 2.0;
    const double top = y - (mask.Rows() - 1) / 2.0;
    double total = 0;
    for (int r = 0; r < mask.Rows(); ++r) {
        for (int s = 0; s < mask.Cols(); ++s)
            total += mask(s, r) * Sample(image, left + s, top + r);
    }
    return total;
}

// The correlation on the pixel grid in the exact order of additions the jets were recorded with: each row on
// its own, its products in four running sums by column modulo four, the columns beyond the image's edges
// first summed as weights and then multiplied by the edge pixel.
double RowByRowCorrelation(int x, int y, const DoubleMatrix& image, const DoubleMatrix& mask)
{
    const int size = mask.Cols();
    const int x0 = x - (size - 1) / 2;
    const int y0 = y - (mask.Rows() - 1) / 2;
    const int inFrom = std::clamp(-x0, 0, size);
    const int inTo = std::clamp(image.Cols() - x0, inFrom, size);
    double total = 0;
    for (int r = 0; r < mask.Rows(); ++r) {
        const int row = std::clamp(y0 + r, 0, image.Rows() - 1);
        double left = 0;
        for (int s = 0; s < inFrom; ++s)
            left += mask(s, r);
        double lanes[4] = {0, 0, 0, 0};
        const int count = inTo - inFrom;
        for (int i = 0; i < count; ++i)
            lanes[i < count / 4 * 4 ? i % 4 : 0] += mask(inFrom + i, r) * image(x0 + inFrom + i, row);
        double right = 0;
        for (int s = inTo; s < size; ++s)
            right += mask(s, r);
        total += left * image(0, row);
        total += (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        total += right * image(image.Cols() - 1, row);
    }
    return total;
}

// A jet whose phases are the model's moved by d, as the jet of the same pattern shifted by d would have them.
GaborJet Shifted(const GaborJet& model, double dx, double dy)
{
    GaborJet shifted = model;
    for (int i = 0; i < model.Length(); ++i) {
        const GaborFilter& filter = model.bank->filters[2 * i];
        double phase = model.phase[i] - (filter.kx * dx + filter.ky * dy);
        phase = std::remainder(phase, 2 * kPi);
        shifted.phase[i] = phase;
    }
    return shifted;
}

class GaborJets : public testing::Test {
protected:
    void SetUp() override { LoadFaceModel(); }
    const GaborFilterBank& Bank() const { return *g_gaborFilterBank; }
};

TEST_F(GaborJets, CorrelationMatchesTheDirectSumOnAndOffThePixelGridAndAtTheBorder)
{
    const DoubleMatrix image = NoiseImage(128, 128, 7);
    struct Case {
        double x, y;
    };
    // Inside, half a mask from the border, in a corner, and between pixels (the bilinear path).
    const Case points[] = {{64, 64}, {3, 70}, {126, 2}, {0, 127}, {40.25, 77.5}, {2.6, 125.3}};
    for (const Case& p : points) {
        for (int f : {0, 1, 37, 78, 79}) {
            const DoubleMatrix& mask = Bank().filters[f].mask;
            EXPECT_NEAR(CorrelateMaskAt(p.x, p.y, image, mask), DirectCorrelation(p.x, p.y, image, mask), 1e-9)
                << "filter " << f << " at " << p.x << "," << p.y;
        }
    }
    // An even mask size puts every position between pixels.
    const DoubleMatrix even = MakeGaborMask(8, 0.5, 0, 1, 8, 24);
    EXPECT_NEAR(CorrelateMaskAt(60, 61, image, even), DirectCorrelation(60, 61, image, even), 1e-9);
}

TEST_F(GaborJets, JetIsTakenAtTheNearestPixelAndItsPhasesShiftedToThePosition)
{
    const DoubleMatrix image = NoiseImage(128, 128, 11);
    const GaborJet atPixel = ExtractGaborJet(10, 21, image, Bank());
    const GaborJet jet = ExtractGaborJet(10.4, 20.6, image, Bank());
    EXPECT_EQ(jet.Length(), 40);
    // The even and odd filters, correlated together, give to the last bit what each gives on its own.
    GaborJet alone = atPixel;
    for (int i = 0; i < alone.Length(); ++i) {
        alone.real[i] = CorrelateMaskAt(10, 21, image, Bank().filters[2 * i].mask);
        alone.imag[i] = CorrelateMaskAt(10, 21, image, Bank().filters[2 * i + 1].mask);
    }
    ComputeJetMagnitudePhase(alone);
    EXPECT_DOUBLE_EQ(jet.x, 10.4);
    EXPECT_DOUBLE_EQ(jet.y, 20.6);
    for (int i = 0; i < jet.Length(); ++i) {
        const GaborFilter& filter = Bank().filters[2 * i];
        EXPECT_NEAR(atPixel.real[i], DirectCorrelation(10, 21, image, filter.mask), 1e-9);
        EXPECT_NEAR(atPixel.imag[i], DirectCorrelation(10, 21, image, Bank().filters[2 * i + 1].mask), 1e-9);
        EXPECT_EQ(atPixel.magnitude[i], alone.magnitude[i]);
        EXPECT_EQ(atPixel.phase[i], alone.phase[i] > kPi ? alone.phase[i] - 2 * kPi : alone.phase[i]);
        EXPECT_DOUBLE_EQ(jet.magnitude[i], atPixel.magnitude[i]);
        const double expected
            = std::remainder(atPixel.phase[i] + (20.6 - 21) * filter.ky + (10.4 - 10) * filter.kx, 2 * kPi);
        EXPECT_NEAR(jet.phase[i], expected, 1e-9);
        EXPECT_LE(std::fabs(jet.phase[i]), kPi);
        EXPECT_NEAR(jet.real[i], jet.magnitude[i] * std::cos(jet.phase[i]), 1e-12);
    }
}

TEST_F(GaborJets, JetsTakenTogetherAreThoseTakenOneByOne)
{
    const DoubleMatrix image = NoiseImage(128, 128, 5);
    const std::vector<FacePoint> points{{64, 64}, {3.4, 120.6}, {127, 0}, {64, 64}};
    const std::vector<GaborJet> jets = ExtractGaborJets(points, image, Bank());
    ASSERT_EQ(jets.size(), points.size());
    for (std::size_t p = 0; p < points.size(); ++p) {
        const GaborJet alone = ExtractGaborJet(points[p].x, points[p].y, image, Bank());
        EXPECT_EQ(jets[p].x, alone.x);
        EXPECT_EQ(jets[p].y, alone.y);
        EXPECT_EQ(jets[p].real, alone.real) << "point " << p;
        EXPECT_EQ(jets[p].imag, alone.imag) << "point " << p;
        EXPECT_EQ(jets[p].magnitude, alone.magnitude) << "point " << p;
        EXPECT_EQ(jets[p].phase, alone.phase) << "point " << p;
    }
}

TEST_F(GaborJets, JetsKeepTheRecordedOrderOfAdditionsToTheLastBit)
{
    const DoubleMatrix image = NoiseImage(128, 128, 13);
    // Inside and across each edge, where the rows repeat the edge pixel; enough points within the columns that
    // they are taken several at a time, and one left over.
    const std::vector<FacePoint> points{
        {64, 64}, {1, 70}, {126, 3}, {60, 0}, {127, 127}, {50, 40}, {70, 120}, {66, 62}};
    const std::vector<GaborJet> jets = ExtractGaborJets(points, image, Bank());
    for (std::size_t p = 0; p < points.size(); ++p) {
        GaborJet expected = jets[p];
        for (int i = 0; i < expected.Length(); ++i) {
            const auto x = static_cast<int>(points[p].x);
            const auto y = static_cast<int>(points[p].y);
            expected.real[i] = RowByRowCorrelation(x, y, image, Bank().filters[2 * i].mask);
            expected.imag[i] = RowByRowCorrelation(x, y, image, Bank().filters[2 * i + 1].mask);
        }
        ComputeJetMagnitudePhase(expected);
        for (int i = 0; i < expected.Length(); ++i) {
            EXPECT_EQ(jets[p].magnitude[i], expected.magnitude[i]) << "point " << p << " coefficient " << i;
            EXPECT_EQ(jets[p].phase[i], expected.phase[i] > kPi ? expected.phase[i] - 2 * kPi : expected.phase[i])
                << "point " << p << " coefficient " << i;
        }
    }
}

TEST_F(GaborJets, MagnitudeAndPhaseInEveryQuadrantAndOnTheAxes)
{
    GaborJet jet;
    jet.real = {1, -1, -1, 0, 0, 2};
    jet.imag = {1, 1, -1, 3, -3, 0};
    jet.magnitude.resize(6);
    jet.phase.resize(6);
    ComputeJetMagnitudePhase(jet);
    const double expected[] = {kPi / 4, 3 * kPi / 4, 5 * kPi / 4, 1.570796327, -1.570796327, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(jet.phase[i], expected[i], 1e-9) << i;
    EXPECT_DOUBLE_EQ(jet.magnitude[1], std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(jet.magnitude[3], 3);
}

TEST_F(GaborJets, SimilarityFindsTheDisplacementWithinTheCaptureRange)
{
    const DoubleMatrix image = NoiseImage(128, 128, 3);
    const GaborJet model = ExtractGaborJet(64, 64, image, Bank());

    const JetMatch same = JetSimilarityWithDisplacement(model, model);
    EXPECT_NEAR(same.similarity, 1, 1e-12);
    EXPECT_NEAR(same.dx, 0, 1e-12);
    EXPECT_NEAR(same.dy, 0, 1e-12);

    const JetMatch moved = JetSimilarityWithDisplacement(model, Shifted(model, 1.5, -2));
    EXPECT_NEAR(moved.dx, 1.5, 1e-6);
    EXPECT_NEAR(moved.dy, -2, 1e-6);
    EXPECT_GT(moved.similarity, 0.99);
}

TEST(JetSimilarity, TheLastFiltersWavelengthLimitsTheDisplacement)
{
    // Eight pairs of long waves, whose phases do not wrap over these shifts; the very last filter, the odd
    // partner of the last pair, sets the limit at half its 10-pixel wavelength.
    GaborFilterBank bank;
    for (int o = 0; o < 8; ++o) {
        bank.filters.push_back(MakeGaborFilter(40, kPi * o / 8, 0, 1, 4, 3));
        bank.filters.push_back(MakeGaborFilter(o == 7 ? 10 : 40, kPi * o / 8, -kPi / 2, 1, 4, 3));
    }
    GaborJet model;
    model.bank = &bank;
    model.real = model.imag = model.phase = std::vector<double>(8, 0.0);
    model.magnitude = std::vector<double>(8, 1.0);
    const JetMatch within = JetSimilarityWithDisplacement(model, Shifted(model, 4, -2));
    EXPECT_NEAR(within.dx, 4, 1e-9);
    EXPECT_NEAR(within.dy, -2, 1e-9);
    EXPECT_NEAR(within.similarity, 1, 1e-9);
    const JetMatch beyond = JetSimilarityWithDisplacement(model, Shifted(model, 4, -3.5));
    EXPECT_EQ(beyond.dx, 0);
    EXPECT_EQ(beyond.dy, 0);
    EXPECT_EQ(beyond.similarity, 0);
}

TEST(GaborMask, EvenMaskIsLoweredByTheFlatResponseAndTheOddOneIsNot)
{
    const double radius = 5;
    const DoubleMatrix even = MakeGaborMask(10, 0.7, 0, 1, radius, 15);
    const DoubleMatrix nearlyEven = MakeGaborMask(10, 0.7, 0.0001, 1, radius, 15);
    const double offset = std::exp(-19.73920880733353);
    for (int r : {0, 7, 14}) {
        for (int s : {0, 3, 7}) {
            const double x = s - 7.0;
            const double y = r - 7.0;
            const double xr = x * std::cos(0.7) + y * std::sin(0.7);
            const double yr = y * std::cos(0.7) - x * std::sin(0.7);
            const double envelope = std::exp(-(xr * xr + yr * yr) / (2 * radius * radius));
            const double plain = envelope * std::cos(6.283185308 * xr / 10) / (radius * radius);
            EXPECT_NEAR(even(s, r), plain - offset * envelope / (radius * radius), 1e-15);
            EXPECT_NEAR(
                nearlyEven(s, r), envelope * std::cos(6.283185308 * xr / 10 + 0.0001) / (radius * radius), 1e-15);
        }
    }
    // The centre element: envelope 1, carrier 1.
    EXPECT_NEAR(even(7, 7), (1 - offset) / 25, 1e-15);
}

} // namespace
