#include "MaxFlowGraph.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

struct MaxFlowGraph::Node {
    ArcId first; // the node's arcs are first ... end - 1, in the order of its arc list
    ArcId end;
    ArcId parent; // arc to the parent in the search tree, kTerminal, kOrphan, or kNoParent for a free node
    NodeId parentNode; // the parent itself, which the walks to the terminal follow
    int timestamp; // time of the last computation of the distance
    int distance; // arcs from the node to its terminal
    float residual; // above 0 the residual of source -> node; below 0 its negation is that of node -> sink
    bool isSink; // in the sink tree, else in the source tree
    bool isActive; // in the active queue, or the node being grown
};

// An arc holds its sister's residual capacity too, so that a node reads the capacities both ways of its arcs
// without visiting the arcs of its neighbours.
struct MaxFlowGraph::Arc {
    NodeId head;
    ArcId sister;
    float residual;
    float sisterResidual;
};

struct MaxFlowGraph::Edge {
    NodeId from;
    NodeId to;
    float capacity;
    float reverseCapacity;
};

// Emptied arrays with their memory, for the next graph. Guarded by g_spareMutex.
struct MaxFlowGraph::Arrays {
    mlt::LargeVector<Node> nodes;
    mlt::LargeVector<Edge> edges;
    mlt::LargeVector<Arc> arcs;
    mlt::LargeVector<NodeId> active;
    mlt::LargeVector<NodeId> pathOrphans;
    mlt::LargeVector<NodeId> adoptionOrphans;

    std::size_t Bytes() const
    {
        return nodes.capacity() * sizeof(Node) + edges.capacity() * sizeof(Edge) + arcs.capacity() * sizeof(Arc)
            + (active.capacity() + pathOrphans.capacity() + adoptionOrphans.capacity()) * sizeof(NodeId);
    }
};

namespace {

constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();
// Marks stored in a node's parent field: it belongs to no tree, it hangs directly from its terminal, or its
// parent arc was saturated and it waits for adoption. Arc numbers stay below them.
constexpr std::uint32_t kNoParent = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kTerminal = kNoParent - 1;
constexpr std::uint32_t kOrphan = kNoParent - 2;
constexpr std::size_t kMaxArcs = kOrphan;

constexpr int kInfiniteDistance = 1000000000;

// The memory kept for the next graph at most: enough for working pictures of some 300000 pixels.
constexpr std::size_t kMaxSpareBytes = std::size_t{64} << 20;

std::mutex g_spareMutex;

// Capacity tests are written so that a capacity that is not a number never counts as residual capacity.
bool HasResidual(float capacity)
{
    return capacity > 0.0f;
}

} // namespace

MaxFlowGraph::MaxFlowGraph(AllocationErrorCallback errorCallback) : m_errorCallback(errorCallback)
{
    TakeSpareArrays();
}

MaxFlowGraph::~MaxFlowGraph()
{
    const std::lock_guard lock(g_spareMutex);
    Spare(m_nodes, SpareArrays().nodes);
    Spare(m_edges, SpareArrays().edges);
    Spare(m_arcs, SpareArrays().arcs);
    Spare(m_active, SpareArrays().active);
    Spare(m_pathOrphans, SpareArrays().pathOrphans);
    Spare(m_adoptionOrphans, SpareArrays().adoptionOrphans);
}

MaxFlowGraph::Arrays& MaxFlowGraph::SpareArrays()
{
    static Arrays spare;
    return spare;
}

void MaxFlowGraph::TakeSpareArrays()
{
    const std::lock_guard lock(g_spareMutex);
    Arrays& spare = SpareArrays();
    m_nodes.swap(spare.nodes);
    m_edges.swap(spare.edges);
    m_arcs.swap(spare.arcs);
    m_active.swap(spare.active);
    m_pathOrphans.swap(spare.pathOrphans);
    m_adoptionOrphans.swap(spare.adoptionOrphans);
}

// Keeps the array's memory for the next graph when no other is kept for it and the spare memory stays within
// its limit; else the array keeps it, to free it when it goes.
template <class T>
void MaxFlowGraph::Spare(mlt::LargeVector<T>& array, mlt::LargeVector<T>& spare)
{
    if (spare.capacity() != 0 || SpareArrays().Bytes() + array.capacity() * sizeof(T) > kMaxSpareBytes)
        return;
    array.clear();
    spare.swap(array);
}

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

void MaxFlowGraph::Clear()
{
    m_nodes.clear();
    m_edges.clear();
    m_arcs.clear();
    m_flow = 0.0f;
}

