#include "MaxFlowGraph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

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

struct Network {
    std::vector<Terminal> terminals;
    std::vector<Edge> edges;
};

struct Solution {
    float flow;
    std::vector<bool> sourceSide;
};

void AddNodesAndEdges(MaxFlowGraph& graph, const Network& network)
{
    for (size_t i = 0; i < network.terminals.size(); ++i)
        EXPECT_EQ(i, graph.AddNode());
    for (const Edge& edge : network.edges)
        graph.AddEdge(edge.from, edge.to, edge.capacity, edge.reverseCapacity);
}

// Sets the network's terminal weights on a graph of its nodes and edges, and solves it.
Solution SolveWithTerminals(MaxFlowGraph& graph, const Network& network)
{
    for (MaxFlowGraph::NodeId node = 0; node < network.terminals.size(); ++node)
        graph.SetTerminalWeights(node, network.terminals[node].source, network.terminals[node].sink);
    Solution solution{graph.MaxFlow(), {}};
    for (MaxFlowGraph::NodeId node = 0; node < network.terminals.size(); ++node)
        solution.sourceSide.push_back(graph.WhatSegment(node) == MaxFlowGraph::SOURCE);
    return solution;
}

Solution Solve(const Network& network)
{
    MaxFlowGraph graph;
    AddNodesAndEdges(graph, network);
    return SolveWithTerminals(graph, network);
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

Network RandomNetwork(std::mt19937& random, int nodeCount, int edgeCount, int maxCapacity)
{
    std::uniform_int_distribution<int> node(0, nodeCount - 1);
    std::uniform_int_distribution<int> capacity(0, maxCapacity);
    Network network;
    for (int i = 0; i < nodeCount; ++i)
        network.terminals.push_back({float(capacity(random)), float(capacity(random))});
    for (int i = 0; i < edgeCount; ++i) {
        const int from = node(random);
        int to = node(random);
        if (to == from)
            to = (to + 1) % nodeCount;
        network.edges.push_back({from, to, float(capacity(random)), float(capacity(random))});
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
        const int nodeCount = 1 + trial % 9;
        const Network network = RandomNetwork(random, nodeCount, trial % 17, 6);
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

// Graphs over several node and arc blocks: the cut found has the capacity of the flow.
TEST(MaxFlowGraph, CutCapacityEqualsFlowOnRandomGraphs)
{
    std::mt19937 random(5);
    for (int trial = 0; trial < 20; ++trial) {
        const Network network = RandomNetwork(random, 300 + trial * 40, 1200 + trial * 150, 20);
        const Solution solution = Solve(network);
        ASSERT_EQ(CutCapacity(network, solution.sourceSide), solution.flow) << "trial " << trial;
    }
}

// A solved graph solved again with other terminal weights, from no flow or from the flow found so far, cuts like a
// new graph with those weights. Some weights grow and some shrink, so that kept flow exceeds some new capacities.
TEST(MaxFlowGraph, GraphSolvedAgainCutsLikeANewOne)
{
    for (const bool keepFlow : {false, true}) {
        std::mt19937 random(9);
        Network network = RandomNetwork(random, 1500, 6000, 20);
        MaxFlowGraph graph;
        AddNodesAndEdges(graph, network);
        SolveWithTerminals(graph, network);
        for (int round = 0; round < 3; ++round) {
            const std::vector<Terminal> last = network.terminals;
            network.terminals = RandomNetwork(random, 1500, 0, 20).terminals;
            Solution again;
            if (keepFlow) {
                for (MaxFlowGraph::NodeId node = 0; node < last.size(); ++node)
                    graph.AddTerminalWeights(node, network.terminals[node].source - last[node].source,
                        network.terminals[node].sink - last[node].sink);
                again.flow = graph.MaxFlow();
                for (MaxFlowGraph::NodeId node = 0; node < last.size(); ++node)
                    again.sourceSide.push_back(graph.WhatSegment(node) == MaxFlowGraph::SOURCE);
            } else {
                graph.RestoreCapacities();
                again = SolveWithTerminals(graph, network);
            }
            const Solution fresh = Solve(network);
            EXPECT_EQ(fresh.flow, again.flow) << "keeping the flow " << keepFlow << ", round " << round;
            EXPECT_EQ(fresh.sourceSide, again.sourceSide) << "keeping the flow " << keepFlow << ", round " << round;
        }
    }
}

// Graphs on several threads at once: the memory that finished graphs leave behind goes from one to the next.
TEST(MaxFlowGraph, GraphsOnSeveralThreads)
{
    std::mt19937 random(21);
    std::vector<Network> networks;
    std::vector<Solution> expected;
    for (int i = 0; i < 4; ++i) {
        networks.push_back(RandomNetwork(random, 300 + 100 * i, 1200 + 400 * i, 20));
        expected.push_back(Solve(networks.back()));
    }
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < networks.size(); ++t)
        threads.emplace_back([&, t] {
            for (size_t round = 0; round < 12; ++round) {
                const size_t n = (t + round) % networks.size();
                const Solution solution = Solve(networks[n]);
                if (solution.flow != expected[n].flow || solution.sourceSide != expected[n].sourceSide)
                    ++mismatches;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches);
}

} // namespace
