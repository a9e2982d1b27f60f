#include "MaxFlowGraph.h"

#include "ParallelBands.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <ctime>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <optional>
#include <span>
#include <system_error>

namespace {

// Directions, in the order a node visits its arcs: right, down-right, down, down-left, left, up-right, up, up-left.
constexpr int kDirectionX[8] = {1, 1, 0, -1, -1, 1, 0, -1};
constexpr int kDirectionY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr unsigned kOpposite[8] = {4, 7, 6, 5, 0, 3, 2, 1};

// The direction of the step dx, dy (each -1, 0 or 1) at [dy + 1][dx + 1]; the middle is no step.
constexpr auto kDirectionOfStep = [] {
    std::array<std::array<unsigned, 3>, 3> directions{};
    for (unsigned direction = 0; direction < 8; ++direction)
        directions[kDirectionY[direction] + 1][kDirectionX[direction] + 1] = direction;
    return directions;
}();

// The arcs of a cell that leave its 2 x 2 block, in the order the node visits them, each with the direction to the
// block it leads to.
struct ArcsOutOfBlock {
    struct Arc {
        unsigned direction;
        unsigned blockDirection;
    };
    std::array<Arc, 8> arcs;
    unsigned count;
};

// Those of a cell at [y % 2][x % 2] of its block. A step out of the grid's first row or column leads to the frame,
// whose cells are no nodes and take no arcs.
constexpr auto kArcsOutOfBlock = [] {
    std::array<std::array<ArcsOutOfBlock, 2>, 2> table{};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (unsigned direction = 0; direction < 8; ++direction) {
                const int blockDx = (x + kDirectionX[direction] + 2) / 2 - 1;
                const int blockDy = (y + kDirectionY[direction] + 2) / 2 - 1;
                if (blockDx != 0 || blockDy != 0) {
                    ArcsOutOfBlock& out = table[y][x];
                    out.arcs[out.count++] = {direction, kDirectionOfStep[blockDy + 1][blockDx + 1]};
                }
            }
    return table;
}();

// Node numbers leave room for a frame of cells around the grid.
constexpr std::size_t kMaxCells = std::size_t{1} << 31;

constexpr int kInfiniteDistance = 1000000000;

// The search's clock runs on from one search to the next while the trees are kept; before it could run over, the
// trees are grown anew.
constexpr int kLastTimeToReviseTrees = 1 << 30;
constexpr int kStopCheckMask = (1 << 12) - 1; // the stop flag is read every 4096 ticks of the clock

// A grid whose sides both have this many cells or more gets its first flow from a grid of half its size. Below it,
// building the half-size grid and moving its flow back cost more than the shorter search saves: a working picture
// (about a thousand cells a side) takes two coarser grids, not four.
constexpr int kMinCoarsenedSide = 256;
// A grid is cut in halves while they keep this many rows, at most this many times over.
constexpr int kMinBandRows = 64;
constexpr int kMaxBandLevels = 3;
// Rows solved apart grow no tree node this many arcs or more from its terminal. Paths through such nodes mostly go
// the long way round, along a band, where the search over the joined rows finds a short way across the seam; the
// nodes wait for it. On the test photographs the steps along the paths of a first search drop by a third or more.
constexpr int kDeepestGrownApart = 32;
// A search that grows every node labels its trees after this many augmentations (see LabelTrees): a short one is
// done in less time than the labelling takes.
constexpr int kAugmentationsBeforeLabels = 4096;
// A grid cut in bands of rows is halved in its columns first, at most this many times over, while it is this wide
// or wider.
constexpr int kMinSplitColumns = 2 * kMinBandRows;
constexpr int kMaxColumnLevels = 3;
// The directions of the arcs across a seam between rows, and across one between columns, from either side.
constexpr std::array<unsigned, 3> kUpwardDirections = {5, 6, 7};
constexpr std::array<unsigned, 3> kDownwardDirections = {1, 2, 3};
constexpr std::array<unsigned, 3> kLeftwardDirections = {3, 4, 7};
constexpr std::array<unsigned, 3> kRightwardDirections = {0, 1, 5};

// Capacity tests are written so that a capacity that is not a number never counts as residual capacity.
bool HasResidual(float capacity)
{
    return capacity > 0.0f;
}

// The processor time of the calling thread: the measure of a band's work that threads beside it on the same
// cores do not inflate.
double ThreadProcessorSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

} // namespace

// A node's link to its search tree: the direction of the arc to its parent (0 to 7), or one of the marks: it
// hangs directly from its terminal, its parent arc was saturated and it waits for adoption, or it belongs to no
// tree. Not a character type, so that storing one does not make the compiler read everything else anew.
enum MaxFlowGraph::Link : std::uint8_t {
    kTerminal = 8,
    kOrphan = 9,
    kNoParent = 10,
};

// One cache line: what a step of the search reads of a node, but for its link to its parent. Node{} is a cell
// without arcs that is no node; a node made without a value has none, so that the graph's memory can be taken
// without being written.
struct alignas(64) MaxFlowGraph::Node {
    float arcs[8]; // residual capacity of the arc to the neighbour in each direction; 0 without an arc
    float residual; // above 0 the residual of source -> node; below 0 its negation is that of node -> sink
    int timestamp; // time of the last computation of the distance
    int distance; // arcs from the node to its terminal
    bool isSink; // in the sink tree, else in the source tree
    bool isActive; // in the active queue, or the node being grown
    bool isNode; // a cell made a node, for the checks of the callers
};

// One search over the rows top ... bottom - 1 of the graph, which reads and writes those rows alone: the arcs to
// the rows around carry nothing and are set aside (SeamSetAside), so that the searches of other bands run on
// threads of their own beside it. Its flow is added to the graph's or the band's, as the caller says.
class MaxFlowGraph::BandSearch {
public:
    // Tree nodes too far from their terminal are not grown but put to deepNodes, when it is given. A search in the
    // columns left ... right - 1 of the rows alone, with the arcs to the columns around set aside, reads and writes
    // those columns alone.
    BandSearch(
        MaxFlowGraph& graph, int top, int bottom, int left, int right, float& flow, std::vector<Node*>* deepNodes);
    BandSearch(const BandSearch&) = delete;
    BandSearch& operator=(const BandSearch&) = delete;

    // The trees start afresh, as those of the last search revised, or as those of the halves solved apart.
    void InitializeTrees();
    void ReviseTrees(int time);
    void JoinTrees(int middle, const BandResult& upper, const BandResult& lower);
    void JoinColumns(int seam, int time);
    void Run();
    int Time() const { return m_time; }

private:
    // An arc as the node it leaves and its direction; no arc without a node.
    struct Arc {
        Node* tail;
        unsigned direction;
    };

    // One tree's part of the last augmenting path: the nodes from the middle arc's end in the tree up to the
    // terminal's child, and the smallest residual capacity on the way, the terminal arc included. It is the part of
    // the next path that starts from the same node while no link of the tree has changed since.
    struct TreePath {
        Node* start = nullptr; // null: none kept
        std::vector<Node*> nodes;
        Node* terminalChild = nullptr;
        float smallest = 0.0f;
        std::uint64_t linkChanges = 0; // the tree's count when the path was walked
    };

    Node* Neighbour(Node* node, unsigned direction) const;
    Node* Head(Arc arc) const;
    template <class Visit>
    void ForEachCell(Visit visit);
    Link& ParentLink(const Node* node);
    static float& Residual(Arc arc);
    float& ReverseResidual(Arc arc) const;
    // For a tree node and its arc to a neighbour: the residual capacity in the tree's direction (from the source,
    // or towards the sink) when the neighbour is the node's child, and when it is the node's parent.
    template <bool kSinkTree>
    float ChildwardResidual(Arc arc) const;
    template <bool kSinkTree>
    float ParentwardResidual(Arc arc) const;
    void PushFlow(Arc along, float amount) const;
    // The residual capacity of a tree node's terminal arc, in the tree's direction.
    static float TerminalResidual(const Node& node);