void MaxFlowGraph::Reserve(std::size_t nodeCount, std::size_t edgeCount)
{
    ReportingMemoryFailure([&] {
        if (nodeCount >= kNoNode || edgeCount > kMaxArcs / 2)
            throw std::bad_alloc();
        m_nodes.reserve(nodeCount);
        m_edges.reserve(edgeCount);
    });
}

MaxFlowGraph::NodeId MaxFlowGraph::AddNode()
{
    return ReportingMemoryFailure([this] {
        if (m_nodes.size() >= kNoNode)
            throw std::bad_alloc();
        m_nodes.push_back(Node{0, 0, kNoParent, kNoNode, 0, 0, 0.0f, false, false});
        return static_cast<NodeId>(m_nodes.size() - 1);
    });
}

void MaxFlowGraph::AddEdge(NodeId from, NodeId to, float capacity, float reverseCapacity)
{
    assert(m_arcs.empty());
    ReportingMemoryFailure([&] {
        if (m_edges.size() >= kMaxArcs / 2)
            throw std::bad_alloc();
        m_edges.push_back(Edge{from, to, capacity, reverseCapacity});
    });
}

void MaxFlowGraph::SetTerminalWeights(NodeId node, float sourceCapacity, float sinkCapacity)
{
    m_flow += std::min(sourceCapacity, sinkCapacity);
    m_nodes[node].residual = sourceCapacity - sinkCapacity;
}

// The residual terminal capacities both ways, each with its addition: what both can carry goes from the source
// to the sink at once, as in SetTerminalWeights. A negative capacity left on one side is only a constant less in
// the value of every cut, so that the minimum cut stays that of the new capacities.
void MaxFlowGraph::AddTerminalWeights(NodeId node, float sourceCapacity, float sinkCapacity)
{
    Node& n = m_nodes[node];
    sourceCapacity += std::max(n.residual, 0.0f);
    sinkCapacity += std::max(-n.residual, 0.0f);
    m_flow += std::min(sourceCapacity, sinkCapacity);
    n.residual = sourceCapacity - sinkCapacity;
}

MaxFlowGraph::Segment MaxFlowGraph::WhatSegment(NodeId node) const
{
    const Node& n = m_nodes[node];
    return n.parent != kNoParent && !n.isSink ? SOURCE : SINK;
}

void MaxFlowGraph::RestoreCapacities()
{
    if (!m_arcs.empty())
        FillArcs();
    for (Node& node : m_nodes)
        node.residual = 0.0f;
    m_flow = 0.0f;
}

// Each node's arcs side by side, in the order of its arc list: the arc added last first. The edges as added are
// kept: they hold the capacities that RestoreCapacities gives back.
void MaxFlowGraph::LayOutArcs()
{
    if (m_edges.empty() || !m_arcs.empty())
        return;
    m_arcs.resize(2 * m_edges.size());
    for (Node& node : m_nodes)
        node.first = 0;
    for (const Edge& edge : m_edges) {
        ++m_nodes[edge.from].first;
        ++m_nodes[edge.to].first;
    }
    ArcId next = 0;
    for (Node& node : m_nodes) {
        const ArcId count = node.first;
        node.first = next;
        next += count;
    }
    FillArcs();
}

// Walking the edges from the last added and filling every node's arcs from the front gives the order of the arc
// lists; for an edge from a node to itself the reverse arc, added after the forward one, comes first.
void MaxFlowGraph::FillArcs()
{
    for (Node& node : m_nodes)
        node.end = node.first;
    for (std::size_t e = m_edges.size(); e-- > 0;) {
        const Edge& edge = m_edges[e];
        const ArcId reverse = m_nodes[edge.to].end++;
        const ArcId forward = m_nodes[edge.from].end++;
        m_arcs[forward] = Arc{edge.to, reverse, edge.capacity, edge.reverseCapacity};
        m_arcs[reverse] = Arc{edge.from, forward, edge.reverseCapacity, edge.capacity};
    }
}

template <bool kSinkTree>
float MaxFlowGraph::ChildwardResidual(const Arc& arc)
{
    return kSinkTree ? arc.sisterResidual : arc.residual;
}

template <bool kSinkTree>
float MaxFlowGraph::ParentwardResidual(const Arc& arc)
{
    return kSinkTree ? arc.residual : arc.sisterResidual;
}

void MaxFlowGraph::PushFlow(ArcId along, float amount)
{
    Arc& arc = m_arcs[along];
    Arc& sister = m_arcs[arc.sister];
    arc.residual -= amount;
    sister.residual += amount;
    arc.sisterResidual = sister.residual;
    sister.sisterResidual = arc.residual;
}

float MaxFlowGraph::TerminalResidual(const Node& node)
{
    return node.isSink ? -node.residual : node.residual;
}

