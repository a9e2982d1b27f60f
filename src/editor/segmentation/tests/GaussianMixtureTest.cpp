/*
 * Checks the colour model of the segmentation from the bottom up: fitting one Gaussian to samples,
 * evaluating a weighted mixture of them, and dividing pixels among the components of two mixtures.
 * Pixels travel in parallel grids that hold colour, side and component index. BuildMixtures fills
 * the indices by repeated splitting, and LearnMixtures then reassigns the pixels by likelihood and
 * fits again, so it needs mixtures that were built before. Expected values come from a separate
 * calculation in double or from samples simple enough to work out by hand. Bitwise comparisons are
 * used where two ways of computing must agree exactly.
 */
#include "GaussianMixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A one-row picture of the colours, all on one side of the segmentation.
struct Samples {
    explicit Samples(const std::vector<FloatColor>& colors, std::int32_t side = SegmentationForeground)
        : image(static_cast<int>(colors.size()), 1),
          hardSegmentation(static_cast<int>(colors.size()), 1, side),
          components(static_cast<int>(colors.size()), 1, 99u)
    {
        for (size_t i = 0; i < colors.size(); ++i)
            image[i] = colors[i];
    }

    PixelGrid<FloatColor> image;
    PixelGrid<std::int32_t> hardSegmentation;
    PixelGrid<unsigned> components;
};

void ExpectColorNear(const FloatColor& expected, const FloatColor& actual, float tolerance)
{
    EXPECT_NEAR(expected.red, actual.red, tolerance);
    EXPECT_NEAR(expected.green, actual.green, tolerance);
    EXPECT_NEAR(expected.blue, actual.blue, tolerance);
}

TEST(GaussianFitter, FitsMeanCovarianceInverseAndWeight)
{
    const std::vector<FloatColor> samples
        = {{0.1f, 0.2f, 0.3f}, {0.3f, 0.2f, 0.1f}, {0.2f, 0.4f, 0.2f}, {0.2f, 0.0f, 0.4f}};
    GaussianFitter fitter;
    for (const FloatColor& c : samples)
        fitter.Add(c);
    Gaussian g{};
    // The second argument is the total number of pixels that weights are measured against: 4
    // samples of 10 give 0.4.
    fitter.Finalize(g, 10, false);

    ExpectColorNear({0.2f, 0.2f, 0.25f}, g.mean, 1e-6f);
    EXPECT_FLOAT_EQ(0.4f, g.weight);

    // The population covariance, computed in double, plus the ridge on the diagonal.
    double expected[3][3] = {};
    for (const FloatColor& c : samples) {
        const double d[3] = {c.red - 0.2, c.green - 0.2, c.blue - 0.25};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                expected[i][j] += d[i] * d[j] / samples.size();
    }
    for (int i = 0; i < 3; ++i) {
        expected[i][i] += 0.0001;
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(expected[i][j], g.covariance[i][j], 1e-6) << i << "," << j;
    }

    // Expanded along the first row. The result is only about 2.8e-7, so the tolerance below is
    // relative; an absolute one of 1e-6 would accept zero.
    const double determinant = expected[0][0] * (expected[1][1] * expected[2][2] - expected[1][2] * expected[2][1])
        - expected[0][1] * (expected[1][0] * expected[2][2] - expected[1][2] * expected[2][0])
        + expected[0][2] * (expected[1][0] * expected[2][1] - expected[1][1] * expected[2][0]);
    EXPECT_NEAR(determinant, g.determinant, std::abs(determinant) * 1e-3);
    // The inverse is checked by what it must do: covariance times inverse gives the identity. This
    // avoids a second inversion in the test and also catches swapped rows or columns.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double product = 0.0;
            for (int k = 0; k < 3; ++k)
                product += g.covariance[i][k] * g.inverse[k][j];
            EXPECT_NEAR(i == j ? 1.0 : 0.0, product, 1e-3) << i << "," << j;
        }
}