    void SetActive(Node* node);
    Node* NextActive();
    Arc Grow(Node* node);
    template <bool kSinkTree>
    Arc Grow(Node* node);
    void Augment(Arc middle);
    template <bool kSinkTree>
    const TreePath& PathToTerminal(Node* start);
    template <bool kSinkTree>
    void PushAlongTreePath(float amount);
    template <bool kSinkTree>
    Node* WalkToTerminal(Node* node, std::vector<Node*>& path, float& bottleneck);
    template <bool kSinkTree>
    void PushAlongPath(std::span<Node* const> path, Node* terminalChild, float amount);
    static float Demand(const Node& node);
    int Depth(Node* node);
    void SendDemandsUpTrees();
    template <bool kSinkTree>
    void SendToOtherTerminal(Node* node);
    void HangFromTerminal(Node* node);
    void TickClock();
    void Adopt();
    void LabelTrees();
    void AdoptByLabels();
    void QueueByLabel(Node* orphan);
    template <bool kSinkTree>
    void ProcessLabelledOrphan(Node* orphan);
    bool HangsFromTerminal(Node* node, int lowestOrphanLabel);
    template <bool kSinkTree>
    void OrphanChildrenLabelledBelow(Node* node, int label);
    void ProcessOrphan(Node* orphan);
    template <bool kSinkTree>
    void ProcessOrphan(Node* orphan);
    template <bool kSinkTree, bool kFeeding, class Visit>
    void ForEachTreeNeighbour(Node* node, Visit visit);
    template <bool kSinkTree>
    void ReleaseNeighbours(Node* node, std::vector<Node*>& orphans);
    int DistanceToTerminal(Node* node);
    void StampChain(int distance, int time);
    void SetOrphan(Node* node, std::vector<Node*>& list);

    Node* const m_nodes; // the graph's cells, from the first of its frame
    Link* const m_parents;
    const std::array<std::ptrdiff_t, 8> m_offsets;
    const std::size_t m_stride;
    Node* const m_first; // the band's cells, its rows' frame cells included
    Node* const m_end;
    const int m_left; // the columns searched
    const int m_right;
    const std::atomic<bool>* const m_stop;
    const std::span<Node*> m_active; // the queue of nodes to grow, a ring from m_activeFirst
    std::vector<Node*> m_path; // the tree nodes of a path to the other terminal, from the node outwards
    // The augmenting path's parts in the source tree and in the sink tree, and the count of the links of tree nodes
    // that changed (to another parent, to an orphan, to the terminal) in each tree.
    std::array<TreePath, 2> m_treePaths;
    std::array<std::uint64_t, 2> m_linkChanges{};
    // The orphans of the current augmentation, in the order they were found, and those of the adoption under
    // way, first in first out (in trees with labels, those that the orphan being adopted makes).
    std::vector<Node*> m_pathOrphans;
    std::vector<Node*> m_adoptionOrphans;
    // The nodes of the last chain to the terminal whose distances were not cached, from the start upwards.
    std::vector<Node*> m_chain;
    // Tree nodes whose terminal arc leads to the other terminal after a change of the terminal capacities.
    std::vector<Node*> m_crossingNodes;
    // Tree nodes with demands to pass up their trees, by their depth.
    std::vector<std::vector<Node*>> m_depths;
    // Trees with labels (see LabelTrees): the orphans of an adoption by their labels, up to the highest queued.
    bool m_labelled = false;
    std::vector<std::vector<Node*>> m_orphansByLabel;
    std::size_t m_highestOrphanLabel = 0;
    int m_augmentations = 0;
    float& m_flow;
    std::vector<Node*>* const m_deepNodes; // null: every node is grown
    std::size_t m_activeFirst = 0;
    std::size_t m_activeCount = 0;
    int m_time = 0;
};

// The arcs between a row and the row above it (or a column and the column left of it) carry nothing while the parts
// on either side are solved apart: their capacities wait here, and links of the trees across them are cut (the nodes
// wait for adoption).
class MaxFlowGraph::SeamSetAside {
public:
    // The seam runs along count cells from first, step apart, each with the arcs in the directions back to the cells
    // offset before them, which have the arcs in the directions forth.
    struct Line {
        std::size_t first;
        std::size_t count;
        std::size_t step;
        std::size_t offset;
        std::array<unsigned, 3> back;
        std::array<unsigned, 3> forth;
    };

    // The seam above the row in the columns left ... right - 1.
    static Line AboveRow(const MaxFlowGraph& graph, int row, int left, int right);
    static Line LeftOfColumn(const MaxFlowGraph& graph, int column);

    SeamSetAside(MaxFlowGraph& graph, const Line& line);
    SeamSetAside(const SeamSetAside&) = delete;
    SeamSetAside& operator=(const SeamSetAside&) = delete;
    ~SeamSetAside();

private:
    // Calls visit(cell, direction) for every arc across the seam, from either side. The arcs that leave the line past
    // its ends cross the seam around it (between strips of the columns): that seam sets them aside, and the
    // searches on its other side read them while this one is restored.
    template <class Visit>
    void ForEachArc(Visit visit);

    MaxFlowGraph& m_graph;
    const Line m_line;
    std::vector<float> m_capacities;
};

// The searches of a solve in parts: those of the bands the halving ends with, and that of each pair of halves over
// their joined rows (or columns) once both are solved, up to the search over the whole grid. A wide grid is halved
// in its columns first, into strips, and each strip in its rows. A few workers, one for each core the process may
// use, take the bands, first those on the longest chain of searches up to the whole grid in the last search: the
// search over the joined rows of one strip may take most of a solve, and the other workers go on with the other
// strips' bands beside it. The worker that finishes the second of two halves goes on with their join. Every search is
// the same whichever worker makes it and whenever, and so is the cut.
class MaxFlowGraph::BandSchedule {
public:
    BandSchedule(MaxFlowGraph& graph, bool reviseTrees);
    BandSchedule(const BandSchedule&) = delete;
    BandSchedule& operator=(const BandSchedule&) = delete;

    // Returns the clock of the search over the whole grid; throws what a search threw.
    int Run();

private:
    // The halving as a heap: the whole grid first, the halves of part i at 2i + 1 and 2i + 2.
    struct Part {
        int top = 0;
        int bottom = 0;
        int left = 0;
        int right = 0;
        int middle = 0; // the row where the halves meet (the column, for strips of the columns)
        std::atomic<int> halvesLeft{2};
        BandResult result;
        std::optional<SeamSetAside> seam; // the arcs between the halves while they are solved apart
    };

    void Work();
    void SolveBand(std::size_t part);
    void JoinHalves(std::size_t part);
    void JoinColumns(std::size_t part);
    static int Depth(std::size_t part) { return static_cast<int>(std::bit_width(part + 1)) - 1; }
    bool SplitsColumns(std::size_t part) const { return Depth(part) < m_columnLevels; }
    // The seconds of the band's search and of the joins up to the whole grid's in the last search.
    double SecondsOnTheWayUp(std::size_t band) const;
    // The whole grid's search adds to the graph's flow. It grows every node, and so do those of the strips and of
    // their joins: the searches across the seams between strips find only the short ways across them.
    float& FlowOf(std::size_t part) { return part == 0 ? m_graph.m_flow : m_parts[part].result.flow; }
    std::vector<Node*>* DeepNodesOf(std::size_t part)
    {
        return Depth(part) <= m_columnLevels ? nullptr : &m_parts[part].result.deepNodes;
    }

    MaxFlowGraph& m_graph;
    const bool m_reviseTrees;
    const int m_columnLevels;
    const std::size_t m_firstBand; // the parts from here on are the bands
    const std::unique_ptr<Part[]> m_parts;
    std::vector<std::size_t> m_bandOrder;
    std::atomic<std::size_t> m_nextBand{0};
    std::atomic<bool> m_failed{false};
    std::mutex m_failureMutex;
    std::exception_ptr m_failure;
};

MaxFlowGraph::MaxFlowGraph(AllocationErrorCallback errorCallback) : m_errorCallback(errorCallback) {}

MaxFlowGraph::~MaxFlowGraph() = default;

template <class Work>
auto MaxFlowGraph::ReportingMemoryFailure(Work work) -> decltype(work())
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        if (m_errorCallback)
            m_errorCallback("Not enough memory!");
        throw;
    }
}

