#include "GaussianMixture.h"

#include "ParallelBands.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace {

// Below this, exp in 32-bit floats rounds to 0 (e^-104 is less than half the smallest subnormal float).
constexpr float kExponentUnderflow = -104.0f;

bool IsBackground(std::int32_t hardSegmentation)
{
    return hardSegmentation != SegmentationForeground;
}

// One mixture while a pass fits it: a fitter per component and the number of pixels of the mixture.
struct MixtureFit {
    explicit MixtureFit(GaussianMixture& fitted) : mixture(fitted), fitters(fitted.ComponentCount())
    {
        assert(fitted.ComponentCount() > 0);
    }

    // Split iteration's component toSplit becomes the colours that stayed, component iteration those that moved,
    // and the next split is chosen.
    void FinishSplit(unsigned iteration, const GaussianFitter& staying, const GaussianFitter& moving);

    GaussianMixture& mixture;
    std::vector<GaussianFitter> fitters;
    unsigned pixelCount = 0;
    unsigned toSplit = 0; // the clustering's next split
};

// The component among 0 ... last with the largest variance; on equal variances the lower index.
unsigned WidestComponent(const GaussianMixture& mixture, unsigned last)
{
    unsigned widest = 0;
    for (unsigned j = 1; j <= last && j < mixture.ComponentCount(); ++j)
        if (mixture.Component(j).eigenvalues[0] > mixture.Component(widest).eigenvalues[0])
            widest = j;
    return widest;
}

void MixtureFit::FinishSplit(unsigned iteration, const GaussianFitter& staying, const GaussianFitter& moving)
{
    fitters[toSplit] = staying;
    fitters[iteration] = moving;
    fitters[toSplit].Finalize(mixture.Component(toSplit), pixelCount, true);
    fitters[iteration].Finalize(mixture.Component(iteration), pixelCount, true);
    toSplit = WidestComponent(mixture, iteration);
}

// An empty or degenerate component has density 0 everywhere.
bool CarriesDensity(const Gaussian& g)
{
    return g.weight > 0.0f && g.determinant > 0.0f;
}

// -1/2 d' inv(Sigma) d for the colour's difference d from the mean.
float Exponent(const Gaussian& g, float red, float green, float blue)
{
    const float d[3] = {red - g.mean.red, green - g.mean.green, blue - g.mean.blue};
    float quadraticForm = 0.0f;
    for (int row = 0; row < 3; ++row)
        quadraticForm += d[row] * (g.inverse[row][0] * d[0] + g.inverse[row][1] * d[1] + g.inverse[row][2] * d[2]);
    return -0.5f * quadraticForm;
}

} // namespace

GaussianMixture::GaussianMixture(unsigned componentCount) : m_components(componentCount, Gaussian{}) {}

float GaussianMixture::ComponentDensity(unsigned i, const FloatColor& color) const
{
    const Gaussian& g = m_components[i];
    if (!CarriesDensity(g))
        return 0.0f;
    const float exponent = Exponent(g, color.red, color.green, color.blue);
    // Most colours lie far from most components; the exponential is 0 there anyway, and the library's underflow
    // path is slow.
    if (exponent < kExponentUnderflow)
        return 0.0f;
    return std::exp(exponent) / std::sqrt(g.determinant);
}

MixtureDensity GaussianMixture::Evaluate(const FloatColor& color) const
{
    MixtureDensity result{0.0f, 0};
    float bestDensity = 0.0f;
    for (unsigned k = 0; k < ComponentCount(); ++k) {
        const float density = ComponentDensity(k, color);
        result.density += m_components[k].weight * density;
        if (density > bestDensity) {
            result.mostLikely = k;
            bestDensity = density;
        }
    }
    return result;
}

// The same sums in the same order as one colour at a time. A component without density adds nothing, and one
// whose exponential underflows adds weight times 0, which leaves a sum of densities as it was. The colours of a
// block are worked out side by side, which the compiler turns into vector instructions; only the exponentials go
// one by one, and only for the colours that do not underflow, gathered first so that no branch has to guess.
void GaussianMixture::Evaluate(std::span<const FloatColor> colors, std::span<MixtureDensity> densities) const
{
    assert(colors.size() == densities.size());
    constexpr std::size_t kBlock = 64;
    float red[kBlock];
    float green[kBlock];
    float blue[kBlock];
    float exponents[kBlock];
    float exponentials[kBlock];
    std::uint32_t representable[kBlock];
    float sums[kBlock];
    float bestDensities[kBlock];
    std::uint32_t mostLikely[kBlock];
    for (std::size_t start = 0; start < colors.size(); start += kBlock) {
        const std::size_t count = std::min(kBlock, colors.size() - start);
        for (std::size_t i = 0; i < count; ++i) {
            red[i] = colors[start + i].red;
            green[i] = colors[start + i].green;
            blue[i] = colors[start + i].blue;
            sums[i] = 0.0f;
            bestDensities[i] = 0.0f;
            mostLikely[i] = 0;
        }
        for (unsigned k = 0; k < ComponentCount(); ++k) {
            const Gaussian& g = m_components[k];
            if (!CarriesDensity(g))
                continue;
            for (std::size_t i = 0; i < count; ++i) {
                exponents[i] = Exponent(g, red[i], green[i], blue[i]);
                exponentials[i] = 0.0f;
            }
            std::size_t kept = 0;
            for (std::size_t i = 0; i < count; ++i) {
                // Not a number goes on to the exponential, as it does for a single colour.
                representable[kept] = static_cast<std::uint32_t>(i);
                kept += !(exponents[i] < kExponentUnderflow) ? 1 : 0;
            }
            for (std::size_t j = 0; j < kept; ++j)
                exponentials[representable[j]] = std::exp(exponents[representable[j]]);
            const float root = std::sqrt(g.determinant);
            const float weight = g.weight;
            for (std::size_t i = 0; i < count; ++i) {
                const float density = exponentials[i] / root;
                sums[i] += weight * density;
                // A quiet comparison: a signalling one keeps the compiler from choosing without branches.
                const bool better = std::isgreater(density, bestDensities[i]);
                bestDensities[i] = better ? density : bestDensities[i];
                mostLikely[i] = better ? k : mostLikely[i];
            }
        }
        for (std::size_t i = 0; i < count; ++i)
            densities[start + i] = {sums[i], mostLikely[i]};
    }
}

