#pragma once
// Scaling pixel planes: linear interpolation, and area averaging for shrinking.

#include "PixelPlane.h"

enum class ResampleMethod {
    // The source pixel under each target pixel's centre: colours stay exactly as they were.
    Nearest,
    Linear,
    // Each target pixel is the mean of the source area it covers; an axis that grows is interpolated linearly.
    AreaAverage,
};

// Scales source into target; both planes give their own size and must have the same channel count, one, three or
// four. A large target is done in bands of rows at once; besides the planes each band takes memory for a few rows
// of the target's width (at most eight), whatever the heights.
void Resample(ConstPixelPlane source, PixelPlane target, ResampleMethod method);
