#include "GrabCut.h"

#include "ParallelBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numeric>
#include <utility>

struct CGrabCut::PixelRect {
    int left;
    int top;
    int right;
    int bottom;
};

namespace {

constexpr unsigned kBackgroundComponents = 5;
constexpr unsigned kForegroundComponents = 6;
constexpr int kMaxCuts = 6;
constexpr int kSettledChanges = 20; // a cut that changes no more pixels ends the refinement
constexpr int kSmallestCutPicture = 21;

// Of a pixel: down-left (x - 1, y + 1), down, down-right and right.
struct ForwardNeighbour {
    int dx;
    int dy;
    float distance;
};

// In the order in which the graph gets its edges.
const ForwardNeighbour kForwardNeighbours[] = {
    {-1, 1, std::sqrt(2.0f)},
    {0, 1, 1.0f},
    {1, 1, std::sqrt(2.0f)},
    {1, 0, 1.0f},
};

// Visits every pair of a pixel of the rectangle (inclusive) and a forward neighbour inside the picture, pixels in
// raster order: visit(pixel, neighbourPixel, x, y, neighbour) with the places of both in the picture's grids,
// which the passes over some millions of pairs read without checking coordinates.
template <class Rect, class Visit>
void ForEachNeighbourPair(int width, int height, const Rect& pixels, Visit visit)
{
    for (int y = pixels.top; y <= pixels.bottom; ++y) {
        const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = pixels.left; x <= pixels.right; ++x)
            for (const ForwardNeighbour& neighbour : kForwardNeighbours) {
                const int nx = x + neighbour.dx;
                const int ny = y + neighbour.dy;
                if (nx >= 0 && nx < width && ny < height)
                    visit(rowStart + static_cast<std::size_t>(x),
                        rowStart + static_cast<std::size_t>(neighbour.dy * width + nx), x, y, neighbour);
            }
    }
}

float MaskValue(std::int32_t hardSegmentation)
{
    return hardSegmentation != SegmentationForeground ? 1.0f : 0.0f;
}

// Whether any value changed.
template <class T>
bool FillRect(PixelGrid<T>& grid, int left, int top, int right, int bottom, const T& value)
{
    bool changed = false;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            changed = changed || grid(x, y) != value;
            grid(x, y) = value;
        }
    return changed;
}

// The smallest squared distance between the means of two components (emptied ones included), scaled by 256;
// 10000 for a mixture without pairs.
float MinMeanDistance(const GaussianMixture& mixture)
{
    const unsigned count = mixture.ComponentCount();
    if (count < 2)
        return 10000.0f;
    float smallest = FloatColor::Distance2(mixture.Component(0).mean, mixture.Component(1).mean);
    for (unsigned i = 0; i < count; ++i)
        for (unsigned j = i + 1; j < count; ++j)
            smallest = std::min(smallest, FloatColor::Distance2(mixture.Component(i).mean, mixture.Component(j).mean));
    return smallest * 256.0f;
}

} // namespace

// The distinct colours take one pass on one thread, and nothing else the constructor does needs them: the sum of
// the colour differences of neighbours and the fills of the grids go beside them.
CGrabCut::CGrabCut(PixelGrid<FloatColor> colors)
    : m_width(colors.Width()),
      m_height(colors.Height()),
      m_colors(std::move(colors)),
      m_components(PixelGrid<unsigned>::Unwritten(m_width, m_height)),
      m_backgroundMixture(kBackgroundComponents),
      m_foregroundMixture(kForegroundComponents),
      m_nodes(PixelGrid<MaxFlowGraph::NodeId>::Unwritten(m_width, m_height)),
      m_fixedNeighbourWeights(PixelGrid<TerminalCapacities>::Unwritten(m_width, m_height)),
      m_terminalWeights(PixelGrid<TerminalCapacities>::Unwritten(m_width, m_height))
{
    ForEachBand(2, 2, [this](std::size_t job, std::size_t, std::size_t) {
        if (job == 0) {
            m_distinctColors = DistinctColors(m_colors);
            return;
        }
        ComputeBeta();
        m_trimap = PixelGrid<std::int32_t>(m_width, m_height, TrimapUnknown);
        m_hardSegmentation = PixelGrid<std::int32_t>(m_width, m_height, SegmentationBackground);
        m_mask = PixelGrid<float>(m_width, m_height, 0.0f);
    });
    const std::size_t colorCount = m_distinctColors.Colors().size();
    m_colorCapacities.resize(colorCount, TerminalCapacities{});
    m_likelyBackground.resize(colorCount, 0);
    m_likelyForeground.resize(colorCount, 0);
}