TEST(GaussianFitter, EigenDecompositionOnlyWhenAsked)
{
    GaussianFitter fitter;
    for (const FloatColor& c : {FloatColor{0.1f, 0.1f, 0.5f}, FloatColor{0.9f, 0.8f, 0.5f},
             FloatColor{0.5f, 0.5f, 0.6f}, FloatColor{0.4f, 0.6f, 0.4f}})
        fitter.Add(c);

    Gaussian without{};
    // A marker value. Finalize must leave it alone when the decomposition is not asked for, so
    // callers cannot expect current eigenvalues after such a call.
    without.eigenvalues[0] = 7.0f;
    fitter.Finalize(without, 4, false);
    EXPECT_EQ(7.0f, without.eigenvalues[0]);

    Gaussian g{};
    // The same fitter is finalized a second time, which requires the first call to leave its
    // collected sums intact.
    fitter.Finalize(g, 4, true);
    // The order matters to users of the decomposition: the largest eigenvalue comes first, and its
    // eigenvector gives the principal axis.
    EXPECT_GE(g.eigenvalues[0], g.eigenvalues[1]);
    EXPECT_GE(g.eigenvalues[1], g.eigenvalues[2]);
    for (int k = 0; k < 3; ++k) {
        // Eigenvectors are stored as columns, so the component index comes first and k second.
        // Each must have length 1 and satisfy covariance * v = eigenvalue * v.
        const float v[3] = {g.eigenvectors[0][k], g.eigenvectors[1][k], g.eigenvectors[2][k]};
        EXPECT_NEAR(1.0f, v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1e-5f);
        for (int i = 0; i < 3; ++i) {
            const float covarianceTimesV
                = g.covariance[i][0] * v[0] + g.covariance[i][1] * v[1] + g.covariance[i][2] * v[2];
            EXPECT_NEAR(g.eigenvalues[k] * v[i], covarianceTimesV, 1e-5f) << "eigenvector " << k;
        }
    }
    // The samples spread mostly along red = green.
    const FloatColor axis = g.PrincipalAxis();
    // An eigenvector's sign is arbitrary, so only magnitudes are compared.
    EXPECT_NEAR(std::abs(axis.red), std::abs(axis.green), 0.1f);
    EXPECT_LT(std::abs(axis.blue), 0.2f);
}

// A component that loses its pixels keeps its old shape and is switched off by its weight alone.
// The total is 0 here too, so the weight must become 0 and not the NaN of 0 / 0. The fields hold
// distinct values, so that an overwritten one shows in the bytewise comparison.
TEST(GaussianFitter, WithoutSamplesOnlyTheWeightBecomesZero)
{
    Gaussian g{};
    g.mean = {0.5f, 0.25f, 0.125f};
    g.covariance[1][2] = 3.0f;
    g.determinant = 2.0f;
    g.inverse[0][0] = 4.0f;
    g.eigenvalues[0] = 5.0f;
    g.eigenvectors[2][2] = 6.0f;
    g.weight = 0.75f;
    Gaussian expected = g;
    expected.weight = 0.0f;

    GaussianFitter().Finalize(g, 0, true);
    EXPECT_EQ(0, std::memcmp(&expected, &g, sizeof g));
}