void MaxFlowGraph::Reset(int width, int height)
{
    assert(width >= 0 && height >= 0);
    ReportingMemoryFailure([&] {
        const std::size_t stride = static_cast<std::size_t>(width) + 2;
        const std::size_t rows = static_cast<std::size_t>(height) + 2;
        if (rows > kMaxCells / stride)
            throw std::bad_alloc();
        // The buffers are made without values and filled in bands on threads of their own: the first touch of
        // some ten thousand fresh pages takes longer than anything else in building a graph. The queues are
        // written before they are read.
        const std::size_t cells = stride * rows;
        m_nodes.clear();
        m_parents.clear();
        m_queues.clear();
        m_nodes.resize(cells);
        m_parents.resize(cells);
        m_queues.resize(cells);
        ForEachBand(cells, [this](std::size_t begin, std::size_t end) {
            std::fill(m_nodes.begin() + begin, m_nodes.begin() + end, Node{});
            std::fill(m_parents.begin() + begin, m_parents.begin() + end, kNoParent);
        });
    });
    m_stride = width + 2;
    for (unsigned direction = 0; direction < 8; ++direction)
        m_offsets[direction] = std::ptrdiff_t{kDirectionY[direction]} * m_stride + kDirectionX[direction];
    m_flow = 0.0f;
    m_treesAreMaximal = false;
    m_partSeconds.clear();
}

MaxFlowGraph::NodeId MaxFlowGraph::AddNode(int x, int y)
{
    assert(x >= 0 && x < m_stride - 2 && y >= 0);
    const auto node = static_cast<NodeId>((y + 1) * m_stride + x + 1);
    assert(node < m_nodes.size() - m_stride);
    m_nodes[node].isNode = true;
    return node;
}

// A graph of a working picture takes some millions of edges: the direction is looked up, not searched for.
void MaxFlowGraph::AddEdge(NodeId from, int dx, int dy, float capacity, float reverseCapacity)
{
    assert(dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 && (dx != 0 || dy != 0));
    const unsigned direction = kDirectionOfStep[dy + 1][dx + 1];
    Node& tail = m_nodes[from];
    Node& head = *Neighbour(&tail, direction);
    assert(tail.isNode && head.isNode);
    tail.arcs[direction] = capacity;
    head.arcs[kOpposite[direction]] = reverseCapacity;
}

void MaxFlowGraph::SetArc(NodeId from, int dx, int dy, float capacity)
{
    assert(dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 && (dx != 0 || dy != 0));
    Node& tail = m_nodes[from];
    assert(tail.isNode);
    tail.arcs[kDirectionOfStep[dy + 1][dx + 1]] = capacity;
}

void MaxFlowGraph::SetTerminalWeights(NodeId node, float sourceCapacity, float sinkCapacity)
{
    SetTerminalWeights(node, sourceCapacity, sinkCapacity, m_flow);
}

void MaxFlowGraph::SetTerminalWeights(NodeId node, float sourceCapacity, float sinkCapacity, float& bandFlow)
{
    bandFlow += std::min(sourceCapacity, sinkCapacity);
    m_nodes[node].residual = sourceCapacity - sinkCapacity;
}

// The residual terminal capacities both ways, each with its addition: what both can carry goes from the source
// to the sink at once, as in SetTerminalWeights. A capacity left negative does no harm: adding the same amount to
// both of a node's terminal capacities adds it to every cut, and leaves the minimum cut where it was.
void MaxFlowGraph::AddTerminalWeights(NodeId node, float sourceCapacity, float sinkCapacity)
{
    AddTerminalWeights(node, sourceCapacity, sinkCapacity, m_flow);
}

void MaxFlowGraph::AddTerminalWeights(NodeId node, float sourceCapacity, float sinkCapacity, float& bandFlow)
{
    bandFlow += AddTerminalWeights(m_nodes[node], sourceCapacity, sinkCapacity);
}

float MaxFlowGraph::AddTerminalWeights(Node& n, float sourceCapacity, float sinkCapacity)
{
    sourceCapacity += std::max(n.residual, 0.0f);
    sinkCapacity += std::max(-n.residual, 0.0f);
    n.residual = sourceCapacity - sinkCapacity;
    return std::min(sourceCapacity, sinkCapacity);
}

MaxFlowGraph::Segment MaxFlowGraph::WhatSegment(NodeId node) const
{
    return m_parents[node] != kNoParent && !m_nodes[node].isSink ? SOURCE : SINK;
}

inline MaxFlowGraph::Node* MaxFlowGraph::Neighbour(Node* node, unsigned direction) const
{
    return node + m_offsets[direction];
}

inline MaxFlowGraph::Node* MaxFlowGraph::BandSearch::Neighbour(Node* node, unsigned direction) const
{
    return node + m_offsets[direction];
}

// Calls visit(node) for the cells of the searched rows and columns, row by row.
template <class Visit>
void MaxFlowGraph::BandSearch::ForEachCell(Visit visit)
{
    for (Node* row = m_first + 1; row != m_end + 1; row += m_stride)
        for (Node* node = row + m_left; node != row + m_right; ++node)
            visit(*node);
}

inline MaxFlowGraph::Node* MaxFlowGraph::BandSearch::Head(Arc arc) const
{
    return Neighbour(arc.tail, arc.direction);
}

inline MaxFlowGraph::Link& MaxFlowGraph::BandSearch::ParentLink(const Node* node)
{
    return m_parents[node - m_nodes];
}

inline float& MaxFlowGraph::BandSearch::Residual(Arc arc)
{
    return arc.tail->arcs[arc.direction];
}

inline float& MaxFlowGraph::BandSearch::ReverseResidual(Arc arc) const
{
    return Head(arc)->arcs[kOpposite[arc.direction]];
}

template <bool kSinkTree>
float MaxFlowGraph::BandSearch::ChildwardResidual(Arc arc) const
{
    return kSinkTree ? ReverseResidual(arc) : Residual(arc);
}

template <bool kSinkTree>
float MaxFlowGraph::BandSearch::ParentwardResidual(Arc arc) const
{
    return kSinkTree ? Residual(arc) : ReverseResidual(arc);
}

void MaxFlowGraph::BandSearch::PushFlow(Arc along, float amount) const
{
    Residual(along) -= amount;
    ReverseResidual(along) += amount;
}

float MaxFlowGraph::BandSearch::TerminalResidual(const Node& node)
{
    return node.isSink ? -node.residual : node.residual;
}

// The search works on one tree at a time; each tree gets its own copy of the work, without the choice between
// the directions in every step.
MaxFlowGraph::BandSearch::Arc MaxFlowGraph::BandSearch::Grow(Node* node)
{
    return node->isSink ? Grow<true>(node) : Grow<false>(node);
}

void MaxFlowGraph::BandSearch::ProcessOrphan(Node* orphan)
{
    if (orphan->isSink)
        ProcessOrphan<true>(orphan);
    else
        ProcessOrphan<false>(orphan);
}

float MaxFlowGraph::MaxFlow()
{
    ReportingMemoryFailure([this] { Solve(); });
    return m_flow;
}

void MaxFlowGraph::Solve()
{
    // Trees left by a search that did not finish are of no use.
    const bool reviseTrees = m_treesAreMaximal && m_time < kLastTimeToReviseTrees;
    m_treesAreMaximal = false;
    if (!reviseTrees)
        PushFlowOfCoarseGrid();
    m_time = BandSchedule(*this, reviseTrees).Run();
    m_treesAreMaximal = true;
}

void MaxFlowGraph::BandSearch::Run()
{
    // After an augmentation the node that found the path is grown again before any other.
    Node* current = nullptr;
    for (;;) {
        Node* node = current;
        if (node) {
            node->isActive = false;
            if (ParentLink(node) == kNoParent)
                node = nullptr;
        }
        if (!node && !(node = NextActive()))
            return;
        if (m_deepNodes && node->distance >= kDeepestGrownApart) {
            m_deepNodes->push_back(node);
            current = nullptr;
            continue;
        }

        const Arc middle = Grow(node);
        TickClock();
        if (middle.tail) {
            node->isActive = true; // keeps it out of the queue while it is the current node
            current = node;
            Augment(middle);
            Adopt();
            if (++m_augmentations == kAugmentationsBeforeLabels && !m_deepNodes)
                LabelTrees();
        } else {
            current = nullptr;
        }
    }
}

