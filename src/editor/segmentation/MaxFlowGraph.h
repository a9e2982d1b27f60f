#pragma once
// Minimum s-t cut of a graph over the cells of a grid, by the Boykov-Kolmogorov augmenting-path algorithm: a
// search tree grows from each terminal, flow is pushed along the path where they meet, and the nodes cut off by
// saturated arcs (orphans) look for a new parent in their tree or become free.
//
// The nodes are cells of a width x height grid (AddNode), each tied to up to eight neighbouring cells (AddEdge).
// A node visits its arcs in the order right, down-right, down, down-left, left, up-right, up, up-left: the order of
// a list to which every new arc is put in front, when the edges are added pixel by pixel in raster order, each to
// its forward neighbours down-left, down, down-right and right. The search starts from the nodes in raster order.
//
// A node keeps its state and the residual capacities of its arcs in one cache line, and finds its neighbours by
// their place in the grid: a step along a path reads one line, the search holds millions of nodes, and the cut
// of a working picture runs at the speed of the memory. Its link to its parent is kept apart, a byte a node, so
// that the walks up the trees follow links that stay in the cache.
//
// A search over a large grid solves strips of its columns apart, each in bands of rows, on as many threads as the
// process has cores, before it goes on over joined strips and the whole grid (nodes far from their terminal wait
// for the search over a strip's joined rows), and a search from no flow first takes the flow of a grid of half its size
// (2 x 2 cells a node); it ends with the same cut. The threads are joined before MaxFlow returns, and each reads the
// stop flag. A long search over joined parts labels its trees and adopts orphans by their labels, with no walks up to
// the terminal.
//
// A solved graph is solved again with other terminal weights after AddTerminalWeights: the search goes on from
// the flow found so far, which still fits the new weights, and from its search trees, mended where the terminal
// arcs changed. That gives a minimum cut of the new graph, and takes much less than a search from no flow when
// the weights change little.
//
// Capacities and the flow are 32-bit floats. An infinite capacity never saturates; a capacity that is not a
// number counts as no capacity at all.
//
// When memory runs out, the error callback (if any) is called with "Not enough memory!" and std::bad_alloc is
// thrown. The graph is then of no further use until the next Reset.

#include "LargeBufferAllocator.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

using AllocationErrorCallback = void (*)(const char* text);

// Thrown out of a solve whose stop flag was raised; the graph must then be built again before it is solved.
struct SolveStopped {};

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

    // Starts a new graph over a width x height grid without nodes; the memory of the graph before is used again.
    void Reset(int width, int height);
    // Makes the cell (x, y) a node without arcs and with terminal capacity 0.
    NodeId AddNode(int x, int y);
    // An arc from the node to the node of the cell dx, dy away (one of the eight around: each -1, 0 or 1) and its
    // reverse arc. Meant once for each pair, before the graph is first solved.
    void AddEdge(NodeId from, int dx, int dy, float capacity, float reverseCapacity);
    // Sets (does not add to) the node's capacities from the source and to the sink; meant once per node.
    void SetTerminalWeights(NodeId node, float sourceCapacity, float sinkCapacity);
    // After MaxFlow: adds to the node's terminal capacities (either amount may be negative) and keeps the flow,
    // which the next MaxFlow goes on from. The capacities, before and after, must be finite.
    void AddTerminalWeights(NodeId node, float sourceCapacity, float sinkCapacity);

    // Nodes set in bands on threads of their own, each band its own nodes: a node's calls touch its own cell
    // alone. SetArc sets the arc to the node dx, dy away but not its reverse, which that node sets; it stands for
    // AddEdge of a graph whose edges carry the same capacity both ways. The terminal weights go to the node as
    // above, and the flow they carry from the source to the sink at once to the band's own sum, which CountFlow
    // adds to the graph's once every band is done.
    void SetArc(NodeId from, int dx, int dy, float capacity);
    void SetTerminalWeights(NodeId node, float sourceCapacity, float sinkCapacity, float& bandFlow);
    void AddTerminalWeights(NodeId node, float sourceCapacity, float sinkCapacity, float& bandFlow);
    void CountFlow(float flow) { m_flow += flow; }
    // Computes the maximum flow and returns it, including what SetTerminalWeights and AddTerminalWeights counted.
    // Throws SolveStopped soon after the stop flag (when one is set) is raised.
    float MaxFlow();
    // A flag another thread raises to stop a solve; null for none. Borrowed: it must outlive the solves.
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }
    // After MaxFlow: SOURCE for nodes of the source tree, SINK for all others, free nodes included.
    Segment WhatSegment(NodeId node) const;

private:
    struct Node;
    enum Link : std::uint8_t;
    class BandSearch;
    class SeamSetAside;
    class BandSchedule;

    // What rows solved apart from the others carried, the clock of their search, and the tree nodes it left for
    // the search over the joined rows to grow.
    struct BandResult {
        float flow = 0.0f;
        int time = 0;
        std::vector<Node*> deepNodes;
    };

    template <class Work>
    auto ReportingMemoryFailure(Work work) -> decltype(work());
    Node* Neighbour(Node* node, unsigned direction) const;
    int Rows() const;
    void Solve();
    void PushFlowOfCoarseGrid();
    void PushAlongArc(Node* tail, unsigned direction, float amount, float& flow);
    // Adds to the node's terminal capacities and returns the flow that takes from the source to the sink at once.
    static float AddTerminalWeights(Node& node, float sourceCapacity, float sinkCapacity);
    int BandLevels() const;
    int ColumnLevels() const;
    int PartLevels() const;

    // The grid's cells row by row, in a frame of cells that are never nodes: every node has all eight
    // neighbouring cells.
    std::vector<Node, LargeBufferAllocator<Node>> m_nodes;
    // The nodes' links to their parents, apart from the nodes: a walk up a tree follows them through a few hundred
    // kilobytes that stay in the cache, and the nodes' own lines, which it also reads, are fetched many at a time.
    std::vector<Link, LargeBufferAllocator<Link>> m_parents;
    // The queues of nodes to grow, one for each cell: a band's search keeps its own in the part of its rows, so
    // that the searches of bands side by side share it, and the solves of a graph do not touch fresh memory.
    std::vector<Node*, LargeBufferAllocator<Node*>> m_queues;
    int m_stride = 0; // cells of a row, the frame included
    std::array<std::ptrdiff_t, 8> m_offsets{}; // from a cell to its neighbour in each direction
    AllocationErrorCallback m_errorCallback;
    const std::atomic<bool>* m_stop = nullptr;
    float m_flow = 0.0f;
    int m_time = 0; // the clock of the last search, which the search trees' distances are stamped with
    bool m_treesAreMaximal = false; // the trees of the last search are whole: no node can extend them
    // The processor time each part of the grid's halving took in the last search (before the first, that of the
    // half-size grid's parts over the same cells), in seconds: the next search starts with the bands below the
    // searches that took longest.
    std::vector<double> m_partSeconds;
};