CGrabCut::~CGrabCut() = default;

std::optional<CGrabCut::PixelRect> CGrabCut::ClampedRect(int x1, int y1, int x2, int y2) const
{
    if (m_width == 0 || m_height == 0)
        return std::nullopt;
    x1 = std::clamp(x1, 0, m_width - 1);
    x2 = std::clamp(x2, 0, m_width - 1);
    y1 = std::clamp(y1, 0, m_height - 1);
    y2 = std::clamp(y2, 0, m_height - 1);
    return PixelRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void CGrabCut::Initialize(int x1, int y1, int x2, int y2)
{
    m_graphIsStale = true;
    m_colorsOfSidesAreStale = true;
    m_maskIsCurrent = false;
    m_trimap.Fill(TrimapBackground);
    m_hardSegmentation.Fill(SegmentationBackground);
    if (const auto rect = ClampedRect(x1, y1, x2, y2)) {
        FillRect<std::int32_t>(m_trimap, rect->left, rect->top, rect->right, rect->bottom, TrimapUnknown);
        FillRect<std::int32_t>(
            m_hardSegmentation, rect->left, rect->top, rect->right, rect->bottom, SegmentationForeground);
    }
}

void CGrabCut::SetTrimap(int x1, int y1, int x2, int y2, std::int32_t value)
{
    const auto rect = ClampedRect(x1, y1, x2, y2);
    if (rect) {
        if (FillRect(m_trimap, rect->left, rect->top, rect->right, rect->bottom, value)) {
            m_graphIsStale = true;
            m_colorsOfSidesAreStale = true;
        }
        if (value == TrimapForeground || value == TrimapBackground) {
            const std::int32_t side = value == TrimapForeground ? SegmentationForeground : SegmentationBackground;
            FillRect(m_hardSegmentation, rect->left, rect->top, rect->right, rect->bottom, side);
        }
    }
    // A stroke of many points sets many small rectangles: only the rectangle's part of a current mask changes.
    if (!m_maskIsCurrent) {
        UpdateMask();
    } else if (rect) {
        for (int y = rect->top; y <= rect->bottom; ++y)
            for (int x = rect->left; x <= rect->right; ++x)
                m_mask(x, y) = MaskValue(m_hardSegmentation(x, y));
    }
}

bool CGrabCut::FitMixtures()
{
    return GiveUpOnFailure([this] {
        ThrowIfStopped();
        Fit();
        return true;
    }).has_value();
}

std::optional<int> CGrabCut::RefineOnce()
{
    return GiveUpOnFailure([this] { return Cut(); });
}

std::optional<int> CGrabCut::Refine()
{
    return GiveUpOnFailure([this] { return IterateCuts(); });
}

// A failed allocation or a stop leaves the previous cut's segmentation and mask as they were; the half-built or
// half-solved graph goes.
template <class Work>
auto CGrabCut::GiveUpOnFailure(Work work) -> std::optional<decltype(work())>
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        m_graph.reset();
    } catch (const SolveStopped&) {
        m_graph.reset();
    }
    return std::nullopt;
}

void CGrabCut::SetStopFlag(const std::atomic<bool>* stop)
{
    m_stop = stop;
    if (m_graph)
        m_graph->SetStopFlag(stop);
}

void CGrabCut::ThrowIfStopped() const
{
    if (m_stop && m_stop->load(std::memory_order_relaxed))
        throw SolveStopped{};
}

void CGrabCut::ComputeBeta()
{
    float sum = 0.0f;
    unsigned count = 0;
    const PixelRect picture{0, 0, m_width - 1, m_height - 1};
    ForEachNeighbourPair(
        m_width, m_height, picture, [&](std::size_t p, std::size_t np, int, int, const ForwardNeighbour&) {
            sum += FloatColor::Distance2(m_colors[p], m_colors[np]);
            ++count;
        });
    // Infinite for a picture of one colour: its smoothness weights are then not numbers and carry no flow.
    m_beta = 1.0f / (2.0f * sum / static_cast<float>(count));
}