// Paths of a search over a large grid are long, and most of the work goes into walking them. A grid of 2 x 2 blocks
// of cells carries the flow over long distances with a quarter of the nodes and half the steps a path (and gets its
// own first flow from a grid coarser still). Its flow from one block to the next, put on the arcs between their
// cells, is flow along the arcs of this grid, which moves no minimum cut (see BandLevels); the search then only has
// to complete and correct it. Cells whose terminal capacity is not finite, and arcs of infinite capacity, stay out
// of it.
void MaxFlowGraph::PushFlowOfCoarseGrid()
{
    const int width = m_stride - 2;
    const int height = Rows();
    if (std::min(width, height) < kMinCoarsenedSide)
        return;
    MaxFlowGraph coarse;
    coarse.Reset((width + 1) / 2, (height + 1) / 2);
    coarse.m_stop = m_stop;
    auto isCoarsened = [](const Node& cell) { return cell.isNode && std::isfinite(cell.residual); };
    auto blockOf = [&](int x, int y) -> Node& {
        return coarse.m_nodes[static_cast<std::size_t>(y / 2 + 1) * coarse.m_stride + x / 2 + 1];
    };
    // Every arc between coarsened cells of two blocks from the cells of rows top ... bottom - 1: the cell, the
    // arc's direction, the cell's block and the direction to the other block.
    auto forEachArcBetweenBlocks = [&](int top, int bottom, auto visit) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x) {
                Node& cell = m_nodes[static_cast<std::size_t>(y + 1) * m_stride + x + 1];
                if (!isCoarsened(cell))
                    continue;
                Node& block = blockOf(x, y);
                const ArcsOutOfBlock& out = kArcsOutOfBlock[y % 2][x % 2];
                for (unsigned arc = 0; arc < out.count; ++arc) {
                    const auto [direction, blockDirection] = out.arcs[arc];
                    const float capacity = cell.arcs[direction];
                    if (HasResidual(capacity) && !std::isinf(capacity) && isCoarsened(*Neighbour(&cell, direction)))
                        visit(cell, direction, block, blockDirection);
                }
            }
    };
    // A block's sums take its cells in raster order, whichever band of block rows it lies in. The blocks' capacities
    // before the solve tell the flow between them after it: each band keeps those of its blocks (the frame rows go
    // with the first and the last band), so that the fresh buffer is written on the bands' threads.
    const int blockRows = coarse.Rows();
    std::vector<std::array<float, 8>, LargeBufferAllocator<std::array<float, 8>>> capacities(coarse.m_nodes.size());
    ForEachBand(static_cast<std::size_t>(blockRows), BandCount(coarse.m_nodes.size()),
        [&](std::size_t, std::size_t firstBlockRow, std::size_t endBlockRow) {
            const int top = 2 * static_cast<int>(firstBlockRow);
            const int bottom = std::min(2 * static_cast<int>(endBlockRow), height);
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < width; ++x)
                    if (const Node& cell = m_nodes[static_cast<std::size_t>(y + 1) * m_stride + x + 1];
                        isCoarsened(cell)) {
                        Node& block = blockOf(x, y);
                        block.isNode = true;
                        block.residual += cell.residual;
                    }
            forEachArcBetweenBlocks(
                top, bottom, [](Node& cell, unsigned direction, Node& block, unsigned blockDirection) {
                    block.arcs[blockDirection] += cell.arcs[direction];
                });
            const auto blockStride = static_cast<std::size_t>(coarse.m_stride);
            const std::size_t first = firstBlockRow == 0 ? 0 : (firstBlockRow + 1) * blockStride;
            const std::size_t end = endBlockRow == static_cast<std::size_t>(blockRows)
                ? capacities.size()
                : (endBlockRow + 1) * blockStride;
            for (std::size_t block = first; block < end; ++block)
                std::copy_n(coarse.m_nodes[block].arcs, 8, capacities[block].begin());
        });
    coarse.Solve();
    // This grid's parts have not been timed yet: those of the half-size grid over the same cells order them, the
    // parts of the halving deeper than its own taking the time of their part at its deepest level.
    const int coarseLevels = coarse.PartLevels();
    m_partSeconds.resize((std::size_t{2} << PartLevels()) - 1);
    for (std::size_t part = 0; part < m_partSeconds.size(); ++part) {
        const int levelsBelow = std::max(0, static_cast<int>(std::bit_width(part + 1)) - 1 - coarseLevels);
        m_partSeconds[part] = coarse.m_partSeconds[((part + 1) >> levelsBelow) - 1];
    }
    // The flow between two blocks fills the arcs between their cells one after the other.
    for (std::size_t block = 0; block < capacities.size(); ++block)
        for (unsigned direction = 0; direction < 8; ++direction)
            capacities[block][direction] -= coarse.m_nodes[block].arcs[direction];
    // The graph's flow is summed in a local: stores to the cells might otherwise be taken to change it.
    float flow = m_flow;
    forEachArcBetweenBlocks(0, height, [&](Node& cell, unsigned direction, Node& block, unsigned blockDirection) {
        float& blockFlow = capacities[static_cast<std::size_t>(&block - coarse.m_nodes.data())][blockDirection];
        if (HasResidual(blockFlow)) {
            const float amount = std::min(cell.arcs[direction], blockFlow);
            PushAlongArc(&cell, direction, amount, flow);
            blockFlow -= amount;
        }
    });
    m_flow = flow;
}

// Flow along an arc alone: the tail's capacity to the sink and the head's from the source grow by the amount, which
// adds it to every cut; the flow counts it once more.
void MaxFlowGraph::PushAlongArc(Node* tail, unsigned direction, float amount, float& flow)
{
    Node* head = Neighbour(tail, direction);
    tail->arcs[direction] -= amount;
    head->arcs[kOpposite[direction]] += amount;
    flow += AddTerminalWeights(*tail, 0.0f, amount);
    flow += AddTerminalWeights(*head, amount, 0.0f);
    flow -= amount;
}

int MaxFlowGraph::Rows() const
{
    return m_stride == 0 ? 0 : static_cast<int>(m_nodes.size()) / m_stride - 2;
}

// Much of the flow of a search runs along short paths, from fresh trees as from revised ones. A tall grid is
// therefore cut in two halves, each solved apart from the other, beside it on another core (and cut in two again while
// its halves are tall enough); the search over the whole grid then goes on from their flow and their search trees, and
// only has to carry what crosses the middle. Flow along the arcs moves no minimum cut (the terminal capacities take up
// what the arcs carry), and the source side that the search ends with is the smallest minimum cut whatever flow it
// started from. How the grid is cut depends on its height alone, not on the machine.
int MaxFlowGraph::BandLevels() const
{
    int levels = 0;
    while (levels < kMaxBandLevels && Rows() >> (levels + 1) >= kMinBandRows)
        ++levels;
    return levels;
}

// A grid cut in bands of rows that is wide enough is halved in its columns first: the search over joined rows is long
// where long paths run down the picture, and narrower strips shorten it and take it to several cores, while few
// paths cross the columns between the strips.
int MaxFlowGraph::ColumnLevels() const
{
    int levels = 0;
    while (BandLevels() > 0 && levels < kMaxColumnLevels && (m_stride - 2) >> levels >= kMinSplitColumns)
        ++levels;
    return levels;
}

int MaxFlowGraph::PartLevels() const
{
    return BandLevels() + ColumnLevels();
}

