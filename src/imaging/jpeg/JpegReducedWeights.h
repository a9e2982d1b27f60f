#pragma once
// The weights of the reduced inverse transforms, shared by their scalar and vector forms. Row x of a transform
// to n samples holds, for each frequency u, the mean of the 8-point inverse transform's basis
// 0.5 * c(u) * cos((2j + 1) * u * pi / 16) (c(0) = sqrt(1/2), else 1) over the 8 / n samples j that output x
// covers, in 13-bit fixed point, rounded to nearest. Averaging cancels some frequencies exactly (weight 0).

#include <cstdint>

inline constexpr int16_t kJpegReducedWeights2[2][8] = {
    {2896, 2624, 0, -922, 0, 616, 0, -522},
    {2896, -2624, 0, 922, 0, -616, 0, 522},
};

inline constexpr int16_t kJpegReducedWeights4[4][8] = {
    {2896, 3711, 2676, 1303, 0, -871, -1108, -738},
    {2896, 1537, -2676, -3146, 0, 2102, 1108, -306},
    {2896, -1537, -2676, 3146, 0, -2102, 1108, 306},
    {2896, -3711, 2676, -1303, 0, 871, -1108, 738},
};
