#pragma once
// Max-flow networks on a grid for the max-flow tests, and a plain solver of them to check the graph against.

#include <cstddef>
#include <vector>

namespace mlt::test {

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

    Cell CellOf(std::size_t node) const { return cells.empty() ? Cell{static_cast<int>(node), 0} : cells[node]; }
    int Width() const { return cells.empty() ? static_cast<int>(terminals.size()) : width; }
};

struct Solution {
    float flow;
    std::vector<bool> sourceSide;
};

// A plain blocking-flow solver in doubles, as a reference for grids too large to try every cut: the smallest
// minimum cut's source side is what the source reaches in its residual graph. Built optimised with the support
// code: unoptimised, the large grids' reference cuts took most of the tests' time.
Solution SolveByReference(const Network& network);

} // namespace mlt::test