MaxFlowGraph::BandSchedule::BandSchedule(MaxFlowGraph& graph, bool reviseTrees)
    : m_graph(graph),
      m_reviseTrees(reviseTrees),
      m_columnLevels(graph.ColumnLevels()),
      m_firstBand((std::size_t{1} << graph.PartLevels()) - 1),
      m_parts(std::make_unique<Part[]>(2 * m_firstBand + 1))
{
    m_parts[0].bottom = graph.Rows();
    m_parts[0].right = graph.m_stride - 2;
    for (std::size_t part = 0; part < m_firstBand; ++part) {
        Part& whole = m_parts[part];
        for (Part* half : {&m_parts[2 * part + 1], &m_parts[2 * part + 2]}) {
            half->top = whole.top;
            half->bottom = whole.bottom;
            half->left = whole.left;
            half->right = whole.right;
        }
        if (SplitsColumns(part)) {
            whole.middle = whole.left + (whole.right - whole.left) / 2;
            m_parts[2 * part + 1].right = m_parts[2 * part + 2].left = whole.middle;
            whole.seam.emplace(graph, SeamSetAside::LeftOfColumn(graph, whole.middle));
        } else {
            whole.middle = whole.top + (whole.bottom - whole.top) / 2;
            m_parts[2 * part + 1].bottom = m_parts[2 * part + 2].top = whole.middle;
            whole.seam.emplace(graph, SeamSetAside::AboveRow(graph, whole.middle, whole.left, whole.right));
        }
    }
    const std::size_t parts = 2 * m_firstBand + 1;
    if (graph.m_partSeconds.size() != parts)
        graph.m_partSeconds.assign(parts, 0.0);
    m_bandOrder.resize(parts - m_firstBand);
    std::iota(m_bandOrder.begin(), m_bandOrder.end(), m_firstBand);
    // Ties keep the order from the top down: a stable sort would take a buffer of its own.
    std::sort(m_bandOrder.begin(), m_bandOrder.end(), [&](std::size_t a, std::size_t b) {
        const double secondsOfA = SecondsOnTheWayUp(a);
        const double secondsOfB = SecondsOnTheWayUp(b);
        return secondsOfA > secondsOfB || (secondsOfA == secondsOfB && a < b);
    });
}

double MaxFlowGraph::BandSchedule::SecondsOnTheWayUp(std::size_t band) const
{
    double seconds = 0.0;
    for (std::size_t part = band; part > 0; part = (part - 1) / 2)
        seconds += m_graph.m_partSeconds[part];
    return seconds;
}

int MaxFlowGraph::BandSchedule::Run()
{
    {
        const std::size_t workers = std::min<std::size_t>(std::max(UsableCores(), 1U), m_bandOrder.size());
        std::vector<CPassThread> threads;
        try {
            threads.reserve(workers - 1);
            for (std::size_t worker = 1; worker < workers; ++worker)
                threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: the workers there are take all the bands.
        } catch (...) {
            m_failed.store(true, std::memory_order_relaxed);
            throw;
        }
        Work();
    }
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (m_firstBand > 0)
        JoinHalves(0);
    return m_parts[0].result.time;
}

void MaxFlowGraph::BandSchedule::Work()
{
    try {
        while (!m_failed.load(std::memory_order_relaxed)) {
            const std::size_t next = m_nextBand.fetch_add(1, std::memory_order_relaxed);
            if (next >= m_bandOrder.size())
                return;
            std::size_t part = m_bandOrder[next];
            SolveBand(part);
            // The halves' searches wrote the rows the join reads: the count orders them before it. The whole grid
            // is joined once every worker is done.
            while (part > 0 && m_parts[(part - 1) / 2].halvesLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                part = (part - 1) / 2;
                if (part > 0)
                    JoinHalves(part);
            }
        }
    } catch (...) {
        const std::lock_guard lock(m_failureMutex);
        if (!m_failure)
            m_failure = std::current_exception();
        m_failed.store(true, std::memory_order_relaxed);
    }
}

void MaxFlowGraph::BandSchedule::SolveBand(std::size_t part)
{
    const double start = ThreadProcessorSeconds();
    const Part& band = m_parts[part];
    BandSearch search(m_graph, band.top, band.bottom, band.left, band.right, FlowOf(part), DeepNodesOf(part));
    if (m_reviseTrees)
        search.ReviseTrees(m_graph.m_time);
    else
        search.InitializeTrees();
    search.Run();
    m_parts[part].result.time = search.Time();
    m_graph.m_partSeconds[part] = ThreadProcessorSeconds() - start;
}

void MaxFlowGraph::BandSchedule::JoinHalves(std::size_t part)
{
    if (SplitsColumns(part)) {
        JoinColumns(part);
        return;
    }
    const double start = ThreadProcessorSeconds();
    Part& whole = m_parts[part];
    const BandResult& upper = m_parts[2 * part + 1].result;
    const BandResult& lower = m_parts[2 * part + 2].result;
    whole.seam.reset();
    float& flow = FlowOf(part);
    flow += upper.flow + lower.flow;
    BandSearch search(m_graph, whole.top, whole.bottom, whole.left, whole.right, flow, DeepNodesOf(part));
    search.JoinTrees(whole.middle, upper, lower);
    search.Run();
    whole.result.time = search.Time();
    m_graph.m_partSeconds[part] = ThreadProcessorSeconds() - start;
}

// The strips on either side of the seam grew their trees whole but for the ways across it.
void MaxFlowGraph::BandSchedule::JoinColumns(std::size_t part)
{
    const double start = ThreadProcessorSeconds();
    Part& whole = m_parts[part];
    const BandResult& left = m_parts[2 * part + 1].result;
    const BandResult& right = m_parts[2 * part + 2].result;
    whole.seam.reset();
    float& flow = FlowOf(part);
    flow += left.flow + right.flow;
    BandSearch search(m_graph, whole.top, whole.bottom, whole.left, whole.right, flow, nullptr);
    search.JoinColumns(whole.middle, std::max(left.time, right.time));
    search.Run();
    whole.result.time = search.Time();
    m_graph.m_partSeconds[part] = ThreadProcessorSeconds() - start;
}

MaxFlowGraph::SeamSetAside::Line MaxFlowGraph::SeamSetAside::AboveRow(
    const MaxFlowGraph& graph, int row, int left, int right)
{
    const auto stride = static_cast<std::size_t>(graph.m_stride);
    return {(static_cast<std::size_t>(row) + 1) * stride + static_cast<std::size_t>(left) + 1,
        static_cast<std::size_t>(right - left), 1, stride, kUpwardDirections, kDownwardDirections};
}

// The frame's rows take part: their cells have no arcs.
MaxFlowGraph::SeamSetAside::Line MaxFlowGraph::SeamSetAside::LeftOfColumn(const MaxFlowGraph& graph, int column)
{
    const auto stride = static_cast<std::size_t>(graph.m_stride);
    return {static_cast<std::size_t>(column) + 1, graph.m_nodes.size() / stride, stride, 1, kLeftwardDirections,
        kRightwardDirections};
}

MaxFlowGraph::SeamSetAside::SeamSetAside(MaxFlowGraph& graph, const Line& line) : m_graph(graph), m_line(line)
{
    m_capacities.reserve(line.back.size() * 2 * line.count);
    ForEachArc([this](std::size_t cell, unsigned direction) {
        float& capacity = m_graph.m_nodes[cell].arcs[direction];
        m_capacities.push_back(capacity);
        capacity = 0.0f;
        if (Link& parent = m_graph.m_parents[cell]; parent == static_cast<Link>(direction))
            parent = kOrphan;
    });
}

// The arcs carried nothing while they were set aside: they get their capacities back.
MaxFlowGraph::SeamSetAside::~SeamSetAside()
{
    auto capacity = m_capacities.begin();
    ForEachArc([&](std::size_t cell, unsigned direction) { m_graph.m_nodes[cell].arcs[direction] = *capacity++; });
}

template <class Visit>
void MaxFlowGraph::SeamSetAside::ForEachArc(Visit visit)
{
    for (std::size_t i = 0, cell = m_line.first; i < m_line.count; ++i, cell += m_line.step) {
        auto leavesLine = [&](unsigned direction) {
            const int along = m_line.step == 1 ? kDirectionX[direction] : kDirectionY[direction];
            return (i == 0 && along < 0) || (i + 1 == m_line.count && along > 0);
        };
        for (const unsigned direction : m_line.back)
            if (!leavesLine(direction))
                visit(cell, direction);
        for (const unsigned direction : m_line.forth)
            if (!leavesLine(direction))
                visit(cell - m_line.offset, direction);
    }
}

