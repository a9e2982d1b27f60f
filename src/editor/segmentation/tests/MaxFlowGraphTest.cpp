#include "MaxFlowGraph.h"
#include "ReferenceMaxFlow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sched.h>
#include <vector>

namespace {

using namespace mlt::test;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::vector<MaxFlowGraph::NodeId> AddNodesAndEdges(MaxFlowGraph& graph, const Network& network)
{
    graph.Reset(network.Width(), network.height);
    std::vector<MaxFlowGraph::NodeId> nodes;
    for (size_t i = 0; i < network.terminals.size(); ++i)
        nodes.push_back(graph.AddNode(network.CellOf(i).x, network.CellOf(i).y));
    for (const Edge& edge : network.edges) {
        const Cell from = network.CellOf(static_cast<size_t>(edge.from));
        const Cell to = network.CellOf(static_cast<size_t>(edge.to));
        graph.AddEdge(nodes[edge.from], to.x - from.x, to.y - from.y, edge.capacity, edge.reverseCapacity);
    }
    return nodes;
}

Solution Solved(MaxFlowGraph& graph, const std::vector<MaxFlowGraph::NodeId>& nodes)
{
    Solution solution{graph.MaxFlow(), {}};
    for (const MaxFlowGraph::NodeId node : nodes)
        solution.sourceSide.push_back(graph.WhatSegment(node) == MaxFlowGraph::SOURCE);
    return solution;
}

Solution Solve(const Network& network)
{
    MaxFlowGraph graph;
    const std::vector<MaxFlowGraph::NodeId> nodes = AddNodesAndEdges(graph, network);
    for (size_t i = 0; i < nodes.size(); ++i)
        graph.SetTerminalWeights(nodes[i], network.terminals[i].source, network.terminals[i].sink);
    return Solved(graph, nodes);
}

// The capacity of the cut that puts sourceSide with the source: exact, as every capacity is a small integer.
float CutCapacity(const Network& network, const std::vector<bool>& sourceSide)
{
    float capacity = 0.0f;
    for (size_t i = 0; i < network.terminals.size(); ++i)
        capacity += sourceSide[i] ? network.terminals[i].sink : network.terminals[i].source;
    for (const Edge& edge : network.edges) {
        if (sourceSide[edge.from] && !sourceSide[edge.to])
            capacity += edge.capacity;
        if (sourceSide[edge.to] && !sourceSide[edge.from])
            capacity += edge.reverseCapacity;
    }
    return capacity;
}

// New terminal capacities from 0 to maxCapacity for a share of the nodes, in the network and added to the graph.
void ChangeTerminals(std::mt19937& random, double share, int maxCapacity, Network& network, MaxFlowGraph& graph,
    const std::vector<MaxFlowGraph::NodeId>& nodes)
{
    std::uniform_int_distribution<int> capacity(0, maxCapacity);
    std::bernoulli_distribution changes(share);
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!changes(random))
            continue;
        const Terminal last = network.terminals[i];
        network.terminals[i] = {float(capacity(random)), float(capacity(random))};
        graph.AddTerminalWeights(
            nodes[i], network.terminals[i].source - last.source, network.terminals[i].sink - last.sink);
    }
}

