#include "MaxFlowGraph.h"

#include <algorithm>

struct MaxFlowGraph::Node {
    Arc* first; // first outgoing arc
    Arc* parent; // arc to the parent in the search tree, s_terminal, s_orphan, or null for a free node
    Node* next; // next in the active queue; the last of a queue points to itself; null when not active
    int timestamp; // time of the last computation of the distance
    int distance; // arcs from the node to its terminal
    int isSink; // 0 in the source tree, 1 in the sink tree
    float residual; // above 0 the residual of source -> node; below 0 its negation is that of node -> sink
};

struct MaxFlowGraph::Arc {
    Node* head;
    Arc* next; // next arc leaving the same node
    Arc* sister;
    float residual;
};

struct MaxFlowGraph::OrphanItem {
    Node* node;
    OrphanItem* next;
};

MaxFlowGraph::Arc MaxFlowGraph::s_terminal{};
MaxFlowGraph::Arc MaxFlowGraph::s_orphan{};

namespace {

constexpr int kInfiniteDistance = 1000000000;

// Capacity tests are written so that a capacity that is not a number never counts as residual capacity.
bool HasResidual(float capacity)
{
    return capacity > 0.0f;
}

} // namespace

MaxFlowGraph::Arc* MaxFlowGraph::ChildwardArc(Arc* arc, bool sinkTree)
{
    return sinkTree ? arc->sister : arc;
}

MaxFlowGraph::Arc* MaxFlowGraph::ParentwardArc(Arc* arc, bool sinkTree)
{
    return sinkTree ? arc : arc->sister;
}

float MaxFlowGraph::TerminalResidual(const Node* node)
{
    return node->isSink ? -node->residual : node->residual;
}

MaxFlowGraph::MaxFlowGraph(AllocationErrorCallback errorCallback)
    : m_nodes(errorCallback),
      m_arcs(errorCallback),
      m_errorCallback(errorCallback)
{}

MaxFlowGraph::~MaxFlowGraph() = default;

void MaxFlowGraph::Reset()
{
    m_nodes.Reset();
    m_arcs.Reset();
    m_flow = 0.0f;
}

MaxFlowGraph::Node* MaxFlowGraph::AddNode()
{
    Node* node = m_nodes.New(1);
    *node = Node{};
    return node;
}

void MaxFlowGraph::AddEdge(Node* from, Node* to, float capacity, float reverseCapacity)
{
    Arc* forward = m_arcs.New(2);
    Arc* reverse = forward + 1;
    *forward = Arc{to, from->first, reverse, capacity};
    from->first = forward;
    *reverse = Arc{from, to->first, forward, reverseCapacity};
    to->first = reverse;
}

void MaxFlowGraph::SetTerminalWeights(Node* node, float sourceCapacity, float sinkCapacity)
{
    m_flow += std::min(sourceCapacity, sinkCapacity);
    node->residual = sourceCapacity - sinkCapacity;
}

MaxFlowGraph::Segment MaxFlowGraph::WhatSegment(const Node* node) const
{
    return node->parent && !node->isSink ? SOURCE : SINK;
}

float MaxFlowGraph::MaxFlow()
{
    InitializeTrees();
    m_orphanItems.emplace(m_errorCallback);

    // After an augmentation the node that found the path is grown again before any other.
    Node* current = nullptr;
    for (;;) {
        Node* node = current;
        if (node) {
            node->next = nullptr;
            if (!node->parent)
                node = nullptr;
        }
        if (!node && !(node = NextActive()))
            break;

        Arc* middle = Grow(node);
        ++m_time;
        if (middle) {
            node->next = node; // keeps it out of the queue while it is the current node
            current = node;
            Augment(middle);
            Adopt();
        } else {
            current = nullptr;
        }
    }

    m_orphanItems.reset();
    return m_flow;
}

