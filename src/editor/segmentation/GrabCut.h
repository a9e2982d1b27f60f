#pragma once
// The GrabCut engine: separates a foreground object from the background of a working picture. Colour mixtures
// of the foreground and of the background give every pixel a data cost, neighbouring pixels of similar colour
// are tied by smoothness weights, and a minimum cut decides every pixel whose label the user has not fixed.
// The user's rectangle fixes everything outside it as background; strokes can later fix pixels either way.
//
// Calling order: constructor, Initialize, FitMixtures, Refine; later any number of SetTrimap calls, each batch
// followed by one RefineOnce. Mixtures, trimap and segmentation carry over, so strokes refine the existing cut.
//
// Running out of memory while fitting or cutting makes FitMixtures, RefineOnce and Refine fail (false or no
// value) instead of ending the program: the caller then refuses the cut-out. The mask keeps the result of the
// last cut completed (for Refine possibly one of its own), and the engine can be used again. A raised stop flag
// makes them fail in the same way, soon after it was raised.

#include "FloatColor.h"
#include "GaussianMixture.h"
#include "MaxFlowGraph.h"
#include "PixelGrid.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// Values of the trimap grid.
enum TrimapValue : std::int32_t {
    TrimapUnknown = 0,
    TrimapForeground = 1,
    TrimapBackground = 2,
};

class CGrabCut {
public:
    // Takes over the working picture's colours (each channel scaled into [0, 1)); computes the smoothness
    // weights once. Like any allocation it throws std::bad_alloc when the picture's grids do not fit in memory.
    explicit CGrabCut(PixelGrid<FloatColor> colors);
    CGrabCut(const CGrabCut&) = delete;
    CGrabCut& operator=(const CGrabCut&) = delete;
    ~CGrabCut();

    // The user's rectangle in working-picture pixels, both corners inclusive, in any order; coordinates outside
    // the picture are clamped. Outside it everything is fixed background; inside it starts as foreground.
    void Initialize(int x1, int y1, int x2, int y2);
    // Clusters both mixtures from the current segmentation. False when memory ran out.
    [[nodiscard]] bool FitMixtures();
    // One cut: re-estimates the mixtures, cuts, and returns how many pixels changed side; none when memory ran
    // out.
    [[nodiscard]] std::optional<int> RefineOnce();
    // Up to six cuts, merging colour components whose means come too close, until a cut changes 20 pixels or
    // fewer. Returns the number of cuts made (none for a picture of 20 pixels or fewer); no value when memory ran
    // out.
    [[nodiscard]] std::optional<int> Refine();
    // A flag another thread raises to stop the fitting and cutting under way; null for none. Borrowed: it must
    // outlive the engine's runs.
    void SetStopFlag(const std::atomic<bool>* stop);
    // Fixes a rectangle (inclusive, clamped like Initialize) to a trimap value: a stroke of the user.
    void SetTrimap(int x1, int y1, int x2, int y2, std::int32_t value);

    // The result: 1.0 where the pixel is background, 0.0 where it is foreground.
    const PixelGrid<float>& BackgroundMask() const { return m_mask; }

private:
    struct PixelRect;
    // A pixel's smoothness weights to its neighbours down-left, down, down-right and right.
    using ForwardWeights = std::array<float, 4>;
    // Without default values, so that grids of them can be left unwritten until they are filled.
    struct TerminalCapacities {
        float source;
        float sink;
    };

    std::optional<PixelRect> ClampedRect(int x1, int y1, int x2, int y2) const;
    void ComputeBeta();
    void RowSmoothnessWeights(int y, int left, int right, ForwardWeights* weights) const;
    void Fit();
    void InitGraph();
    void BuildGraph();
    float AddNodesOfRows(const PixelRect& unknown, int first, int end);
    static void TieToFixedNeighbour(TerminalCapacities& tie, std::int32_t neighbourTrimap, float weight);
    bool FindColorsOfSides();
    void EvaluateColors(bool withDataCosts);
    template <class Record>
    void EvaluateAt(const GaussianMixture& mixture, std::span<const std::uint32_t> numbers, Record record) const;
    TerminalCapacities TerminalWeights(size_t pixel) const;
    int Cut();
    int IterateCuts();
    int TakeCut();
    void UpdateMask();
    void ThrowIfStopped() const;
    template <class Work>
    auto GiveUpOnFailure(Work work) -> std::optional<decltype(work())>;

    const int m_width;
    const int m_height;
    const PixelGrid<FloatColor> m_colors;
    DistinctColors m_distinctColors;
    PixelGrid<std::int32_t> m_trimap;
    PixelGrid<unsigned> m_components;
    PixelGrid<std::int32_t> m_hardSegmentation;
    // The component counts (5 and 6 at first) only decrease: a mixture is replaced by a smaller one.
    GaussianMixture m_backgroundMixture;
    GaussianMixture m_foregroundMixture;
    const float m_gamma = 50.0f; // weight of the smoothness term
    const float m_hardWeight = 8 * m_gamma + 1; // terminal weight of a pixel the user fixed
    float m_beta = 0.0f;
    // The numbers of the distinct colours that each mixture is worked out at, in increasing order; found again
    // after changes of the trimap.
    LargeVector<std::uint32_t> m_backgroundColors;
    LargeVector<std::uint32_t> m_foregroundColors;
    // Whether each distinct colour is that of an unknown pixel, found with them.
    LargeVector<std::uint8_t> m_colorsOfUnknownPixels;
    bool m_colorsOfSidesAreStale = true;
    // For each of those colours: the data costs (minus the logarithms of the densities) under the mixtures of the
    // last cut, for the colours of unknown pixels (no other pixel has a terminal arc), and the most likely components
    // under the mixtures as they are (while m_likelyComponentsAreCurrent).
    LargeVector<TerminalCapacities> m_colorCapacities;
    LargeVector<std::uint8_t> m_likelyBackground;
    LargeVector<std::uint8_t> m_likelyForeground;
    bool m_likelyComponentsAreCurrent = false;
    // Built by the first cut and after changes of the trimap, solved again by every other cut.
    std::unique_ptr<MaxFlowGraph> m_graph;
    bool m_graphIsStale = true; // the trimap changed since the graph was built
    // For each unknown pixel: its node, the smoothness weights to its fixed neighbours (which join its terminal
    // capacities), and its terminal capacities in the graph.
    PixelGrid<MaxFlowGraph::NodeId> m_nodes;
    PixelGrid<TerminalCapacities> m_fixedNeighbourWeights;
    PixelGrid<TerminalCapacities> m_terminalWeights;
    PixelGrid<float> m_mask;
    const std::atomic<bool>* m_stop = nullptr;
    bool m_maskIsCurrent = false; // follows the hard segmentation; Initialize does not update it
};
