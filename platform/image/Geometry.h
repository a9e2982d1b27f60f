#pragma once
// Moving pixels without changing them: copies of regions, flips and quarter turns, and turns by any angle.
// The planes are read in their stored row order, so a plane viewed top-down (TopDownView) gives the turns
// their on-screen sense.

#include "Orientation.h"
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

// The pixels as the orientation shows them. The source holds width × height pixels of bitsPerPixel bits (1, 2, 4
// or whole bytes; smaller pixels packed from the high bits of a byte, as PNG and TIFF pack them); the target is
// height × width when the orientation transposes, else width × height. Strides may be negative.
void ReorientPixels(const BYTE* source, std::ptrdiff_t sourceStride, int width, int height, int bitsPerPixel,
    BYTE* target, std::ptrdiff_t targetStride, Orientation orientation);
// The same for planes; the orientation counts rows as the planes store them.
void Reorient(ConstPixelPlane source, PixelPlane target, Orientation orientation);

// A turn by degrees about the centres of both planes (clockwise for positive angles as rows are stored),
// bilinear or nearest. Target pixels whose centre falls outside the source get `fill` (channels bytes).
void TurnByAngle(ConstPixelPlane source, PixelPlane target, double degrees, bool bilinear, const BYTE* fill);