void MaxFlowGraph::InitializeTrees()
{
    m_queueFirst[0] = m_queueFirst[1] = m_queueLast[0] = m_queueLast[1] = nullptr;
    m_orphanFirst = m_orphanLast = nullptr;
    m_time = 0;
    m_nodes.ForEach([this](Node& node) {
        node.next = nullptr;
        node.timestamp = m_time;
        if (HasResidual(node.residual) || HasResidual(-node.residual)) {
            node.isSink = node.residual < 0.0f;
            node.parent = &s_terminal;
            node.distance = 1;
            SetActive(&node);
        } else {
            node.parent = nullptr;
        }
    });
}

void MaxFlowGraph::SetActive(Node* node)
{
    if (node->next)
        return;
    if (m_queueLast[1])
        m_queueLast[1]->next = node;
    else
        m_queueFirst[1] = node;
    m_queueLast[1] = node;
    node->next = node;
}

MaxFlowGraph::Node* MaxFlowGraph::NextActive()
{
    for (;;) {
        Node* node = m_queueFirst[0];
        if (!node) {
            node = m_queueFirst[0] = m_queueFirst[1];
            m_queueLast[0] = m_queueLast[1];
            m_queueFirst[1] = m_queueLast[1] = nullptr;
            if (!node)
                return nullptr;
        }
        if (node->next == node)
            m_queueFirst[0] = m_queueLast[0] = nullptr;
        else
            m_queueFirst[0] = node->next;
        node->next = nullptr;
        if (node->parent)
            return node;
    }
}

// Extends the node's tree over its free neighbours; returns the arc from the source tree to the sink tree when
// the node touches the other tree, else null.
MaxFlowGraph::Arc* MaxFlowGraph::Grow(Node* node)
{
    const bool sinkTree = node->isSink;
    for (Arc* arc = node->first; arc; arc = arc->next) {
        Arc* outward = ChildwardArc(arc, sinkTree);
        if (!HasResidual(outward->residual))
            continue;
        Node* head = arc->head;
        if (!head->parent) {
            head->isSink = node->isSink;
            head->parent = arc->sister;
            head->timestamp = node->timestamp;
            head->distance = node->distance + 1;
            SetActive(head);
        } else if (head->isSink != node->isSink) {
            return outward;
        } else if (head->timestamp <= node->timestamp && head->distance > node->distance) {
            // A shorter way to the terminal.
            head->parent = arc->sister;
            head->timestamp = node->timestamp;
            head->distance = node->distance + 1;
        }
    }
    return nullptr;
}

void MaxFlowGraph::Augment(Arc* middle)
{
    Node* sourceSide = middle->sister->head;
    Node* sinkSide = middle->head;
    float bottleneck = middle->residual;
    bottleneck = PathBottleneck(sourceSide, bottleneck);
    bottleneck = PathBottleneck(sinkSide, bottleneck);

    middle->sister->residual += bottleneck;
    middle->residual -= bottleneck;
    PushAlongPath(sourceSide, bottleneck);
    PushAlongPath(sinkSide, bottleneck);
    m_flow += bottleneck;
}

// The smallest residual capacity on the way from the node to its terminal, the terminal arc included.
float MaxFlowGraph::PathBottleneck(const Node* node, float bottleneck) const
{
    const bool sinkTree = node->isSink;
    for (; node->parent != &s_terminal; node = node->parent->head)
        bottleneck = std::min(bottleneck, ParentwardArc(node->parent, sinkTree)->residual);
    return std::min(bottleneck, TerminalResidual(node));
}

// Pushes the amount between the node and its terminal; a node whose arc towards its parent or terminal
// saturates becomes an orphan.
void MaxFlowGraph::PushAlongPath(Node* node, float amount)
{
    const bool sinkTree = node->isSink;
    for (;;) {
        Arc* parent = node->parent;
        if (parent == &s_terminal)
            break;
        Arc* carrying = ParentwardArc(parent, sinkTree);
        carrying->residual -= amount;
        carrying->sister->residual += amount;
        if (!HasResidual(carrying->residual))
            SetOrphanFront(node);
        node = parent->head;
    }
    node->residual += sinkTree ? amount : -amount;
    if (!HasResidual(TerminalResidual(node)))
        SetOrphanFront(node);
}