namespace {

// The two mixtures are fitted side by side, on a thread each: a mixture's pixels are those of its side of the hard
// segmentation, each pass takes them in raster order, and each writes the components of its own pixels alone.
// fit(mixture, isBackground, ownsPixel) fits one.
template <class Fit>
void FitEachSide(
    GaussianMixture& background, GaussianMixture& foreground, const PixelGrid<std::int32_t>& hardSegmentation, Fit fit)
{
    ForEachBand(2, 2, [&](std::size_t side, std::size_t, std::size_t) {
        const bool isBackground = side == 0;
        fit(isBackground ? background : foreground, isBackground,
            [&](std::size_t p) { return IsBackground(hardSegmentation[p]) == isBackground; });
    });
}

template <class OwnsPixel>
void Cluster(
    GaussianMixture& mixture, PixelGrid<unsigned>& components, const PixelGrid<FloatColor>& image, OwnsPixel ownsPixel)
{
    MixtureFit fit(mixture);
    // The fitter a pass adds to is held apart from the mixture, in a variable of its own, so that its sums can stay
    // in registers from one pixel to the next.
    GaussianFitter all;
    for (size_t p = 0; p < image.Size(); ++p) {
        if (!ownsPixel(p))
            continue;
        components[p] = 0;
        all.Add(image[p]);
        ++fit.pixelCount;
    }
    fit.fitters[0] = all;
    fit.fitters[0].Finalize(mixture.Component(0), fit.pixelCount, true);

    for (unsigned i = 1; i < mixture.ComponentCount(); ++i) {
        // The component splits along its principal axis, at the projection of its mean.
        const Gaussian& split = mixture.Component(fit.toSplit);
        const FloatColor axis = split.PrincipalAxis();
        const float middle = Dot(axis, split.mean);
        GaussianFitter staying;
        GaussianFitter moving;
        for (size_t p = 0; p < image.Size(); ++p) {
            if (!ownsPixel(p) || components[p] != fit.toSplit)
                continue;
            // A colour on the splitting plane stays in the old component.
            if (Dot(axis, image[p]) > middle) {
                components[p] = i;
                moving.Add(image[p]);
            } else {
                staying.Add(image[p]);
            }
        }
        fit.FinishSplit(i, staying, moving);
    }
}

} // namespace

void BuildMixtures(GaussianMixture& background, GaussianMixture& foreground, PixelGrid<unsigned>& components,
    const PixelGrid<FloatColor>& image, const PixelGrid<std::int32_t>& hardSegmentation)
{
    FitEachSide(background, foreground, hardSegmentation,
        [&](GaussianMixture& mixture, bool, auto ownsPixel) { Cluster(mixture, components, image, ownsPixel); });
}

void LearnMixtures(GaussianMixture& background, GaussianMixture& foreground, PixelGrid<unsigned>& components,
    const PixelGrid<FloatColor>& image, const PixelGrid<std::int32_t>& hardSegmentation, const LikelyComponents* likely)
{
    FitEachSide(
        background, foreground, hardSegmentation, [&](GaussianMixture& mixture, bool isBackground, auto ownsPixel) {
            MixtureFit fit(mixture);
            const std::span<const std::uint8_t> likelyComponents
                = likely ? (isBackground ? likely->background : likely->foreground) : std::span<const std::uint8_t>();
            // The mixture changes only after the pass, so choosing the component and adding the colour to its
            // fitter can share one visit of each pixel. Neighbouring pixels mostly go to the same fitter: the last
            // pixel's is kept at hand and put back only when a pixel goes to another, so that a run's sums stay in
            // registers instead of making a round trip through memory for every pixel.
            GaussianFitter* held = nullptr;
            GaussianFitter fitter;
            for (size_t p = 0; p < image.Size(); ++p) {
                if (!ownsPixel(p))
                    continue;
                const unsigned component
                    = likely ? likelyComponents[likely->colors->NumberOf(p)] : mixture.Evaluate(image[p]).mostLikely;
                components[p] = component;
                GaussianFitter* const target = &fit.fitters[component];
                if (target != held) {
                    if (held)
                        *held = fitter;
                    held = target;
                    fitter = *target;
                }
                fitter.Add(image[p]);
                ++fit.pixelCount;
            }
            if (held)
                *held = fitter;
            for (unsigned k = 0; k < mixture.ComponentCount(); ++k)
                fit.fitters[k].Finalize(mixture.Component(k), fit.pixelCount, false);
        });
}
