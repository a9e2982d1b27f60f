#include "MaxFlowGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Cell {
    int x;
    int y;
};

struct Edge {
    int from;
    int to;
    float capacity;
    float reverseCapacity;
};

struct Terminal {
    float source;
    float sink;
};

// Nodes on the cells of a grid, numbered in raster order; without cells the nodes lie in one row, side by side.
struct Network {
    std::vector<Terminal> terminals;
    std::vector<Edge> edges;
    int width = 0;
    int height = 1;
    std::vector<Cell> cells;

    Cell CellOf(size_t node) const { return cells.empty() ? Cell{static_cast<int>(node), 0} : cells[node]; }
    int Width() const { return cells.empty() ? static_cast<int>(terminals.size()) : width; }
};

struct Solution {
    float flow;
    std::vector<bool> sourceSide;
};

std::vector<MaxFlowGraph::NodeId> AddNodesAndEdges(MaxFlowGraph& graph, const Network& network)
{
    graph.Reset(network.Width(), network.height);
    std::vector<MaxFlowGraph::NodeId> nodes;
    for (size_t i = 0; i < network.terminals.size(); ++i)
        nodes.push_back(graph.AddNode(network.CellOf(i).x, network.CellOf(i).y));
    for (const Edge& edge : network.edges)
        graph.AddEdge(nodes[edge.from], nodes[edge.to], edge.capacity, edge.reverseCapacity);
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
        std::uniform_int_distribution<int> capacity(0, 20);
        std::bernoulli_distribution changes(changedShare);
        for (int round = 0; round < 4; ++round) {
            for (size_t i = 0; i < nodes.size(); ++i) {
                if (!changes(random))
                    continue;
                const Terminal last = network.terminals[i];
                network.terminals[i] = {float(capacity(random)), float(capacity(random))};
                graph.AddTerminalWeights(
                    nodes[i], network.terminals[i].source - last.source, network.terminals[i].sink - last.sink);
            }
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

} // namespace
