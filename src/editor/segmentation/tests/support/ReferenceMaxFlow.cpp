/*
 * Finds a maximum flow with Dinic's method: Levels numbers the nodes by their distance from the
 * source, Push sends flow along arcs that climb one level, and Solve repeats the two until the
 * sink is out of reach. The levels left by that last search also give the source's side of the
 * cut.
 */
#include "ReferenceMaxFlow.h"

#include <algorithm>
#include <limits>
#include <queue>

namespace mlt::test {

namespace {

class ReferenceMaxFlow {
public:
    // The source takes the number after the last terminal and the sink the next. The initialisers
    // build on one another, so the members must stay declared in this order.
    explicit ReferenceMaxFlow(const Network& network)
        : m_source(network.terminals.size()),
          m_sink(m_source + 1),
          m_arcs(m_sink + 1)
    {
        for (std::size_t i = 0; i < network.terminals.size(); ++i) {
            AddArc(m_source, i, network.terminals[i].source, 0.0);
            AddArc(i, m_sink, network.terminals[i].sink, 0.0);
        }
        for (const Edge& edge : network.edges)
            AddArc(static_cast<std::size_t>(edge.from), static_cast<std::size_t>(edge.to), edge.capacity,
                edge.reverseCapacity);
    }

    Solution Solve()
    {
        double flow = 0.0;
        while (Levels()) {
            m_next.assign(m_arcs.size(), 0);
            // Push gives 0 once no path to the sink is left in these levels, which ends the loop.
            while (const double pushed = Push(m_source, std::numeric_limits<double>::infinity()))
                flow += pushed;
        }
        std::vector<bool> sourceSide(m_source);
        for (std::size_t i = 0; i < m_source; ++i)
            sourceSide[i] = m_level[i] >= 0;
        return {static_cast<float>(flow), sourceSide};
    }

private:
    struct Arc {
        std::size_t head;
        double residual;
        // Index of the opposite arc in the head's own list.
        std::size_t reverse;
    };

    void AddArc(std::size_t from, std::size_t to, double capacity, double reverseCapacity)
    {
        // The opposite arc is about to be appended to the other list, so its index is that list's
        // present size.
        m_arcs[from].push_back({to, capacity, m_arcs[to].size()});
        m_arcs[to].push_back({from, reverseCapacity, m_arcs[from].size() - 1});
    }

    // Breadth-first levels from the source over residual arcs; whether the sink is reached.
    bool Levels()
    {
        m_level.assign(m_arcs.size(), -1);
        m_level[m_source] = 0;
        std::queue<std::size_t> queue;
        queue.push(m_source);
        while (!queue.empty()) {
            const std::size_t node = queue.front();
            queue.pop();
            for (const Arc& arc : m_arcs[node])
                if (arc.residual > 0.0 && m_level[arc.head] < 0) {
                    m_level[arc.head] = m_level[node] + 1;
                    queue.push(arc.head);
                }
        }
        return m_level[m_sink] >= 0;
    }

    double Push(std::size_t node, double limit)
    {
        if (node == m_sink)
            return limit;
        // A reference, so the position outlasts the call: an arc passed over is not tried again in
        // this phase, while the one that carried flow is tried first for the next path.
        for (std::size_t& a = m_next[node]; a < m_arcs[node].size(); ++a) {
            Arc& arc = m_arcs[node][a];
            if (arc.residual <= 0.0 || m_level[arc.head] != m_level[node] + 1)
                continue;
            if (const double pushed = Push(arc.head, std::min(limit, arc.residual))) {
                arc.residual -= pushed;
                m_arcs[arc.head][arc.reverse].residual += pushed;
                return pushed;
            }
        }
        return 0.0;
    }

    std::size_t m_source;
    std::size_t m_sink;
    std::vector<std::vector<Arc>> m_arcs;
    std::vector<int> m_level;
    std::vector<std::size_t> m_next;
};

} // namespace

Solution SolveByReference(const Network& network)
{
    return ReferenceMaxFlow(network).Solve();
}

} // namespace mlt::test