// A node is in the queue at most once at a time: the queues' cells of the band's rows hold it. The graph's queues
// are laid out column by column at the top of the halving and row by row below it: the columns
// left ... right - 1 of all rows take the cells of their share of the queues, and their rows top ... bottom - 1 the
// cells of those rows' share of that. Searches side by side, in columns or in rows apart, take parts of their own.
MaxFlowGraph::BandSearch::BandSearch(
    MaxFlowGraph& graph, int top, int bottom, int left, int right, float& flow, std::vector<Node*>* deepNodes)
    : m_nodes(graph.m_nodes.data()),
      m_parents(graph.m_parents.data()),
      m_offsets(graph.m_offsets),
      m_stride(static_cast<std::size_t>(graph.m_stride)),
      m_first(m_nodes + (static_cast<std::size_t>(top) + 1) * m_stride),
      m_end(m_nodes + (static_cast<std::size_t>(bottom) + 1) * m_stride),
      m_left(left),
      m_right(right),
      m_stop(graph.m_stop),
      m_active(graph.m_queues.data() + m_stride + static_cast<std::size_t>(graph.Rows()) * left
              + static_cast<std::size_t>(top) * static_cast<std::size_t>(right - left),
          static_cast<std::size_t>(bottom - top) * static_cast<std::size_t>(right - left)),
      m_flow(flow),
      m_deepNodes(deepNodes)
{}

// The trees of two halves solved apart are kept, each maximal within its half but for the nodes it left: only those
// and the tree nodes next to the middle, whose arcs across it carry nothing yet, are grown again (those in the
// search's columns). The clock goes on from the later of the halves'.
void MaxFlowGraph::BandSearch::JoinTrees(int middle, const BandResult& upper, const BandResult& lower)
{
    m_time = std::max(upper.time, lower.time);
    auto inColumns = [this](const Node* node) {
        const auto x = static_cast<int>(static_cast<std::size_t>(node - m_nodes) % m_stride) - 1;
        return x >= m_left && x < m_right;
    };
    Node* const end = m_nodes + (static_cast<std::size_t>(middle) + 2) * m_stride;
    for (Node* row = end - 2 * m_stride; row != end; row += m_stride)
        for (Node* node = row + 1 + m_left; node != row + 1 + m_right; ++node)
            if (ParentLink(node) != kNoParent)
                SetActive(node);
    for (const BandResult* half : {&upper, &lower})
        for (Node* node : half->deepNodes)
            if (inColumns(node) && ParentLink(node) != kNoParent)
                SetActive(node);
}

// The trees of the columns on either side of the seam, solved apart, are whole but for the ways across it.
void MaxFlowGraph::BandSearch::JoinColumns(int seam, int time)
{
    m_time = time;
    for (Node* node = m_first + seam; node < m_end; node += m_stride)
        for (Node* cell : {node, node + 1})
            if (ParentLink(cell) != kNoParent)
                SetActive(cell);
}

void MaxFlowGraph::BandSearch::InitializeTrees()
{
    m_time = 0;
    ForEachCell([this](Node& node) {
        node.isActive = false;
        node.timestamp = m_time;
        if (HasResidual(node.residual) || HasResidual(-node.residual)) {
            node.isSink = node.residual < 0.0f;
            ParentLink(&node) = kTerminal;
            node.distance = 1;
            SetActive(&node);
        } else {
            ParentLink(&node) = kNoParent;
        }
    });
}

// The trees of the last search, which no node could extend, are kept for the changed terminal capacities: every
// node with residual capacity from the source or to the sink is made a child of that terminal; a node that lost its
// terminal arc is adopted or freed like any orphan. A node whose terminal arc now leads to the other terminal stays
// in its tree while it has a parent there (the one it hangs from, or one that adoption finds for a child of the
// terminal): its path to its own terminal is an augmenting path already, and moving it to the other tree would
// orphan all its children. The demands of such nodes go up their trees together first, and what is left along the
// path of each. Nodes are grown again only where a tree may extend now: a node that changed trees and the
// nodes of its old tree that reach it, and the neighbours of freed orphans. The search that follows ends with the
// cut that fresh trees give (the nodes the source still reaches), and spares the regrowing of trees over the whole
// graph.
void MaxFlowGraph::BandSearch::ReviseTrees(int time)
{
    m_time = time + 1;
    m_crossingNodes.clear();
    ForEachCell([this](Node& node) {
        const bool fromSource = HasResidual(node.residual);
        if (!fromSource && !HasResidual(-node.residual)) {
            // A node cut off from its parent in another band is an orphan already.
            if (ParentLink(&node) == kTerminal || ParentLink(&node) == kOrphan)
                SetOrphan(&node, m_pathOrphans);
            return;
        }
        const bool isSink = !fromSource;
        if (ParentLink(&node) != kNoParent && node.isSink != isSink) {
            // One that hung from its terminal looks for a parent in its tree like any orphan.
            if (ParentLink(&node) >= kTerminal)
                SetOrphan(&node, m_pathOrphans);
            m_crossingNodes.push_back(&node);
            return;
        }
        if (ParentLink(&node) == kNoParent)
            SetActive(&node);
        HangFromTerminal(&node);
    });
    // An orphan whose own terminal arc came back later in the pass is one no more.
    std::erase_if(m_pathOrphans, [this](const Node* node) { return ParentLink(node) != kOrphan; });
    Adopt();
    SendDemandsUpTrees();
    TickClock();
    Adopt();
    for (Node* node : m_crossingNodes) {
        if (node->isSink)
            SendToOtherTerminal<true>(node);
        else
            SendToOtherTerminal<false>(node);
    }
}

// How much a tree node would send to the other terminal (its tree's terminal feeds it); below 0 what it can take
// from its own terminal.
float MaxFlowGraph::BandSearch::Demand(const Node& node)
{
    return node.isSink ? node.residual : -node.residual;
}

// Arcs from the node up its tree to its terminal, its parents' parents read from the links alone.
int MaxFlowGraph::BandSearch::Depth(Node* node)
{
    int depth = 1;
    for (Link link = ParentLink(node); link != kTerminal; link = ParentLink(node)) {
        node = Neighbour(node, link);
        ++depth;
    }
    return depth;
}

// The demands of the tree nodes whose terminal arcs lead to the other terminal go up their trees together, the
// deepest nodes first, each along one arc: a node passes on its own demand with what its children passed to it, as
// far as its parent arc takes it, and a terminal's child meets it from its terminal arc. Where many such nodes
// share their ways up, that spares walking each way once for each node. What an arc or a terminal arc cannot take
// is left to the nodes, which are orphans then.
void MaxFlowGraph::BandSearch::SendDemandsUpTrees()
{
    for (Node* node : m_crossingNodes)
        if (ParentLink(node) < kTerminal) {
            const auto depth = static_cast<std::size_t>(Depth(node));
            if (depth >= m_depths.size())
                m_depths.resize(depth + 1);
            m_depths[depth].push_back(node);
        }
    float flow = m_flow;
    for (std::size_t depth = m_depths.size(); depth-- > 2;) {
        // Parents are appended to the next level down while this one is worked off.
        for (std::size_t i = 0; i < m_depths[depth].size(); ++i) {
            Node* node = m_depths[depth][i];
            const Link link = ParentLink(node);
            const float demand = Demand(*node);
            if (link >= kTerminal || !HasResidual(demand))
                continue;
            const Arc toParent{node, link};
            const Arc fromParent{Head(toParent), kOpposite[link]};
            const Arc along = node->isSink ? toParent : fromParent;
            const float amount = std::min(demand, Residual(along));
            PushFlow(along, amount);
            node->residual += node->isSink ? -amount : amount;
            if (!HasResidual(Residual(along))) {
                SetOrphan(node, m_pathOrphans);
                m_crossingNodes.push_back(node);
            }
            Node* parent = fromParent.tail;
            flow += std::max(0.0f, std::min(-Demand(*parent), amount));
            const bool hadDemand = HasResidual(Demand(*parent));
            parent->residual += node->isSink ? amount : -amount;
            if (ParentLink(parent) == kTerminal) {
                if (!HasResidual(-Demand(*parent))) {
                    SetOrphan(parent, m_pathOrphans);
                    m_crossingNodes.push_back(parent);
                }
            } else if (!hadDemand) {
                m_depths[depth - 1].push_back(parent);
            }
        }
    }
    for (std::vector<Node*>& level : m_depths)
        level.clear();
    m_flow = flow;
}

