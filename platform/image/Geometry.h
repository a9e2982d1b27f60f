#pragma once
// Moving pixels without changing them: copies of regions, flips and quarter turns, and turns by any angle.
// The planes are read in their stored row order, so a plane viewed top-down (TopDownView) gives the turns
// their on-screen sense.

#include "PixelPlane.h"

template <typename Byte>
BasicPixelPlane<Byte> TopDownView(BasicPixelPlane<Byte> bottomUp)
{
    return {bottomUp.Row(bottomUp.height - 1), bottomUp.width, bottomUp.height, -bottomUp.stride, bottomUp.channels};
}

// Copies width × height pixels; the caller keeps both regions inside their planes.
void CopyRegion(ConstPixelPlane source, int sourceX, int sourceY, PixelPlane target, int targetX, int targetY,
    int width, int height);
// Fills every pixel of the plane with the value (channels bytes).
void FillPlane(PixelPlane plane, const BYTE* value);
// Row order reversed (top-to-bottom flip); target has the source's size.
void FlipRows(ConstPixelPlane source, PixelPlane target);
// Column order reversed (left-to-right flip); target has the source's size.
void FlipColumns(ConstPixelPlane source, PixelPlane target);
// A quarter turn, clockwise as rows are stored; target is height × width.
void TurnQuarter(ConstPixelPlane source, PixelPlane target, bool clockwise);

// A turn by degrees about the centres of both planes (clockwise for positive angles as rows are stored),
// bilinear or nearest. Target pixels whose centre falls outside the source get `fill` (channels bytes).
void TurnByAngle(ConstPixelPlane source, PixelPlane target, double degrees, bool bilinear, const BYTE* fill);
