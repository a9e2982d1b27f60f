#pragma once
// Minimum s-t cut of a graph, by the Boykov-Kolmogorov augmenting-path algorithm: a search tree grows from
// each terminal, flow is pushed along the path where they meet, and the nodes cut off by saturated arcs
// (orphans) look for a new parent in their tree or become free.
//
// A graph is built (AddNode, AddEdge, SetTerminalWeights) and solved by MaxFlow. Each node visits its arcs in
// the order of a list to which every new arc is put in front; before the first solution the arcs are laid out
// node by node in that order, so that the search reads each node's arcs side by side. A solved graph is solved
// again with other terminal weights in one of two ways: after RestoreCapacities, from no flow, with the terminal
// weights set anew; or after AddTerminalWeights, from the flow found so far. Both give a minimum cut of the new
// graph; the second is much faster when the weights change little, as nothing of the flow that still fits is
// searched for again.
//
// Capacities and the flow are 32-bit floats. An infinite capacity never saturates; a capacity that is not a
// number counts as no capacity at all.
//
// The arrays of a graph that goes are kept (up to a limit) for the next graph of the program: cut-outs come one
// after another, and fresh memory for each would cost the system's clearing of every page again.
//
// When memory runs out, the error callback (if any) is called with "Not enough memory!" and std::bad_alloc is
// thrown. The graph is then of no further use.

#include "LargeAllocator.h"

#include <cstddef>
#include <cstdint>

using AllocationErrorCallback = void (*)(const char* text);

class MaxFlowGraph {
public:
    using NodeId = std::uint32_t;

    enum Segment {
        SOURCE = 0,
        SINK = 1,
    };

    explicit MaxFlowGraph(AllocationErrorCallback errorCallback = nullptr);
    MaxFlowGraph(const MaxFlowGraph&) = delete;
    MaxFlowGraph& operator=(const MaxFlowGraph&) = delete;
    ~MaxFlowGraph();

    // Removes every node and edge; the memory stays for the next graph built in it.
    void Clear();
    // Makes room for a graph of this size at once.
    void Reserve(std::size_t nodeCount, std::size_t edgeCount);
    // A node without arcs and with terminal capacity 0; nodes are numbered from 0 in the order they are added.
    NodeId AddNode();
    // An arc from -> to and its reverse arc to -> from. Edges are added before the graph is first solved.
    void AddEdge(NodeId from, NodeId to, float capacity, float reverseCapacity);
    // Sets (does not add to) the node's capacities from the source and to the sink; meant once per node.
    void SetTerminalWeights(NodeId node, float sourceCapacity, float sinkCapacity);
    // After MaxFlow: adds to the node's terminal capacities (either amount may be negative) and keeps the flow,
    // which the next MaxFlow continues from. The capacities, before and after, must be finite.
    void AddTerminalWeights(NodeId node, float sourceCapacity, float sinkCapacity);
    // Computes the maximum flow and returns it, including what SetTerminalWeights and AddTerminalWeights counted.
    float MaxFlow();
    // After MaxFlow: SOURCE for nodes of the source tree, SINK for all others, free nodes included.
    Segment WhatSegment(NodeId node) const;
    // Undoes the flow and the terminal weights: every arc has the capacity it was added with again, and every
    // node terminal capacity 0.
    void RestoreCapacities();

private:
    using ArcId = std::uint32_t;
    struct Node;
    struct Arc;
    struct Edge;
    struct Arrays;

    static Arrays& SpareArrays();
    template <class T>
    static void Spare(mlt::LargeVector<T>& array, mlt::LargeVector<T>& spare);
    void TakeSpareArrays();

    template <class Work>
    auto ReportingMemoryFailure(Work work) -> decltype(work());
    void LayOutArcs();
    void FillArcs();
    // For a tree node and its arc to a neighbour: the residual capacity in the tree's direction (from the source,
    // or towards the sink) when the neighbour is the node's child, and when it is the node's parent.
    template <bool kSinkTree>
    static float ChildwardResidual(const Arc& arc);
    template <bool kSinkTree>
    static float ParentwardResidual(const Arc& arc);
    void PushFlow(ArcId along, float amount);
    // The residual capacity of a tree node's terminal arc, in the tree's direction.
    static float TerminalResidual(const Node& node);

    void Solve();
    void InitializeTrees();
    void SetActive(NodeId node);
    NodeId NextActive();
    ArcId Grow(NodeId node);
    template <bool kSinkTree>
    ArcId Grow(NodeId node);
    void Augment(ArcId middle);
    template <bool kSinkTree>
    float PathBottleneck(NodeId node, float bottleneck) const;
    template <bool kSinkTree>
    void PushAlongPath(NodeId node, float amount);
    void Adopt();
    void ProcessOrphan(NodeId orphan);
    template <bool kSinkTree>
    void ProcessOrphan(NodeId orphan);
    int DistanceToTerminal(NodeId node);
    void SetOrphan(NodeId node, mlt::LargeVector<NodeId>& list);

    mlt::LargeVector<Node> m_nodes;
    mlt::LargeVector<Edge> m_edges; // as added, with their capacities
    mlt::LargeVector<Arc> m_arcs;
    mlt::LargeVector<NodeId> m_active; // the queue of nodes to grow, a ring from m_activeFirst
    // The orphans of the current augmentation, in the order they were found, and those of the adoption under
    // way, first in first out.
    mlt::LargeVector<NodeId> m_pathOrphans;
    mlt::LargeVector<NodeId> m_adoptionOrphans;
    AllocationErrorCallback m_errorCallback;
    float m_flow = 0.0f;
    std::size_t m_activeFirst = 0;
    std::size_t m_activeCount = 0;
    int m_time = 0;
};