// The search works on one tree at a time; each tree gets its own copy of the work, without the choice between
// the directions in every step.
MaxFlowGraph::ArcId MaxFlowGraph::Grow(NodeId node)
{
    return m_nodes[node].isSink ? Grow<true>(node) : Grow<false>(node);
}

void MaxFlowGraph::ProcessOrphan(NodeId orphan)
{
    if (m_nodes[orphan].isSink)
        ProcessOrphan<true>(orphan);
    else
        ProcessOrphan<false>(orphan);
}

float MaxFlowGraph::MaxFlow()
{
    ReportingMemoryFailure([this] {
        LayOutArcs();
        Solve();
    });
    return m_flow;
}

void MaxFlowGraph::Solve()
{
    InitializeTrees();

    // After an augmentation the node that found the path is grown again before any other.
    NodeId current = kNoNode;
    for (;;) {
        NodeId node = current;
        if (node != kNoNode) {
            m_nodes[node].isActive = false;
            if (m_nodes[node].parent == kNoParent)
                node = kNoNode;
        }
        if (node == kNoNode && (node = NextActive()) == kNoNode)
            break;

        const ArcId middle = Grow(node);
        ++m_time;
        if (middle != kNoParent) {
            m_nodes[node].isActive = true; // keeps it out of the queue while it is the current node
            current = node;
            Augment(middle);
            Adopt();
        } else {
            current = kNoNode;
        }
    }
}

void MaxFlowGraph::InitializeTrees()
{
    // A node is in the queue at most once at a time.
    m_active.resize(m_nodes.size());
    m_activeFirst = m_activeCount = 0;
    m_pathOrphans.clear();
    m_adoptionOrphans.clear();
    m_time = 0;
    for (NodeId n = 0; n < m_nodes.size(); ++n) {
        Node& node = m_nodes[n];
        node.isActive = false;
        node.timestamp = m_time;
        if (HasResidual(node.residual) || HasResidual(-node.residual)) {
            node.isSink = node.residual < 0.0f;
            node.parent = kTerminal;
            node.distance = 1;
            SetActive(n);
        } else {
            node.parent = kNoParent;
        }
    }
}

// Nodes are grown first in first out, each at most once for each time it was made active.
void MaxFlowGraph::SetActive(NodeId node)
{
    if (m_nodes[node].isActive)
        return;
    m_nodes[node].isActive = true;
    std::size_t last = m_activeFirst + m_activeCount++;
    if (last >= m_active.size())
        last -= m_active.size();
    m_active[last] = node;
}

// The next active node that still belongs to a tree; kNoNode when none is left.
MaxFlowGraph::NodeId MaxFlowGraph::NextActive()
{
    while (m_activeCount > 0) {
        const NodeId node = m_active[m_activeFirst];
        if (++m_activeFirst == m_active.size())
            m_activeFirst = 0;
        --m_activeCount;
        m_nodes[node].isActive = false;
        if (m_nodes[node].parent != kNoParent)
            return node;
    }
    return kNoNode;
}

// Extends the node's tree over its free neighbours; returns the arc from the source tree to the sink tree when
// the node touches the other tree, else kNoParent.
template <bool kSinkTree>
MaxFlowGraph::ArcId MaxFlowGraph::Grow(NodeId n)
{
    const Node& node = m_nodes[n];
    for (ArcId a = node.first; a < node.end; ++a) {
        const Arc& arc = m_arcs[a];
        if (!HasResidual(ChildwardResidual<kSinkTree>(arc)))
            continue;
        Node& head = m_nodes[arc.head];
        if (head.parent == kNoParent) {
            head.isSink = kSinkTree;
            head.parent = arc.sister;
            head.parentNode = n;
            head.timestamp = node.timestamp;
            head.distance = node.distance + 1;
            SetActive(arc.head);
        } else if (head.isSink != kSinkTree) {
            return kSinkTree ? arc.sister : a;
        } else if (head.timestamp <= node.timestamp && head.distance > node.distance) {
            // A shorter way to the terminal.
            head.parent = arc.sister;
            head.parentNode = n;
            head.timestamp = node.timestamp;
            head.distance = node.distance + 1;
        }
    }
    return kNoParent;
}

void MaxFlowGraph::Augment(ArcId middle)
{
    const Arc& arc = m_arcs[middle];
    const NodeId sourceSide = m_arcs[arc.sister].head;
    const NodeId sinkSide = arc.head;
    float bottleneck = arc.residual;
    bottleneck = PathBottleneck<false>(sourceSide, bottleneck);
    bottleneck = PathBottleneck<true>(sinkSide, bottleneck);

    PushFlow(middle, bottleneck);
    PushAlongPath<false>(sourceSide, bottleneck);
    PushAlongPath<true>(sinkSide, bottleneck);
    m_flow += bottleneck;
}