// A tree node whose terminal arc leads to the other terminal: flow goes along its path to its own terminal until
// the arc saturates or the node leaves its tree, and then hangs it from the other terminal.
template <bool kSinkTree>
void MaxFlowGraph::BandSearch::SendToOtherTerminal(Node* node)
{
    const float sign = kSinkTree ? 1.0f : -1.0f;
    while (ParentLink(node) != kNoParent && HasResidual(sign * node->residual)) {
        m_path.clear();
        float bottleneck = sign * node->residual;
        Node* terminalChild = WalkToTerminal<kSinkTree>(node, m_path, bottleneck);
        PushAlongPath<kSinkTree>(m_path, terminalChild, bottleneck);
        node->residual -= sign * bottleneck;
        m_flow += bottleneck;
        // Distances cached before this augmentation may run through the orphans it made.
        TickClock();
        Adopt();
    }
    if (ParentLink(node) != kNoParent)
        return;
    if (HasResidual(node->residual) || HasResidual(-node->residual)) {
        SetActive(node);
        HangFromTerminal(node);
    }
}

// Often enough to stop within a few milliseconds, rarely enough to cost nothing.
void MaxFlowGraph::BandSearch::TickClock()
{
    ++m_time;
    if ((m_time & kStopCheckMask) == 0 && m_stop && m_stop->load(std::memory_order_relaxed))
        throw SolveStopped{};
}

void MaxFlowGraph::BandSearch::HangFromTerminal(Node* node)
{
    node->isSink = !HasResidual(node->residual);
    ++m_linkChanges[node->isSink];
    ParentLink(node) = kTerminal;
    node->timestamp = m_time;
    node->distance = 1;
}

// Nodes are grown first in first out, each at most once for each time it was made active.
void MaxFlowGraph::BandSearch::SetActive(Node* node)
{
    if (node->isActive)
        return;
    node->isActive = true;
    std::size_t last = m_activeFirst + m_activeCount++;
    if (last >= m_active.size())
        last -= m_active.size();
    m_active[last] = node;
}

// The next active node that still belongs to a tree; none when none is left.
MaxFlowGraph::Node* MaxFlowGraph::BandSearch::NextActive()
{
    while (m_activeCount > 0) {
        Node* node = m_active[m_activeFirst];
        if (++m_activeFirst == m_active.size())
            m_activeFirst = 0;
        --m_activeCount;
        node->isActive = false;
        if (ParentLink(node) != kNoParent)
            return node;
    }
    return nullptr;
}

// Extends the node's tree over its free neighbours; returns the arc from the source tree to the sink tree when
// the node touches the other tree, else no arc.
template <bool kSinkTree>
MaxFlowGraph::BandSearch::Arc MaxFlowGraph::BandSearch::Grow(Node* node)
{
    for (unsigned direction = 0; direction < 8; ++direction) {
        const Arc arc{node, direction};
        if (!HasResidual(ChildwardResidual<kSinkTree>(arc)))
            continue;
        Node* head = Head(arc);
        const auto back = static_cast<Link>(kOpposite[direction]);
        if (ParentLink(head) == kNoParent) {
            head->isSink = kSinkTree;
            ParentLink(head) = back;
            head->timestamp = node->timestamp;
            head->distance = node->distance + 1;
            SetActive(head);
        } else if (head->isSink != kSinkTree) {
            return kSinkTree ? Arc{head, back} : arc;
        } else if (head->timestamp <= node->timestamp && head->distance > node->distance) {
            // A shorter way to the terminal.
            ++m_linkChanges[kSinkTree];
            ParentLink(head) = back;
            head->timestamp = node->timestamp;
            head->distance = node->distance + 1;
        }
    }
    return {nullptr, 0};
}

// The path is walked once to find its bottleneck; the walk notes its nodes, so that the flow is pushed without
// following the parents again. Where paths run along a corridor of small capacities, most augmentations saturate
// an arc in one tree and the next path from the same node takes the same way in the other: that part is not walked
// again.
void MaxFlowGraph::BandSearch::Augment(Arc middle)
{
    const TreePath& sourcePath = PathToTerminal<false>(middle.tail);
    const TreePath& sinkPath = PathToTerminal<true>(Head(middle));
    const float bottleneck = std::min({Residual(middle), sourcePath.smallest, sinkPath.smallest});

    PushFlow(middle, bottleneck);
    PushAlongTreePath<false>(bottleneck);
    PushAlongTreePath<true>(bottleneck);
    m_flow += bottleneck;
}

// The tree's part of the augmenting path from the node, walked unless it is the last one's.
template <bool kSinkTree>
const MaxFlowGraph::BandSearch::TreePath& MaxFlowGraph::BandSearch::PathToTerminal(Node* start)
{
    TreePath& path = m_treePaths[kSinkTree];
    if (path.start == start && path.linkChanges == m_linkChanges[kSinkTree])
        return path;
    path.start = start;
    path.nodes.clear();
    path.smallest = std::numeric_limits<float>::infinity();
    path.terminalChild = WalkToTerminal<kSinkTree>(start, path.nodes, path.smallest);
    path.linkChanges = m_linkChanges[kSinkTree];
    return path;
}

// Every residual capacity on the way drops by the amount, and so does the smallest: rounding keeps their order. A
// path on which one saturates changed its tree's links.
template <bool kSinkTree>
void MaxFlowGraph::BandSearch::PushAlongTreePath(float amount)
{
    TreePath& path = m_treePaths[kSinkTree];
    PushAlongPath<kSinkTree>(path.nodes, path.terminalChild, amount);
    path.smallest -= amount;
}

// Notes the nodes from the node up to its terminal's child, lowers the bottleneck to the smallest residual capacity
// on the way, the terminal arc included, and returns the terminal's child.
template <bool kSinkTree>
MaxFlowGraph::Node* MaxFlowGraph::BandSearch::WalkToTerminal(Node* node, std::vector<Node*>& path, float& bottleneck)
{
    // In locals, the graph's arrays stay in registers: the path's stores might otherwise be taken to change them.
    Node* const nodes = m_nodes;
    const Link* const parents = m_parents;
    std::ptrdiff_t cell = node - nodes;
    float smallest = bottleneck;
    for (Link link = parents[cell]; link != kTerminal; link = parents[cell]) {
        node = nodes + cell;
        path.push_back(node);
        smallest = std::min(smallest, ParentwardResidual<kSinkTree>({node, link}));
        cell += m_offsets[link];
    }
    node = nodes + cell;
    bottleneck = std::min(smallest, TerminalResidual(*node));
    return node;
}

// Pushes the amount along the path's nodes and the terminal arc; a node whose arc towards its parent or terminal
// saturates becomes an orphan.
template <bool kSinkTree>
void MaxFlowGraph::BandSearch::PushAlongPath(std::span<Node* const> path, Node* terminalChild, float amount)
{
    for (Node* node : path) {
        const Link direction = ParentLink(node);
        const Arc toParent{node, direction};
        PushFlow(kSinkTree ? toParent : Arc{Head(toParent), kOpposite[direction]}, amount);
        if (!HasResidual(ParentwardResidual<kSinkTree>(toParent)))
            SetOrphan(node, m_pathOrphans);
    }
    terminalChild->residual += kSinkTree ? amount : -amount;
    if (!HasResidual(TerminalResidual(*terminalChild)))
        SetOrphan(terminalChild, m_pathOrphans);
}

// Works off the orphans of the augmentation, the last found first, each followed by the orphans that its own
// adoption makes, in the order they are made.
void MaxFlowGraph::BandSearch::Adopt()
{
    if (m_labelled) {
        AdoptByLabels();
        return;
    }
    while (!m_pathOrphans.empty()) {
        m_adoptionOrphans.assign(1, m_pathOrphans.back());
        m_pathOrphans.pop_back();
        // Processing an orphan may append more.
        std::size_t next = 0;
        while (next < m_adoptionOrphans.size())
            ProcessOrphan(m_adoptionOrphans[next++]);
    }
}

template <bool kSinkTree>
void MaxFlowGraph::BandSearch::ProcessOrphan(Node* orphan)
{
    const int time = m_time; // in a register, though the stamps written are of its type
    Link bestDirection = kNoParent;
    int bestDistance = kInfiniteDistance;
    ForEachTreeNeighbour<kSinkTree, true>(orphan, [&](Link direction, Node* neighbour) {
        const int distance = DistanceToTerminal(neighbour);
        if (distance >= kInfiniteDistance)
            return;
        if (distance < bestDistance) {
            bestDirection = direction;
            bestDistance = distance;
        }
        // Caches the distances along the chain for the rest of this adoption.
        StampChain(distance, time);
    });

    ParentLink(orphan) = bestDirection;
    if (bestDirection != kNoParent) {
        orphan->timestamp = time;
        orphan->distance = bestDistance + 1;
        return;
    }

    // No parent: the orphan becomes free.
    ReleaseNeighbours<kSinkTree>(orphan, m_adoptionOrphans);
}