TEST(GaussianMixture, DensityFollowsTheComponentsAndIgnoresEmptyOnes)
{
    GaussianMixture mixture(3);
    GaussianFitter fitter;
    for (const FloatColor& c :
        {FloatColor{0.2f, 0.3f, 0.4f}, FloatColor{0.3f, 0.3f, 0.4f}, FloatColor{0.2f, 0.4f, 0.5f}})
        fitter.Add(c);
    // Three samples of a total of 4 give this component the weight 0.75, and the single sample
    // below gives the other 0.25. These are the factors in the expected mixture density.
    fitter.Finalize(mixture.Component(0), 4, false);
    GaussianFitter single;
    single.Add({0.8f, 0.8f, 0.8f});
    single.Finalize(mixture.Component(1), 4, false);
    // Component 2 stays empty (weight 0); a degenerate covariance contributes nothing either.

    const FloatColor at = {0.25f, 0.33f, 0.45f};
    const Gaussian& g = mixture.Component(0);
    const double d[3] = {at.red - g.mean.red, at.green - g.mean.green, at.blue - g.mean.blue};
    double quadraticForm = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            quadraticForm += d[i] * g.inverse[i][j] * d[j];
    // The density leaves out the constant factor (2 * pi)^(-3/2) of a normal distribution. It is
    // the same for all components, so comparisons between them do not need it, but the values are
    // not true probabilities per volume.
    const double expected = std::exp(-0.5 * quadraticForm) / std::sqrt(g.determinant);
    EXPECT_NEAR(expected, mixture.ComponentDensity(0, at), expected * 1e-4);
    EXPECT_EQ(0.0f, mixture.ComponentDensity(2, at));
    EXPECT_NEAR(0.75 * expected + 0.25 * mixture.ComponentDensity(1, at), mixture.Density(at), expected * 1e-4);

    // A negative determinant has no real square root. The component must give 0 here, as a NaN
    // would spread through the sum of the whole mixture. The next check then rests on component 1,
    // whose mean lies at a squared distance of about 1.3.
    mixture.Component(0).determinant = -1.0f;
    EXPECT_EQ(0.0f, mixture.ComponentDensity(0, at));

    // Far from every mean the density underflows to 0.
    EXPECT_EQ(0.0f, mixture.Density({0.0f, 0.99f, 0.0f}));
    // A mixture without components is allowed and evaluates to 0.
    EXPECT_EQ(0.0f, GaussianMixture(0).Density(at));
}

// Many colours at once give, bit for bit, what each colour gives alone: near and far from the means (densities
// that underflow), with an empty and a degenerate component among the others, over several blocks of colours.
TEST(GaussianMixture, ManyColoursAtOnceEvaluateAsEachAlone)
{
    // The fixed seed keeps the colours the same from run to run, so a failing index can be found
    // again.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> channel(0.0f, 1.0f);
    std::vector<FloatColor> colors(1000);
    for (FloatColor& c : colors)
        c = {channel(random), channel(random), channel(random)};
    PixelGrid<FloatColor> image(static_cast<int>(colors.size()), 1);
    for (size_t i = 0; i < colors.size(); ++i)
        image[i] = colors[i];
    PixelGrid<std::int32_t> segmentation(image.Width(), 1, SegmentationForeground);
    PixelGrid<unsigned> components(image.Width(), 1);
    GaussianMixture background(1);
    GaussianMixture mixture(6);
    BuildMixtures(background, mixture, components, image, segmentation);
    // Changed only after the build, so the two components keep plausible means and inverses.
    // Evaluation has to skip them because of weight and determinant and not because their other
    // fields are zero.
    mixture.Component(1).weight = 0.0f;
    mixture.Component(4).determinant = -1.0f;

    std::vector<MixtureDensity> densities(colors.size());
    mixture.Evaluate(colors, densities);
    for (size_t i = 0; i < colors.size(); ++i) {
        const MixtureDensity alone = mixture.Evaluate(colors[i]);
        // The bytes are compared, not the values, so even a last-bit rounding difference or a zero
        // of the other sign fails.
        ASSERT_EQ(0, std::memcmp(&alone.density, &densities[i].density, sizeof(float))) << i;
        ASSERT_EQ(alone.mostLikely, densities[i].mostLikely) << i;
    }
}

