#pragma once
// Minimum s-t cut of a graph, by the Boykov-Kolmogorov augmenting-path algorithm: a search tree grows from
// each terminal, flow is pushed along the path where they meet, and the nodes cut off by saturated arcs
// (orphans) look for a new parent in their tree or become free. A graph is built once, solved once and
// destroyed, or emptied by Reset and built again in the same memory.
//
// Capacities and the flow are 32-bit floats. An infinite capacity never saturates; a capacity that is not a
// number counts as no capacity at all.
//
// Nodes and arcs come from block allocators; when a block cannot be allocated, the error callback (if any) is
// called with "Not enough memory!" and std::bad_alloc is thrown. The graph is then of no further use.

#include "BlockAllocator.h"

#include <optional>

class MaxFlowGraph {
public:
    struct Node;

    enum Segment {
        SOURCE = 0,
        SINK = 1,
    };

    explicit MaxFlowGraph(AllocationErrorCallback errorCallback = nullptr);
    MaxFlowGraph(const MaxFlowGraph&) = delete;
    MaxFlowGraph& operator=(const MaxFlowGraph&) = delete;
    ~MaxFlowGraph();

    // Removes every node and arc and the flow; their memory is used again by the next build.
    void Reset();
    // A node without arcs and with terminal capacity 0.
    Node* AddNode();
    // An arc from -> to and its reverse arc to -> from.
    void AddEdge(Node* from, Node* to, float capacity, float reverseCapacity);
    // Sets (does not add to) the node's capacities from the source and to the sink; meant once per node.
    void SetTerminalWeights(Node* node, float sourceCapacity, float sinkCapacity);
    // Computes the maximum flow and returns it, including what SetTerminalWeights counted.
    float MaxFlow();
    // After MaxFlow: SOURCE for nodes of the source tree, SINK for all others, free nodes included.
    Segment WhatSegment(const Node* node) const;

private:
    struct Arc;
    struct OrphanItem;
    using OrphanAllocator = RecyclingAllocator<OrphanItem, 128>;

    // For a tree node and the arc to a neighbour: the arc that carries flow in the tree's direction (from the
    // source, or towards the sink) when the neighbour is the node's child, and when it is the node's parent.
    static Arc* ChildwardArc(Arc* arc, bool sinkTree);
    static Arc* ParentwardArc(Arc* arc, bool sinkTree);
    // The residual capacity of a tree node's terminal arc, in the tree's direction.
    static float TerminalResidual(const Node* node);

    void InitializeTrees();
    void SetActive(Node* node);
    Node* NextActive();
    Arc* Grow(Node* node);
    void Augment(Arc* middle);
    float PathBottleneck(const Node* node, float bottleneck) const;
    void PushAlongPath(Node* node, float amount);
    void Adopt();
    void ProcessOrphan(Node* orphan);
    int DistanceToTerminal(Node* node);
    void SetOrphanFront(Node* node);
    void SetOrphanRear(Node* node);

    // Marks stored in a node's parent field: it hangs directly from its terminal, or its parent arc was
    // saturated and it waits for adoption.
    static Arc s_terminal;
    static Arc s_orphan;

    BlockAllocator<Node, 512> m_nodes;
    BlockAllocator<Arc, 512> m_arcs;
    std::optional<OrphanAllocator> m_orphanItems; // only while MaxFlow runs
    AllocationErrorCallback m_errorCallback;
    float m_flow = 0.0f;
    Node* m_queueFirst[2] = {};
    Node* m_queueLast[2] = {};
    OrphanItem* m_orphanFirst = nullptr;
    OrphanItem* m_orphanLast = nullptr;
    int m_time = 0;
};
