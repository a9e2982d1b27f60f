/*
 * Collects the picture's colours in an octree and reduces it with them; a failed or empty
 * collection leaves it unchanged.
 */
#include "GifPalette.h"

#include "OctreeQuantizer.h"
#include "xImage.h"

#include <array>

bool ReduceToGifPalette(CxImage& picture)
{
    COctreeQuantizer quantizer(256, 7);
    if (!quantizer.AddImage(picture.GetDIB()))
        return false;
    std::array<RGBQUAD, 256> palette{};
    const UINT colours = quantizer.GetPalette(palette.data());
    return colours > 0 && picture.DecreaseBpp(8, true, palette.data(), colours);
}
