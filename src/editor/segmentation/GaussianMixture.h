#pragma once
// The colour model of the foreground cut-out: a mixture of Gaussians for the foreground and one for the
// background, with the two whole-picture passes that fit them: the initial clustering and the re-estimation
// from a segmentation. Every pass visits the pixels in raster order (rows from the top, left to right); the two
// mixtures are fitted side by side, on a thread each, each from its own pixels.

#include "DistinctColors.h"
#include "FloatColor.h"
#include "Gaussian.h"
#include "PixelGrid.h"

#include <cstdint>
#include <span>
#include <vector>

// Values of the hard segmentation grid.
enum SegmentationValue : std::int32_t {
    SegmentationForeground = 0,
    SegmentationBackground = 1,
};

// A colour under a mixture: its density and the component under which it is most likely (the first of equal
// densities; 0 when every component density is 0).
struct MixtureDensity {
    float density;
    unsigned mostLikely;
};

class GaussianMixture {
public:
    // Every component starts zeroed, its mean at (0, 0, 0); the count never changes afterwards.
    explicit GaussianMixture(unsigned componentCount);

    unsigned ComponentCount() const { return static_cast<unsigned>(m_components.size()); }
    Gaussian& Component(unsigned i) { return m_components[i]; }
    const Gaussian& Component(unsigned i) const { return m_components[i]; }

    // exp(-1/2 d' inv(Sigma) d) / sqrt(det), without the 2 pi factor and without the weight; 0 for an empty or
    // degenerate component.
    float ComponentDensity(unsigned i, const FloatColor& color) const;
    // The weighted sum over all components, held in a 32-bit float, so it underflows to 0 far from every mean.
    float Density(const FloatColor& color) const { return Evaluate(color).density; }
    MixtureDensity Evaluate(const FloatColor& color) const;
    // Evaluate for each colour, into the density of the same place.
    void Evaluate(std::span<const FloatColor> colors, std::span<MixtureDensity> densities) const;

private:
    std::vector<Gaussian> m_components;
};

// Initial clustering: each mixture starts as one cluster of its pixels (hard segmentation 0 for the
// foreground, anything else for the background), and the cluster with the largest variance is split along its
// principal axis until the mixture has its component count. Writes every pixel's component index.
void BuildMixtures(GaussianMixture& background, GaussianMixture& foreground, PixelGrid<unsigned>& components,
    const PixelGrid<FloatColor>& image, const PixelGrid<std::int32_t>& hardSegmentation);

// The component under which each colour of the picture (numbered by its DistinctColors) is most likely, in each
// mixture: the densities of a cut find them for the re-estimation that follows.
struct LikelyComponents {
    const DistinctColors* colors;
    std::span<const std::uint8_t> background;
    std::span<const std::uint8_t> foreground;
};

// Re-estimation: each pixel joins the component of its own mixture under which its colour is most likely, and
// every component is refitted to its pixels. A component that gets no pixel is emptied (weight 0). The likely
// components, when given, must be those of the mixtures as they are.
void LearnMixtures(GaussianMixture& background, GaussianMixture& foreground, PixelGrid<unsigned>& components,
    const PixelGrid<FloatColor>& image, const PixelGrid<std::int32_t>& hardSegmentation,
    const LikelyComponents* likely = nullptr);
