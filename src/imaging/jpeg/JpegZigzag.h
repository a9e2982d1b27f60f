#pragma once
// Natural (row-major) position of each coefficient in zig-zag order. Spare entries past the end point at the
// last coefficient, so that a run or an end of block that steps past it never indexes outside a block.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

inline constexpr uint8_t kJpegZigzag[128] = {0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40,
    48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59,
    52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63,
    63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63,
    63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

// How many rows of a block, from the top, the coefficients up to each zig-zag position reach (spare positions
// as above).
inline constexpr auto kJpegZigzagRowsReached = [] {
    std::array<uint8_t, std::size(kJpegZigzag)> rows{};
    int reached = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        reached = std::max(reached, kJpegZigzag[k] / 8 + 1);
        rows[k] = static_cast<uint8_t>(reached);
    }
    return rows;
}();