// A width x height grid on which some cells are nodes, each tied to some of its neighbours, with capacities from
// 0 to maxCapacity.
Network RandomNetwork(std::mt19937& random, int width, int height, int maxCapacity)
{
    std::uniform_int_distribution<int> capacity(0, maxCapacity);
    std::bernoulli_distribution isNode(0.8);
    std::bernoulli_distribution isEdge(0.7);
    Network network;
    network.width = width;
    network.height = height;
    std::vector<int> nodeAt(static_cast<size_t>(width * height), -1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (isNode(random)) {
                nodeAt[y * width + x] = static_cast<int>(network.cells.size());
                network.cells.push_back({x, y});
                network.terminals.push_back({float(capacity(random)), float(capacity(random))});
            }
    const Cell forward[] = {{-1, 1}, {0, 1}, {1, 1}, {1, 0}};
    for (const Cell& cell : network.cells)
        for (const Cell& step : forward) {
            const int x = cell.x + step.x;
            const int y = cell.y + step.y;
            if (x >= 0 && x < width && y < height && nodeAt[y * width + x] >= 0 && isEdge(random))
                network.edges.push_back({nodeAt[cell.y * width + cell.x], nodeAt[y * width + x],
                    float(capacity(random)), float(capacity(random))});
        }
    return network;
}

struct Case {
    const char* name;
    Network network;
    float flow;
    std::vector<bool> sourceSide;
};

TEST(MaxFlowGraph, SmallGraphs)
{
    const Case cases[] = {
        {"equal terminal capacities leave the node free", {{{4, 4}}, {}}, 4, {false}},
        {"one edge between a source and a sink node", {{{3, 0}, {0, 2}}, {{0, 1, 1, 1}}}, 1, {true, false}},
        {"no edges: the smaller terminal capacities", {{{3, 1}, {1, 3}, {0, 0}, {2, 0}}, {}}, 2,
            {true, false, false, true}},
        {"a chain saturates at its narrowest arc",
            {{{9, 0}, {0, 0}, {0, 0}, {0, 9}}, {{0, 1, 5, 0}, {1, 2, 2, 0}, {2, 3, 7, 0}}}, 2,
            {true, true, false, false}},
        {"an arc against the flow carries nothing", {{{9, 0}, {0, 9}}, {{0, 1, 0, 6}}}, 0, {true, false}},
        {"an infinite source capacity binds its node", {{{kInfinity, 0}, {0, 5}}, {{0, 1, 3, 3}}}, 3, {true, false}},
        {"an infinite arc never saturates", {{{4, 0}, {0, 6}}, {{0, 1, kInfinity, kInfinity}}}, 4, {false, false}},
        {"an arc that is not a number carries nothing", {{{5, 0}, {0, 5}}, {{0, 1, std::nanf(""), std::nanf("")}}}, 0,
            {true, false}},
    };
    for (const Case& c : cases) {
        const Solution solution = Solve(c.network);
        EXPECT_EQ(c.flow, solution.flow) << c.name;
        EXPECT_EQ(c.sourceSide, solution.sourceSide) << c.name;
    }
}

// Both terminal capacities infinite: the node has no preference of its own and goes with its neighbours.
TEST(MaxFlowGraph, NodeWithBothTerminalsInfiniteGoesWithItsNeighbours)
{
    const Network towardsSource = {{{kInfinity, kInfinity}, {10, 0}}, {{0, 1, 2, 2}}};
    EXPECT_EQ((std::vector<bool>{true, true}), Solve(towardsSource).sourceSide);
    const Network towardsSink = {{{kInfinity, kInfinity}, {0, 10}}, {{0, 1, 2, 2}}};
    EXPECT_EQ((std::vector<bool>{false, false}), Solve(towardsSink).sourceSide);
}

// Against every cut of tiny graphs: the flow is the minimum cut capacity, and the source side is the smallest
// minimum cut (the nodes still reachable from the source), which is unique.
TEST(MaxFlowGraph, MatchesBruteForceOnTinyGraphs)
{
    std::mt19937 random(11);
    for (int trial = 0; trial < 300; ++trial) {
        const Network network = RandomNetwork(random, 1 + trial % 3, 1 + trial / 3 % 4, 6);
        const int nodeCount = static_cast<int>(network.terminals.size());
        float minimum = kInfinity;
        std::vector<bool> smallestSourceSide(nodeCount, true);
        for (unsigned subset = 0; subset < (1u << nodeCount); ++subset) {
            std::vector<bool> sourceSide(nodeCount);
            for (int i = 0; i < nodeCount; ++i)
                sourceSide[i] = subset >> i & 1;
            const float capacity = CutCapacity(network, sourceSide);
            if (capacity < minimum) {
                minimum = capacity;
                smallestSourceSide = sourceSide;
            } else if (capacity == minimum) {
                for (int i = 0; i < nodeCount; ++i)
                    smallestSourceSide[i] = smallestSourceSide[i] && sourceSide[i];
            }
        }
        const Solution solution = Solve(network);
        ASSERT_EQ(minimum, solution.flow) << "trial " << trial;
        ASSERT_EQ(smallestSourceSide, solution.sourceSide) << "trial " << trial;
    }
}

// Larger grids: the cut found has the capacity of the flow.
TEST(MaxFlowGraph, CutCapacityEqualsFlowOnRandomGraphs)
{
    std::mt19937 random(5);
    for (int trial = 0; trial < 20; ++trial) {
        const Network network = RandomNetwork(random, 20 + trial, 30 + 2 * trial, 20);
        const Solution solution = Solve(network);
        ASSERT_EQ(CutCapacity(network, solution.sourceSide), solution.flow) << "trial " << trial;
    }
}

// A solved graph solved again from the flow and the search trees found so far, with other terminal weights, cuts
// like a new graph with those weights. Some weights grow and some shrink, so that kept flow exceeds some new
// capacities and nodes change trees, lose their terminal arc or gain one; with few nodes changed, most of the
// kept trees stay as they are.
TEST(MaxFlowGraph, GraphSolvedAgainCutsLikeANewOne)
{
    std::mt19937 random(9);
    for (const double changedShare : {1.0, 0.2, 0.02}) {
        Network network = RandomNetwork(random, 40, 50, 20);
        MaxFlowGraph graph;
        const std::vector<MaxFlowGraph::NodeId> nodes = AddNodesAndEdges(graph, network);
        for (size_t i = 0; i < nodes.size(); ++i)
            graph.SetTerminalWeights(nodes[i], network.terminals[i].source, network.terminals[i].sink);
        graph.MaxFlow();
        for (int round = 0; round < 4; ++round) {
            ChangeTerminals(random, changedShare, 20, network, graph, nodes);
            const Solution again = Solved(graph, nodes);
            const Solution fresh = Solve(network);
            EXPECT_EQ(fresh.flow, again.flow) << "share " << changedShare << ", round " << round;
            EXPECT_EQ(fresh.sourceSide, again.sourceSide) << "share " << changedShare << ", round " << round;
        }
    }
}

// The grid of a graph is given anew: nothing of the graph before stays.
TEST(MaxFlowGraph, ResetGraphCutsLikeANewOne)
{
    std::mt19937 random(13);
    MaxFlowGraph graph;
    for (const int width : {30, 12, 45}) {
        const Network network = RandomNetwork(random, width, 60 - width, 20);
        const std::vector<MaxFlowGraph::NodeId> nodes = AddNodesAndEdges(graph, network);
        for (size_t i = 0; i < nodes.size(); ++i)
            graph.SetTerminalWeights(nodes[i], network.terminals[i].source, network.terminals[i].sink);
        const Solution again = Solved(graph, nodes);
        const Solution fresh = Solve(network);
        EXPECT_EQ(fresh.flow, again.flow) << "width " << width;
        EXPECT_EQ(fresh.sourceSide, again.sourceSide) << "width " << width;
    }
}

// Grids large enough to be solved in bands of rows on several threads, then solved again with other terminal
// weights: each time the smallest minimum cut, as a plain solver finds it.
TEST(MaxFlowGraph, LargeGridsCutLikeAPlainSolver)
{
    struct Grid {
        const char* name;
        int width;
        int height;
        int maxCapacity;
    };
    const Grid grids[] = {
        {"tall and narrow: bands only", 16, 300, 20},
        {"tall: bands in bands", 70, 140, 20},
        {"wide: two bands", 140, 66, 20},
        {"wide capacities", 66, 130, 1000},
        {"wide and tall: halves joined in columns", 132, 130, 20},
        {"wide and taller: bands in halves of the columns", 150, 270, 20},
        {"wider: bands in strips of strips of the columns", 260, 130, 20},
    };
    std::mt19937 random(17);
    for (const Grid& grid : grids) {
        Network network = RandomNetwork(random, grid.width, grid.height, grid.maxCapacity);
        MaxFlowGraph graph;
        const std::vector<MaxFlowGraph::NodeId> nodes = AddNodesAndEdges(graph, network);
        for (size_t i = 0; i < nodes.size(); ++i)
            graph.SetTerminalWeights(nodes[i], network.terminals[i].source, network.terminals[i].sink);
        for (int round = 0; round < 2; ++round) {
            if (round > 0)
                ChangeTerminals(random, 0.1, grid.maxCapacity, network, graph, nodes);
            const Solution ours = Solved(graph, nodes);
            const Solution reference = SolveByReference(network);
            EXPECT_NEAR(reference.flow, ours.flow, reference.flow * 1e-5f) << grid.name << ", round " << round;
            EXPECT_EQ(reference.sourceSide, ours.sourceSide) << grid.name << ", round " << round;
        }
    }
}

// Small grids of many shapes and capacities: between two augmentations the trees change in every way (nodes hung
// from nearer parents, orphans adopted or freed), and the part of a path kept from the last augmentation must
// still be the way the links lead.
TEST(MaxFlowGraph, SmallGridsCutLikeAPlainSolver)
{
    const int maxCapacities[] = {3, 10, 100};
    for (int trial = 0; trial < 300; ++trial) {
        std::mt19937 random(static_cast<unsigned>(trial));
        const int width = 4 + trial % 13;
        const int height = 3 + trial / 13 % 11;
        const Network network = RandomNetwork(random, width, height, maxCapacities[trial % 3]);
        const Solution ours = Solve(network);
        const Solution reference = SolveByReference(network);
        ASSERT_EQ(reference.flow, ours.flow) << "trial " << trial;
        ASSERT_EQ(reference.sourceSide, ours.sourceSide) << "trial " << trial;
    }
}

// The flow from one end of a long corridor of small capacities to the other: the paths are hundreds of arcs long,
// most augmentations saturate an arc inside them, and the next path from the same node goes the same way in the
// tree where nothing saturated.
TEST(MaxFlowGraph, LongCorridorsCutLikeAPlainSolver)
{
    using Place = bool (*)(int x, int y, int width, int height);
    struct Corridor {
        const char* name;
        int width;
        int height;
        Place inCorridor;
        Place fromSource;
        Place toSink;
    };
    // Runs four rows high along the grid, joined at alternate ends.
    const Place inSnake = [](int x, int y, int width, int) {
        const bool turnsRight = (y / 6) % 2 == 0;
        return y % 6 < 4 || (turnsRight ? x >= width - 4 : x < 4);
    };
    const Corridor corridors[] = {
        {"along a row, one band", 200, 8, [](int, int y, int, int) { return y >= 2 && y < 6; },
            [](int x, int, int, int) { return x < 3; }, [](int x, int, int width, int) { return x >= width - 3; }},
        {"down across the bands", 16, 300, [](int x, int, int, int) { return x >= 6 && x < 10; },
            [](int, int y, int, int) { return y < 3; }, [](int, int y, int, int height) { return y >= height - 3; }},
        {"winding through halves of the columns", 150, 270, inSnake,
            [](int x, int y, int, int) { return x < 4 && y < 4; },
            [](int x, int y, int width, int height) {
                const bool endsRight = ((height - 1) / 6) % 2 == 0;
                return y >= (height - 1) / 6 * 6 && (endsRight ? x >= width - 4 : x < 4);
            }},
    };
    std::mt19937 random(31);
    std::uniform_int_distribution<int> small(1, 4);
    for (const Corridor& corridor : corridors) {
        Network network;
        network.width = corridor.width;
        network.height = corridor.height;
        std::vector<int> nodeAt(static_cast<size_t>(corridor.width * corridor.height), -1);
        for (int y = 0; y < corridor.height; ++y)
            for (int x = 0; x < corridor.width; ++x)
                if (corridor.inCorridor(x, y, corridor.width, corridor.height)) {
                    nodeAt[y * corridor.width + x] = static_cast<int>(network.cells.size());
                    network.cells.push_back({x, y});
                    const bool source = corridor.fromSource(x, y, corridor.width, corridor.height);
                    const bool sink = corridor.toSink(x, y, corridor.width, corridor.height);
                    network.terminals.push_back({source ? 40.0f : 0.0f, sink ? 40.0f : 0.0f});
                }
        const Cell forward[] = {{-1, 1}, {0, 1}, {1, 1}, {1, 0}};
        for (const Cell& cell : network.cells)
            for (const Cell& step : forward) {
                const int x = cell.x + step.x;
                const int y = cell.y + step.y;
                if (x >= 0 && x < corridor.width && y < corridor.height && nodeAt[y * corridor.width + x] >= 0)
                    network.edges.push_back({nodeAt[cell.y * corridor.width + cell.x], nodeAt[y * corridor.width + x],
                        float(small(random)), float(small(random))});
            }
        const Solution ours = Solve(network);
        const Solution reference = SolveByReference(network);
        EXPECT_GT(reference.flow, 0.0f) << corridor.name;
        EXPECT_EQ(reference.flow, ours.flow) << corridor.name;
        EXPECT_EQ(reference.sourceSide, ours.sourceSide) << corridor.name;
    }
}

// Flow from one side of a grid to the other through arcs of many capacities: the search over the joined parts
// carries most of it along thousands of paths across the grid, long enough for that search to label its trees
// and adopt the orphans by their labels.
TEST(MaxFlowGraph, FlowAcrossGridsCutsLikeAPlainSolver)
{
    struct Grid {
        const char* name;
        int width;
        int height;
        int maxCapacity;
        bool acrossColumns;
    };
    const Grid grids[] = {
        {"down a narrow grid: over its joined bands", 16, 300, 1000, false},
        {"down a wide grid: over each half's joined bands", 130, 140, 1000, false},
        {"across a wide grid: over the joined halves", 150, 130, 30, true},
    };
    std::mt19937 random(37);
    for (const Grid& grid : grids) {
        std::uniform_int_distribution<int> capacity(1, grid.maxCapacity);
        Network network;
        network.width = grid.width;
        network.height = grid.height;
        for (int y = 0; y < grid.height; ++y)
            for (int x = 0; x < grid.width; ++x) {
                const int along = grid.acrossColumns ? x : y;
                const int length = grid.acrossColumns ? grid.width : grid.height;
                network.cells.push_back({x, y});
                network.terminals.push_back({along < 2 ? 1e6f : 0.0f, along >= length - 2 ? 1e6f : 0.0f});
            }
        const Cell forward[] = {{-1, 1}, {0, 1}, {1, 1}, {1, 0}};
        for (const Cell& cell : network.cells)
            for (const Cell& step : forward) {
                const int x = cell.x + step.x;
                const int y = cell.y + step.y;
                if (x >= 0 && x < grid.width && y < grid.height)
                    network.edges.push_back({cell.y * grid.width + cell.x, y * grid.width + x, float(capacity(random)),
                        float(capacity(random))});
            }
        const Solution ours = Solve(network);
        const Solution reference = SolveByReference(network);
        EXPECT_EQ(reference.flow, ours.flow) << grid.name;
        EXPECT_EQ(reference.sourceSide, ours.sourceSide) << grid.name;
    }
}

// A grid large enough to get its first flow from coarser grids cuts like the same nodes on a grid a few rows too
// short for them. Both are too large for the plain solver, which has been shown to agree with the shorter one.
TEST(MaxFlowGraph, CoarserGridsLeaveTheCut)
{
    std::mt19937 random(21);
    for (const int maxCapacity : {20, 1000}) {
        const Network network = RandomNetwork(random, 257, 250, maxCapacity);
        Network taller = network;
        taller.height = 258;
        const Solution plain = Solve(network);
        const Solution coarsened = Solve(taller);
        EXPECT_NEAR(plain.flow, coarsened.flow, plain.flow * 1e-5f) << "capacities up to " << maxCapacity;
        EXPECT_EQ(plain.sourceSide, coarsened.sourceSide) << "capacities up to " << maxCapacity;
    }
}

// Confines the calling thread, and the threads it starts, to one of the cores it may use while the object lives.
class ConfinedToOneCore {
public:
    ConfinedToOneCore()
    {
        sched_getaffinity(0, sizeof m_cores, &m_cores);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int core = 0; core < CPU_SETSIZE; ++core)
            if (CPU_ISSET(core, &m_cores)) {
                CPU_SET(core, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }
    ConfinedToOneCore(const ConfinedToOneCore&) = delete;
    ConfinedToOneCore& operator=(const ConfinedToOneCore&) = delete;
    ~ConfinedToOneCore() { sched_setaffinity(0, sizeof m_cores, &m_cores); }

private:
    cpu_set_t m_cores{};
};

// The bands of rows go to as many workers as the process has cores, the later searches take them in the order of
// the time they took, and the halves of the whole grid's columns go to threads of their own: with capacities that
// round, the flow and the cut of every search, the first and those after changed weights, are the same to the last
// bit on one core as on all.
TEST(MaxFlowGraph, BandsCutAlikeOnOneCoreAndOnAll)
{
    std::mt19937 random(23);
    Network network = RandomNetwork(random, 130, 520, 1000);
    for (Terminal& terminal : network.terminals)
        terminal = {terminal.source * 0.37f, terminal.sink * 0.37f};
    for (Edge& edge : network.edges) {
        edge.capacity *= 0.37f;
        edge.reverseCapacity *= 0.37f;
    }
    auto solveRounds = [](Network changed) {
        std::mt19937 changes(29);
        MaxFlowGraph graph;
        const std::vector<MaxFlowGraph::NodeId> nodes = AddNodesAndEdges(graph, changed);
        for (size_t i = 0; i < nodes.size(); ++i)
            graph.SetTerminalWeights(nodes[i], changed.terminals[i].source, changed.terminals[i].sink);
        std::vector<Solution> solutions{Solved(graph, nodes)};
        for (int round = 0; round < 3; ++round) {
            ChangeTerminals(changes, 0.3, 370, changed, graph, nodes);
            solutions.push_back(Solved(graph, nodes));
        }
        return solutions;
    };
    const std::vector<Solution> onAll = solveRounds(network);
    const std::vector<Solution> onOne = [&] {
        const ConfinedToOneCore confined;
        return solveRounds(network);
    }();
    for (size_t round = 0; round < onAll.size(); ++round) {
        EXPECT_EQ(onAll[round].flow, onOne[round].flow) << "round " << round;
        EXPECT_EQ(onAll[round].sourceSide, onOne[round].sourceSide) << "round " << round;
    }
}

} // namespace