// The smoothness weights of the pixels left ... right of row y to their forward neighbours in the picture, into
// weights[0] for the pixel at left; weights to neighbours outside the picture are left as they were. The
// exponentials are most of the work of building a graph.
void CGrabCut::RowSmoothnessWeights(int y, int left, int right, ForwardWeights* weights) const
{
    static_assert(std::tuple_size_v<ForwardWeights> == std::size(kForwardNeighbours));
    ForEachNeighbourPair(m_width, m_height, PixelRect{left, y, right, y},
        [&](std::size_t p, std::size_t np, int x, int, const ForwardNeighbour& neighbour) {
            const float distance2 = FloatColor::Distance2(m_colors[p], m_colors[np]);
            weights[x - left][&neighbour - kForwardNeighbours]
                = m_gamma * std::exp(-m_beta * distance2) / neighbour.distance;
        });
}

// The graph's terminal weights follow from the mixtures of the next cut, which sets them itself. The clustering
// takes one pass after another on one thread; the colours of the sides, when the trimap changed, do not depend on
// it and are found beside it (whether they grew matters not: clustered mixtures have no likely components yet).
// The mask follows only a clustering that did not fail.
void CGrabCut::Fit()
{
    ForEachBand(2, 2, [this](std::size_t job, std::size_t, std::size_t) {
        if (job == 0)
            BuildMixtures(m_backgroundMixture, m_foregroundMixture, m_components, m_colors, m_hardSegmentation);
        else if (m_colorsOfSidesAreStale)
            FindColorsOfSides();
    });
    m_likelyComponentsAreCurrent = false;
    UpdateMask();
}

// The colours that each mixture has to be worked out at: those of the pixels that can be on its side, that is all
// but the pixels fixed to the other one. A pixel the user left unknown can be on either, so its colour gets its
// data costs from both. Whether a mixture now has a colour that it did not have.
bool CGrabCut::FindColorsOfSides()
{
    enum : std::uint8_t { OnBackground = 1, OnForeground = 2 };
    LargeVector<std::uint8_t> sides(m_distinctColors.Colors().size(), 0);
    LargeVector<std::uint8_t> ofUnknown(sides.size(), 0);
    for (size_t p = 0; p < m_trimap.Size(); ++p) {
        const std::int32_t trimap = m_trimap[p];
        const std::uint32_t c = m_distinctColors.NumberOf(p);
        sides[c] |= (trimap != TrimapForeground ? OnBackground : 0) | (trimap != TrimapBackground ? OnForeground : 0);
        ofUnknown[c] |= trimap == TrimapUnknown ? 1 : 0;
    }
    auto collect = [&sides](std::uint8_t side) {
        LargeVector<std::uint32_t> numbers;
        numbers.reserve(sides.size());
        for (std::uint32_t c = 0; c < sides.size(); ++c)
            if (sides[c] & side)
                numbers.push_back(c);
        return numbers;
    };
    LargeVector<std::uint32_t> background = collect(OnBackground);
    LargeVector<std::uint32_t> foreground = collect(OnForeground);
    const bool grew
        = !std::includes(m_backgroundColors.begin(), m_backgroundColors.end(), background.begin(), background.end())
        || !std::includes(m_foregroundColors.begin(), m_foregroundColors.end(), foreground.begin(), foreground.end());
    m_backgroundColors = std::move(background);
    m_foregroundColors = std::move(foreground);
    m_colorsOfUnknownPixels = std::move(ofUnknown);
    m_colorsOfSidesAreStale = false;
    return grew;
}

// Each mixture at the colours of its side: the components that the next re-estimation gives each pixel, and when
// asked the data costs of the unknown pixels. The bands share out both lists of colours, the background's first.
void CGrabCut::EvaluateColors(bool withDataCosts)
{
    const std::size_t backgroundCount = m_backgroundColors.size();
    ForEachBand(backgroundCount + m_foregroundColors.size(), [&](std::size_t begin, std::size_t end) {
        const std::span<const std::uint32_t> background(m_backgroundColors);
        const std::span<const std::uint32_t> foreground(m_foregroundColors);
        const std::size_t backgroundBegin = std::min(begin, backgroundCount);
        const std::size_t foregroundBegin = std::max(begin, backgroundCount) - backgroundCount;
        EvaluateAt(m_backgroundMixture,
            background.subspan(backgroundBegin, std::min(end, backgroundCount) - backgroundBegin),
            [&](std::uint32_t c, const MixtureDensity& density) {
                if (withDataCosts && m_colorsOfUnknownPixels[c])
                    m_colorCapacities[c].source = -std::log(density.density);
                m_likelyBackground[c] = static_cast<std::uint8_t>(density.mostLikely);
            });
        EvaluateAt(m_foregroundMixture,
            foreground.subspan(foregroundBegin, std::max(end, backgroundCount) - backgroundCount - foregroundBegin),
            [&](std::uint32_t c, const MixtureDensity& density) {
                if (withDataCosts && m_colorsOfUnknownPixels[c])
                    m_colorCapacities[c].sink = -std::log(density.density);
                m_likelyForeground[c] = static_cast<std::uint8_t>(density.mostLikely);
            });
    });
    m_likelyComponentsAreCurrent = true;
}