// The smallest residual capacity on the way from the node to its terminal, the terminal arc included.
template <bool kSinkTree>
float MaxFlowGraph::PathBottleneck(NodeId node, float bottleneck) const
{
    for (; m_nodes[node].parent != kTerminal; node = m_nodes[node].parentNode)
        bottleneck = std::min(bottleneck, ParentwardResidual<kSinkTree>(m_arcs[m_nodes[node].parent]));
    return std::min(bottleneck, TerminalResidual(m_nodes[node]));
}

// Pushes the amount between the node and its terminal; a node whose arc towards its parent or terminal
// saturates becomes an orphan.
template <bool kSinkTree>
void MaxFlowGraph::PushAlongPath(NodeId node, float amount)
{
    for (;;) {
        const ArcId parent = m_nodes[node].parent;
        if (parent == kTerminal)
            break;
        PushFlow(kSinkTree ? parent : m_arcs[parent].sister, amount);
        if (!HasResidual(ParentwardResidual<kSinkTree>(m_arcs[parent])))
            SetOrphan(node, m_pathOrphans);
        node = m_nodes[node].parentNode;
    }
    Node& terminalChild = m_nodes[node];
    terminalChild.residual += kSinkTree ? amount : -amount;
    if (!HasResidual(TerminalResidual(terminalChild)))
        SetOrphan(node, m_pathOrphans);
}

// Works off the orphans of the augmentation, the last found first, each followed by the orphans that its own
// adoption makes, in the order they are made.
void MaxFlowGraph::Adopt()
{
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
void MaxFlowGraph::ProcessOrphan(NodeId o)
{
    Node& orphan = m_nodes[o];
    ArcId bestArc = kNoParent;
    int bestDistance = kInfiniteDistance;
    for (ArcId arc = orphan.first; arc < orphan.end; ++arc) {
        if (!HasResidual(ParentwardResidual<kSinkTree>(m_arcs[arc])))
            continue;
        const NodeId neighbour = m_arcs[arc].head;
        if (m_nodes[neighbour].isSink != kSinkTree || m_nodes[neighbour].parent == kNoParent)
            continue;
        int distance = DistanceToTerminal(neighbour);
        if (distance >= kInfiniteDistance)
            continue;
        if (distance < bestDistance) {
            bestArc = arc;
            bestDistance = distance;
        }
        // Caches the distances along the chain for the rest of this adoption.
        for (NodeId n = neighbour; m_nodes[n].timestamp != m_time; n = m_nodes[n].parentNode) {
            m_nodes[n].timestamp = m_time;
            m_nodes[n].distance = distance--;
        }
    }

    orphan.parent = bestArc;
    if (bestArc != kNoParent) {
        orphan.parentNode = m_arcs[bestArc].head;
        orphan.timestamp = m_time;
        orphan.distance = bestDistance + 1;
        return;
    }

    // No parent: the orphan becomes free. Its tree neighbours that could feed it may grow into it again, and
    // its children become orphans in turn.
    for (ArcId arc = orphan.first; arc < orphan.end; ++arc) {
        const NodeId neighbour = m_arcs[arc].head;
        const ArcId parent = m_nodes[neighbour].parent;
        if (m_nodes[neighbour].isSink != kSinkTree || parent == kNoParent)
            continue;
        if (HasResidual(ParentwardResidual<kSinkTree>(m_arcs[arc])))
            SetActive(neighbour);
        if (parent != kTerminal && parent != kOrphan && m_nodes[neighbour].parentNode == o)
            SetOrphan(neighbour, m_adoptionOrphans);
    }
}

// The number of arcs from the node up its chain of parents to the terminal, or kInfiniteDistance when the
// chain meets an orphan or a free node. Uses the distances cached at the current time.
int MaxFlowGraph::DistanceToTerminal(NodeId node)
{
    int distance = 0;
    for (;;) {
        Node& n = m_nodes[node];
        if (n.timestamp == m_time)
            return distance + n.distance;
        const ArcId parent = n.parent;
        ++distance;
        if (parent == kTerminal) {
            n.timestamp = m_time;
            n.distance = 1;
            return distance;
        }
        if (parent == kOrphan || parent == kNoParent)
            return kInfiniteDistance;
        node = n.parentNode;
    }
}

void MaxFlowGraph::SetOrphan(NodeId node, mlt::LargeVector<NodeId>& list)
{
    m_nodes[node].parent = kOrphan;
    list.push_back(node);
}