// Pixels of one colour share its number; the colours come without repeats, in the order of their first pixels.
TEST(DistinctColors, NumbersThePixelsByColour)
{
    const FloatColor red = {0.8f, 0.1f, 0.1f};
    const FloatColor blue = {0.1f, 0.1f, 0.8f};
    // The next float above 0.8, one step away. It must get a number of its own, which rules out
    // any tolerance or rounding when colours are matched.
    const FloatColor nearlyBlue = {0.1f, 0.1f, std::nextafter(0.8f, 1.0f)};
    PixelGrid<FloatColor> picture(3, 2);
    const FloatColor pixels[] = {blue, red, blue, nearlyBlue, red, blue};
    for (size_t p = 0; p < picture.Size(); ++p)
        picture[p] = pixels[p];
    const DistinctColors distinct(picture);
    ASSERT_EQ(3u, distinct.Colors().size());
    // Blue comes first and gets 0, red gets 1 and the nearly blue pixel 2; repeats take the number
    // given earlier.
    const std::uint32_t expected[] = {0, 1, 0, 2, 1, 0};
    for (size_t p = 0; p < picture.Size(); ++p) {
        EXPECT_EQ(expected[p], distinct.NumberOf(p)) << p;
        EXPECT_EQ(0, std::memcmp(&pixels[p], &distinct.Colors()[distinct.NumberOf(p)], sizeof(FloatColor))) << p;
    }
}

// Three clusters of known means and covariances: the clustering finds them, and re-estimation keeps them.
TEST(MixtureFitting, RecoversKnownMeansAndCovariances)
{
    struct Cluster {
        FloatColor mean;
        float sigma[3];
    };
    const Cluster clusters[] = {
        {{0.2f, 0.2f, 0.2f}, {0.02f, 0.03f, 0.01f}},
        {{0.7f, 0.3f, 0.5f}, {0.03f, 0.02f, 0.02f}},
        {{0.4f, 0.8f, 0.3f}, {0.01f, 0.02f, 0.03f}},
    };
    std::mt19937 random(7);
    std::vector<FloatColor> colors;
    for (const Cluster& cluster : clusters)
        for (int i = 0; i < 4000; ++i) {
            std::normal_distribution<float> red(cluster.mean.red, cluster.sigma[0]);
            std::normal_distribution<float> green(cluster.mean.green, cluster.sigma[1]);
            std::normal_distribution<float> blue(cluster.mean.blue, cluster.sigma[2]);
            colors.push_back({red(random), green(random), blue(random)});
        }
    Samples samples(colors);
    GaussianMixture background(1);
    GaussianMixture foreground(3);

    // Reads the foreground mixture as it is at the time of the call, so the same checks serve
    // after building and after learning.
    auto expectClusters = [&] {
        for (const Cluster& cluster : clusters) {
            // Which component ends up with which cluster is not fixed, so each cluster is compared
            // with the component whose mean is nearest.
            unsigned nearest = 0;
            for (unsigned k = 1; k < 3; ++k)
                if (FloatColor::Distance2(foreground.Component(k).mean, cluster.mean)
                    < FloatColor::Distance2(foreground.Component(nearest).mean, cluster.mean))
                    nearest = k;
            const Gaussian& g = foreground.Component(nearest);
            ExpectColorNear(cluster.mean, g.mean, 0.003f);
            EXPECT_NEAR(1.0f / 3, g.weight, 0.01f);
            // The fitted variance includes the ridge: a sigma of 0.03 gives 0.0009 + 0.0001 =
            // 0.001.
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(cluster.sigma[i] * cluster.sigma[i] + 0.0001f, g.covariance[i][i], 8e-5f);
            EXPECT_NEAR(0.0f, g.covariance[0][1], 5e-5f);
        }
    };

    BuildMixtures(background, foreground, samples.components, samples.image, samples.hardSegmentation);
    expectClusters();
    // No sample is on the background side, so its only component has to come out empty.
    EXPECT_EQ(0.0f, background.Component(0).weight);

    // The clusters are well separated, so reassigning by likelihood should hardly move a pixel;
    // repeating it would reveal a drift away from the known values.
    for (int round = 0; round < 3; ++round)
        LearnMixtures(background, foreground, samples.components, samples.image, samples.hardSegmentation);
    expectClusters();
    for (size_t p = 0; p < samples.components.Size(); ++p)
        EXPECT_LT(samples.components[p], 3u);
}