// The mixture at the numbered colours, gathered a chunk at a time; record(number, density) takes each result.
template <class Record>
void CGrabCut::EvaluateAt(const GaussianMixture& mixture, std::span<const std::uint32_t> numbers, Record record) const
{
    constexpr std::size_t kChunk = 256;
    std::array<FloatColor, kChunk> colors;
    std::array<MixtureDensity, kChunk> densities;
    for (std::size_t start = 0; start < numbers.size(); start += kChunk) {
        const std::size_t count = std::min(kChunk, numbers.size() - start);
        for (std::size_t i = 0; i < count; ++i)
            colors[i] = m_distinctColors.Colors()[numbers[start + i]];
        mixture.Evaluate(std::span(colors.data(), count), std::span(densities.data(), count));
        for (std::size_t i = 0; i < count; ++i)
            record(numbers[start + i], densities[i]);
    }
}

// The graph depends on the colours and the trimap only: it is built for the first cut and again after the trimap
// changed. Every other cut changes only the terminal weights of the graph solved last and goes on from its flow:
// the cut is the same minimum cut as from no flow, but most of the flow is found already. This spares each cut the
// building of some millions of arcs and most of the search.
void CGrabCut::InitGraph()
{
    if (!m_graph || m_graphIsStale) {
        BuildGraph();
        return;
    }
    // The changes come in bands, as each is worked out from the look-up of a colour among some hundred thousand.
    const std::size_t bands = BandCount(m_nodes.Size());
    std::vector<float> flows(bands, 0.0f);
    ForEachBand(m_nodes.Size(), bands, [&](std::size_t band, std::size_t begin, std::size_t end) {
        float flow = 0.0f;
        for (size_t p = begin; p < end; ++p) {
            if (m_trimap[p] != TrimapUnknown)
                continue;
            const TerminalCapacities next = TerminalWeights(p);
            TerminalCapacities& last = m_terminalWeights[p];
            m_graph->AddTerminalWeights(m_nodes[p], next.source - last.source, next.sink - last.sink, flow);
            last = next;
        }
        flows[band] = flow;
    });
    m_graph->CountFlow(std::accumulate(flows.begin(), flows.end(), 0.0f));
}

// Only the pixels the user left unknown get a node. A fixed pixel cannot change sides: its terminal weight (the
// hard weight) exceeds the sum of all its smoothness weights, so every minimum cut leaves it with its terminal.
// Its edges to unknown neighbours therefore join their terminal arcs (to the source for a fixed foreground
// pixel, to the sink for a fixed background one), and edges between fixed pixels are the same in every cut. The
// minimum cut of the smaller graph is that of the whole one, and the graph is only as large as the rectangle
// around the unknown region.
void CGrabCut::BuildGraph()
{
    if (!m_graph) {
        m_graph = std::make_unique<MaxFlowGraph>();
        m_graph->SetStopFlag(m_stop);
    }
    PixelRect unknown{m_width, m_height, -1, -1};
    for (int y = 0; y < m_height; ++y) {
        const std::int32_t* trimap = m_trimap.Row(y);
        for (int x = 0; x < m_width; ++x)
            if (trimap[x] == TrimapUnknown)
                unknown = {std::min(unknown.left, x), std::min(unknown.top, y), std::max(unknown.right, x),
                    std::max(unknown.bottom, y)};
    }
    m_graph->Reset(std::max(unknown.right - unknown.left + 1, 0), std::max(unknown.bottom - unknown.top + 1, 0));
    if (unknown.top <= unknown.bottom) {
        const auto rows = static_cast<std::size_t>(unknown.bottom - unknown.top + 1);
        const std::size_t bands = BandCount(rows * static_cast<std::size_t>(unknown.right - unknown.left + 1));
        std::vector<float> flows(bands, 0.0f);
        ForEachBand(rows, bands, [&](std::size_t band, std::size_t begin, std::size_t end) {
            flows[band]
                = AddNodesOfRows(unknown, unknown.top + static_cast<int>(begin), unknown.top + static_cast<int>(end));
        });
        m_graph->CountFlow(std::accumulate(flows.begin(), flows.end(), 0.0f));
    }
    m_graphIsStale = false;
}