// Works off the orphan list: the orphans of the augmentation one by one from the front, each followed by the
// orphans that its own adoption makes.
void MaxFlowGraph::Adopt()
{
    while (OrphanItem* item = m_orphanFirst) {
        OrphanItem* rest = item->next;
        item->next = nullptr;
        while ((item = m_orphanFirst)) {
            m_orphanFirst = item->next;
            Node* orphan = item->node;
            m_orphanItems->Delete(item);
            if (!m_orphanFirst)
                m_orphanLast = nullptr;
            ProcessOrphan(orphan);
        }
        m_orphanFirst = rest;
    }
}

void MaxFlowGraph::ProcessOrphan(Node* orphan)
{
    const bool sinkTree = orphan->isSink;
    Arc* bestArc = nullptr;
    int bestDistance = kInfiniteDistance;
    for (Arc* arc = orphan->first; arc; arc = arc->next) {
        if (!HasResidual(ParentwardArc(arc, sinkTree)->residual))
            continue;
        Node* neighbour = arc->head;
        if (neighbour->isSink != orphan->isSink || !neighbour->parent)
            continue;
        int distance = DistanceToTerminal(neighbour);
        if (distance >= kInfiniteDistance)
            continue;
        if (distance < bestDistance) {
            bestArc = arc;
            bestDistance = distance;
        }
        // Caches the distances along the chain for the rest of this adoption.
        for (Node* node = neighbour; node->timestamp != m_time; node = node->parent->head) {
            node->timestamp = m_time;
            node->distance = distance--;
        }
    }

    orphan->parent = bestArc;
    if (bestArc) {
        orphan->timestamp = m_time;
        orphan->distance = bestDistance + 1;
        return;
    }

    // No parent: the orphan becomes free. Its tree neighbours that could feed it may grow into it again, and
    // its children become orphans in turn.
    for (Arc* arc = orphan->first; arc; arc = arc->next) {
        Node* neighbour = arc->head;
        Arc* parent = neighbour->parent;
        if (neighbour->isSink != orphan->isSink || !parent)
            continue;
        if (HasResidual(ParentwardArc(arc, sinkTree)->residual))
            SetActive(neighbour);
        if (parent != &s_terminal && parent != &s_orphan && parent->head == orphan)
            SetOrphanRear(neighbour);
    }
}

// The number of arcs from the node up its chain of parents to the terminal, or kInfiniteDistance when the
// chain meets an orphan or a free node. Uses the distances cached at the current time.
int MaxFlowGraph::DistanceToTerminal(Node* node)
{
    int distance = 0;
    for (;;) {
        if (node->timestamp == m_time)
            return distance + node->distance;
        Arc* parent = node->parent;
        ++distance;
        if (parent == &s_terminal) {
            node->timestamp = m_time;
            node->distance = 1;
            return distance;
        }
        if (parent == &s_orphan || !parent)
            return kInfiniteDistance;
        node = parent->head;
    }
}

void MaxFlowGraph::SetOrphanFront(Node* node)
{
    node->parent = &s_orphan;
    OrphanItem* item = m_orphanItems->New();
    *item = OrphanItem{node, m_orphanFirst};
    m_orphanFirst = item;
}

void MaxFlowGraph::SetOrphanRear(Node* node)
{
    node->parent = &s_orphan;
    OrphanItem* item = m_orphanItems->New();
    *item = OrphanItem{node, nullptr};
    if (m_orphanLast)
        m_orphanLast->next = item;
    else
        m_orphanFirst = item;
    m_orphanLast = item;
}