TEST(MixtureFitting, EmptyForegroundGivesZeroDensity)
{
    Samples samples({{0.1f, 0.2f, 0.3f}, {0.5f, 0.5f, 0.5f}, {0.9f, 0.1f, 0.4f}}, SegmentationBackground);
    GaussianMixture background(2);
    GaussianMixture foreground(6);
    BuildMixtures(background, foreground, samples.components, samples.image, samples.hardSegmentation);
    for (unsigned k = 0; k < 6; ++k)
        EXPECT_EQ(0.0f, foreground.Component(k).weight);
    // With all weights 0 the density must be exactly 0 and not NaN, so that a picture without
    // foreground can still be evaluated.
    EXPECT_EQ(0.0f, foreground.Density({0.5f, 0.5f, 0.5f}));
    EXPECT_GT(background.Density({0.5f, 0.5f, 0.5f}), 0.0f);
}

// With the engine's counts the last splitting round splits only the foreground: the background keeps five
// fitted components.
TEST(MixtureFitting, EngineCountsFitFiveAndSixComponents)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> channel(0.0f, 0.99f);
    PixelGrid<FloatColor> image(40, 30);
    PixelGrid<std::int32_t> hardSegmentation(40, 30, SegmentationBackground);
    PixelGrid<unsigned> components(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            image(x, y) = {channel(random), channel(random), channel(random)};
            // The foreground is a block of 20 x 20 = 400 pixels, which leaves 800 for the
            // background.
            if (x >= 10 && x < 30 && y >= 5 && y < 25)
                hardSegmentation(x, y) = SegmentationForeground;
        }
    GaussianMixture background(5);
    GaussianMixture foreground(6);
    BuildMixtures(background, foreground, components, image, hardSegmentation);

    for (const GaussianMixture* mixture : {&background, &foreground}) {
        float weights = 0.0f;
        for (unsigned k = 0; k < mixture->ComponentCount(); ++k) {
            EXPECT_GT(mixture->Component(k).weight, 0.0f);
            weights += mixture->Component(k).weight;
        }
        // Weights are shares of the mixture's own pixels, not of the picture. Each mixture
        // therefore sums to 1, although the foreground has only a third of the pixels.
        EXPECT_NEAR(1.0f, weights, 1e-5f);
    }
    for (size_t p = 0; p < components.Size(); ++p)
        EXPECT_LT(components[p], hardSegmentation[p] == SegmentationForeground ? 6u : 5u);
}

// The split runs along red through the mean (0.5, 0.5, 0.5); the sample at the mean stays in component 0.
TEST(MixtureFitting, ColourOnTheSplittingPlaneStaysInTheSplitComponent)
{
    // Quarters and halves are exact in floating point, so the mean is exactly 0.5 and the middle
    // sample lies exactly on the plane. Only a strict comparison keeps it in component 0.
    Samples samples({{0.25f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.5f}});
    GaussianMixture background(1);
    GaussianMixture foreground(2);
    BuildMixtures(background, foreground, samples.components, samples.image, samples.hardSegmentation);
    EXPECT_EQ(0u, samples.components[1]);
    // The two ends must be separated, but which of them moves to component 1 depends on the
    // eigenvector's sign, so only the sum is fixed.
    EXPECT_EQ(1u, samples.components[0] + samples.components[2]);
}

// Two clusters of exactly equal spread after the first split: the lower index is split next.
TEST(MixtureFitting, EqualLargestEigenvaluesSplitTheLowerIndex)
{
    // Red deviates by 0.25 from the mean and green by 0.125, so the first split separates the
    // pairs by red. Each pair then has the same green variance, 0.125 * 0.125 = 0.015625, which
    // makes the tie.
    Samples samples({{0.25f, 0.375f, 0.5f}, {0.25f, 0.625f, 0.5f}, {0.75f, 0.375f, 0.5f}, {0.75f, 0.625f, 0.5f}});
    GaussianMixture background(1);
    GaussianMixture foreground(3);
    BuildMixtures(background, foreground, samples.components, samples.image, samples.hardSegmentation);
    const unsigned* c = &samples.components[0];
    // The pair that became component 1 must stay whole. The pair in component 0 is split into 0
    // and 2, which is why its indices differ and add up to 2. Which pair that is depends again on
    // the sign of the axis.
    const bool firstClusterKept = c[0] == 1 && c[1] == 1;
    const bool secondClusterKept = c[2] == 1 && c[3] == 1;
    ASSERT_NE(firstClusterKept, secondClusterKept);
    const unsigned* split = firstClusterKept ? c + 2 : c;
    EXPECT_EQ(2u, split[0] + split[1]);
    EXPECT_NE(split[0], split[1]);
}