// The nodes of the unknown pixels of rows first ... end - 1 of the unknown pixels' rectangle, each with its arcs to
// unknown neighbours and its terminal weights, which take up its smoothness weights to fixed neighbours. Each node
// takes the weights of its pairs itself, in the order in which the pairs come pixel by pixel in raster order (each
// pixel's own pairs to its forward neighbours): those of the pixels above it and on its left, then its own. Its sums
// are then the same whichever band it lies in, and the bands of rows go on threads of their own. The weights of two
// rows at a time, the row above and the row, are all the memory they need.
float CGrabCut::AddNodesOfRows(const PixelRect& unknown, int first, int end)
{
    const int left = std::max(unknown.left - 1, 0);
    const int right = std::min(unknown.right + 1, m_width - 1);
    std::vector<ForwardWeights> above(static_cast<std::size_t>(right - left + 1));
    std::vector<ForwardWeights> row(above.size());
    if (first > 0)
        RowSmoothnessWeights(first - 1, left, right, above.data());
    float flow = 0.0f;
    for (int y = first; y < end; ++y) {
        RowSmoothnessWeights(y, left, right, row.data());
        const std::int32_t* trimap = m_trimap.Row(y);
        for (int x = unknown.left; x <= unknown.right; ++x) {
            if (trimap[x] != TrimapUnknown) {
                m_fixedNeighbourWeights(x, y) = TerminalCapacities{};
                continue;
            }
            const MaxFlowGraph::NodeId node = m_graph->AddNode(x - unknown.left, y - unknown.top);
            m_nodes(x, y) = node;
            TerminalCapacities tie{};
            // The pair of the pixel and its neighbour dx, dy away, whose weight lies with the pixel of the pair in
            // column ownerX of the rows' weights; a neighbour inside the picture has its pair's weight there.
            auto pair = [&](int dx, int dy, const std::vector<ForwardWeights>& weights, int ownerX, int k) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx < 0 || nx >= m_width || ny < 0 || ny >= m_height)
                    return;
                const float weight = weights[static_cast<std::size_t>(ownerX - left)][static_cast<std::size_t>(k)];
                const std::int32_t neighbourTrimap = m_trimap(nx, ny);
                if (neighbourTrimap == TrimapUnknown)
                    m_graph->SetArc(node, dx, dy, weight);
                else
                    TieToFixedNeighbour(tie, neighbourTrimap, weight);
            };
            // The pairs of the pixels up-left, up and up-right (with their neighbours down-right, down and
            // down-left) and of the pixel on the left (with its right one), then the pixel's own.
            pair(-1, -1, above, x - 1, 2);
            pair(0, -1, above, x, 1);
            pair(1, -1, above, x + 1, 0);
            pair(-1, 0, row, x - 1, 3);
            for (int k = 0; k < static_cast<int>(std::size(kForwardNeighbours)); ++k)
                pair(kForwardNeighbours[k].dx, kForwardNeighbours[k].dy, row, x, k);
            m_fixedNeighbourWeights(x, y) = tie;
            const std::size_t p
                = static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
            const TerminalCapacities weights = TerminalWeights(p);
            m_graph->SetTerminalWeights(node, weights.source, weights.sink, flow);
            m_terminalWeights[p] = weights;
        }
        std::swap(above, row);
    }
    return flow;
}

// A weight that is not a number carries nothing, as in the graph.
void CGrabCut::TieToFixedNeighbour(TerminalCapacities& tie, std::int32_t neighbourTrimap, float weight)
{
    if (weight > 0.0f)
        (neighbourTrimap == TrimapForeground ? tie.source : tie.sink) += weight;
}