// Calls visit(direction, neighbour) for the tree node's neighbours in its tree, orphans included, that could feed it
// (or that it could feed). Others are not looked at: across a seam set aside lies a part of the grid that another
// thread searches.
template <bool kSinkTree, bool kFeeding, class Visit>
void MaxFlowGraph::BandSearch::ForEachTreeNeighbour(Node* node, Visit visit)
{
    for (unsigned direction = 0; direction < 8; ++direction) {
        const Arc arc{node, direction};
        if (!HasResidual(kFeeding ? ParentwardResidual<kSinkTree>(arc) : ChildwardResidual<kSinkTree>(arc)))
            continue;
        Node* neighbour = Head(arc);
        if (neighbour->isSink == kSinkTree && ParentLink(neighbour) != kNoParent)
            visit(static_cast<Link>(direction), neighbour);
    }
}

// For a node that leaves its tree: its tree neighbours that could feed it may grow into it again, and its children
// become orphans in turn.
template <bool kSinkTree>
void MaxFlowGraph::BandSearch::ReleaseNeighbours(Node* node, std::vector<Node*>& orphans)
{
    for (unsigned direction = 0; direction < 8; ++direction) {
        const Arc arc{node, direction};
        // A neighbour that may feed the node has residual capacity towards it, a child of the node away from it.
        // Others are not looked at: across a seam set aside lies a band that another thread searches.
        const bool feeds = HasResidual(ParentwardResidual<kSinkTree>(arc));
        if (!feeds && !HasResidual(ChildwardResidual<kSinkTree>(arc)))
            continue;
        Node* neighbour = Head(arc);
        const Link parent = ParentLink(neighbour);
        if (neighbour->isSink != kSinkTree || parent == kNoParent)
            continue;
        if (feeds)
            SetActive(neighbour);
        if (parent == kOpposite[direction])
            SetOrphan(neighbour, orphans);
    }
}

// The number of arcs from the node up its chain of parents to the terminal, or kInfiniteDistance when the
// chain meets an orphan or a free node. Uses the distances cached at the current time, and notes the nodes walked
// to reach them in m_chain: caching theirs then takes no second walk up the links.
int MaxFlowGraph::BandSearch::DistanceToTerminal(Node* node)
{
    const int time = m_time;
    int distance = 0;
    m_chain.clear();
    for (;;) {
        if (node->timestamp == time)
            return distance + node->distance;
        const Link parent = ParentLink(node);
        ++distance;
        if (parent == kTerminal) {
            node->timestamp = time;
            node->distance = 1;
            return distance;
        }
        if (parent == kOrphan || parent == kNoParent)
            return kInfiniteDistance;
        m_chain.push_back(node);
        node = Neighbour(node, parent);
    }
}

void MaxFlowGraph::BandSearch::SetOrphan(Node* node, std::vector<Node*>& list)
{
    ++m_linkChanges[node->isSink];
    ParentLink(node) = kOrphan;
    list.push_back(node);
}

// Stamps the nodes of the last chain walked with the time and their distances to the terminal, the first of them
// at the distance given.
void MaxFlowGraph::BandSearch::StampChain(int distance, int time)
{
    for (Node* n : m_chain) {
        n->timestamp = time;
        n->distance = distance--;
    }
}

// A search that grows every node keeps labels on its trees that never drop from a parent to its child (a child's
// label is its parent's or more). Orphans are then adopted by rising labels: a tree node of a lower label than the
// orphan being adopted hangs from its terminal, as every orphan that could lie above it has been adopted or freed,
// and the orphan takes it as its parent with no walk up its chain; a walk up from another stops at the first node of
// such a label. The walks to the terminal of the long searches over joined rows, whose paths run through hundreds
// of nodes, took more time than anything else there.
void MaxFlowGraph::BandSearch::LabelTrees()
{
    TickClock();
    const int time = m_time;
    ForEachCell([this, time](Node& node) {
        if (ParentLink(&node) == kNoParent || node.timestamp == time)
            return;
        const int distance = DistanceToTerminal(&node);
        assert(distance < kInfiniteDistance);
        StampChain(distance, time);
    });
    m_labelled = true;
}

void MaxFlowGraph::BandSearch::QueueByLabel(Node* orphan)
{
    const auto label = static_cast<std::size_t>(orphan->distance);
    if (label >= m_orphansByLabel.size())
        m_orphansByLabel.resize(label + 1);
    m_orphansByLabel[label].push_back(orphan);
    m_highestOrphanLabel = std::max(m_highestOrphanLabel, label);
}

// Processing an orphan queues orphans of its label or higher alone.
void MaxFlowGraph::BandSearch::AdoptByLabels()
{
    auto lowest = std::numeric_limits<std::size_t>::max();
    for (Node* orphan : m_pathOrphans) {
        lowest = std::min(lowest, static_cast<std::size_t>(orphan->distance));
        QueueByLabel(orphan);
    }
    m_pathOrphans.clear();
    for (std::size_t label = lowest; label <= m_highestOrphanLabel; ++label) {
        for (std::size_t i = 0; i < m_orphansByLabel[label].size(); ++i) {
            Node* orphan = m_orphansByLabel[label][i];
            if (orphan->isSink)
                ProcessLabelledOrphan<true>(orphan);
            else
                ProcessLabelledOrphan<false>(orphan);
        }
        m_orphansByLabel[label].clear();
    }
    m_highestOrphanLabel = 0;
}

// The orphan takes the neighbour of the lowest label that may feed it and hangs from its terminal, or is freed when
// there is none. When that label is above the orphan's, the orphan takes it, and its children of lower labels are
// orphans in turn.
template <bool kSinkTree>
void MaxFlowGraph::BandSearch::ProcessLabelledOrphan(Node* orphan)
{
    const int label = orphan->distance;
    Link bestDirection = kNoParent;
    int bestLabel = kInfiniteDistance;
    ForEachTreeNeighbour<kSinkTree, true>(orphan, [&](Link direction, Node* neighbour) {
        if (neighbour->distance >= bestLabel || ParentLink(neighbour) == kOrphan)
            return;
        if (neighbour->distance >= label && !HangsFromTerminal(neighbour, label))
            return;
        bestDirection = direction;
        bestLabel = neighbour->distance;
    });
    ParentLink(orphan) = bestDirection;
    m_adoptionOrphans.clear();
    if (bestDirection == kNoParent) {
        ReleaseNeighbours<kSinkTree>(orphan, m_adoptionOrphans);
    } else if (bestLabel > label) {
        orphan->distance = bestLabel;
        OrphanChildrenLabelledBelow<kSinkTree>(orphan, bestLabel);
    }
    for (Node* child : m_adoptionOrphans)
        QueueByLabel(child);
}

// Whether the tree node's chain of parents reaches its terminal, or a node labelled below every orphan left, before
// it meets an orphan. The nodes found to hang from their terminal are stamped with the clock for the rest of the
// adoption: only orphans change their parents during it.
bool MaxFlowGraph::BandSearch::HangsFromTerminal(Node* node, int lowestOrphanLabel)
{
    const int time = m_time;
    m_chain.clear();
    for (;;) {
        if (node->timestamp == time || node->distance < lowestOrphanLabel)
            break;
        const Link parent = ParentLink(node);
        if (parent == kOrphan || parent == kNoParent)
            return false;
        m_chain.push_back(node);
        if (parent == kTerminal)
            break;
        node = Neighbour(node, parent);
    }
    for (Node* n : m_chain)
        n->timestamp = time;
    return true;
}

template <bool kSinkTree>
void MaxFlowGraph::BandSearch::OrphanChildrenLabelledBelow(Node* node, int label)
{
    ForEachTreeNeighbour<kSinkTree, false>(node, [&](Link direction, Node* neighbour) {
        if (ParentLink(neighbour) == kOpposite[direction] && neighbour->distance < label)
            SetOrphan(neighbour, m_adoptionOrphans);
    });
}