TEST(MixtureFitting, LearningPicksTheMostLikelyComponentAndEmptiesUnusedOnes)
{
    GaussianMixture background(1);
    GaussianMixture foreground(3);
    Samples clusters({{0.1f, 0.1f, 0.1f}, {0.12f, 0.1f, 0.1f}, {0.1f, 0.12f, 0.1f}, {0.8f, 0.8f, 0.8f},
        {0.82f, 0.8f, 0.8f}, {0.8f, 0.82f, 0.8f}});
    BuildMixtures(background, foreground, clusters.components, clusters.image, clusters.hardSegmentation);
    ASSERT_GT(foreground.Component(2).weight, 0.0f);

    // Only colours of the dark cluster and one far from everything (densities all 0: component 0).
    const GaussianMixture before = foreground;
    Samples dark({{0.1f, 0.1f, 0.1f}, {0.11f, 0.11f, 0.1f}, {0.0f, 0.99f, 0.0f}});
    const unsigned darkComponent = clusters.components[0];
    // The components of each colour can come from its densities found before; they must be those of the mixtures.
    const DistinctColors colors(dark.image);
    std::vector<std::uint8_t> likelyBackground;
    std::vector<std::uint8_t> likelyForeground;
    // Evaluated before LearnMixtures changes the mixtures, since the assignment uses the
    // components as they were at its start. The lists are filled in the order of the colour
    // numbers, so that NumberOf can index them.
    for (const FloatColor& c : colors.Colors()) {
        likelyBackground.push_back(static_cast<std::uint8_t>(background.Evaluate(c).mostLikely));
        likelyForeground.push_back(static_cast<std::uint8_t>(foreground.Evaluate(c).mostLikely));
    }
    const LikelyComponents likely{&colors, likelyBackground, likelyForeground};
    // The second run needs its own copies, because the first one overwrites both mixtures and the
    // component indices.
    Samples again = dark;
    GaussianMixture backgroundAgain = background;
    GaussianMixture foregroundAgain = foreground;
    LearnMixtures(background, foreground, dark.components, dark.image, dark.hardSegmentation);
    LearnMixtures(backgroundAgain, foregroundAgain, again.components, again.image, again.hardSegmentation, &likely);
    // Compared bit for bit: passing the components found beforehand may save work but must not
    // alter the fit.
    EXPECT_EQ(0,
        std::memcmp(&foreground.Component(darkComponent), &foregroundAgain.Component(darkComponent), sizeof(Gaussian)));
    for (size_t p = 0; p < dark.components.Size(); ++p)
        EXPECT_EQ(dark.components[p], again.components[p]) << p;
    EXPECT_EQ(darkComponent, dark.components[0]);
    EXPECT_EQ(darkComponent, dark.components[1]);
    // When no component has a density above 0, the choice falls to component 0, so it gets this
    // pixel even though its mean is far away.
    EXPECT_EQ(0u, dark.components[2]);
    for (unsigned k = 0; k < 3; ++k) {
        // Component 0 is in use through the far colour and the dark component through the other
        // two. The rest must lose their weight, so they no longer contribute to the density.
        const bool used = k == 0 || k == darkComponent;
        EXPECT_EQ(used, foreground.Component(k).weight > 0.0f) << k;
        if (!used) {
            EXPECT_EQ(0, std::memcmp(&before.Component(k).mean, &foreground.Component(k).mean, sizeof(FloatColor)));
        }
    }
}

} // namespace