// The source side of the cut is the foreground. A colour that neither mixture explains at all (both terminal
// capacities infinite) has no data cost: only its ties to fixed neighbours and its other neighbours decide its
// side. A colour that one mixture does not explain is bound to the other side: its infinite capacity becomes the
// other one plus twice the hard weight. That is more than all its smoothness weights can ever carry away plus the
// most that any path can push, so the search meets it as it would meet infinity, and the flow can be kept from
// one cut to the next.
CGrabCut::TerminalCapacities CGrabCut::TerminalWeights(size_t p) const
{
    const TerminalCapacities& data = m_colorCapacities[m_distinctColors.NumberOf(p)];
    const TerminalCapacities& tie = m_fixedNeighbourWeights[p];
    const bool sourceBinds = std::isinf(data.source);
    const bool sinkBinds = std::isinf(data.sink);
    const float binding = 2 * m_hardWeight;
    if (sourceBinds && sinkBinds)
        return tie;
    if (sourceBinds)
        return {data.sink + tie.sink + binding, data.sink + tie.sink};
    if (sinkBinds)
        return {data.source + tie.source, data.source + tie.source + binding};
    return {data.source + tie.source, data.sink + tie.sink};
}

int CGrabCut::Cut()
{
    ThrowIfStopped();
    // Mixtures clustered afresh have no likely components yet, nor have the colours that a mixture took on with
    // the last change of the trimap; data costs would go unused, as the graph takes those of the re-estimated
    // mixtures.
    if (m_colorsOfSidesAreStale && FindColorsOfSides())
        m_likelyComponentsAreCurrent = false;
    if (!m_likelyComponentsAreCurrent)
        EvaluateColors(false);
    const LikelyComponents likely{&m_distinctColors, m_likelyBackground, m_likelyForeground};
    LearnMixtures(m_backgroundMixture, m_foregroundMixture, m_components, m_colors, m_hardSegmentation, &likely);
    m_likelyComponentsAreCurrent = false;
    EvaluateColors(true);
    InitGraph();
    m_graph->MaxFlow();
    return TakeCut();
}

int CGrabCut::IterateCuts()
{
    if (static_cast<long long>(m_width) * m_height < kSmallestCutPicture)
        return 0;
    int cuts = 0;
    while (cuts < kMaxCuts) {
        // Components whose means have come close are merged by clustering again with one component fewer.
        const float foregroundDistance = MinMeanDistance(m_foregroundMixture);
        const float backgroundDistance = MinMeanDistance(m_backgroundMixture);
        const unsigned backgroundCount = m_backgroundMixture.ComponentCount();
        const unsigned foregroundCount = m_foregroundMixture.ComponentCount();
        if ((backgroundDistance < 5.0f || foregroundDistance < 10.0f) && backgroundCount > 3 && foregroundCount > 4) {
            if (backgroundDistance < 5.0f)
                m_backgroundMixture = GaussianMixture(backgroundCount - 1);
            if (foregroundDistance < 5.0f)
                m_foregroundMixture = GaussianMixture(foregroundCount - 1);
            Fit();
        }
        const int changed = Cut();
        ++cuts;
        if (changed <= kSettledChanges)
            break;
    }
    return cuts;
}

// The sides the cut gives and the mask that follows them, in one pass in bands of pixels; each band counts its
// own changes. Bands that cannot get their threads have written nothing.
int CGrabCut::TakeCut()
{
    const size_t pixels = m_hardSegmentation.Size();
    const size_t bands = BandCount(pixels);
    std::vector<int> changes(bands);
    ForEachBand(pixels, bands, [&](size_t band, size_t begin, size_t end) {
        int changed = 0;
        for (size_t p = begin; p < end; ++p) {
            std::int32_t side;
            if (m_trimap[p] == TrimapBackground)
                side = SegmentationBackground;
            else if (m_trimap[p] == TrimapForeground)
                side = SegmentationForeground;
            else
                side = m_graph->WhatSegment(m_nodes[p]) == MaxFlowGraph::SINK ? SegmentationBackground
                                                                              : SegmentationForeground;
            if (side != m_hardSegmentation[p]) {
                m_hardSegmentation[p] = side;
                ++changed;
            }
            m_mask[p] = MaskValue(side);
        }
        changes[band] = changed;
    });
    m_maskIsCurrent = true;
    return std::accumulate(changes.begin(), changes.end(), 0);
}

void CGrabCut::UpdateMask()
{
    for (size_t p = 0; p < m_mask.Size(); ++p)
        m_mask[p] = MaskValue(m_hardSegmentation[p]);
    m_maskIsCurrent = true;
}
