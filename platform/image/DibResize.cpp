/*
 * Scales a bitmap directly when its samples are true levels (24-bit, or a grey palette in index
 * order), and otherwise through a true-colour copy, because averaging palette indices would give
 * unrelated colours.
 */
#include "DibResize.h"

#include "Palette.h"

#include <cstring>

bool ResizeDib(const CDib& source, int width, int height, ResampleMethod method, bool keepPalette, CDib& target)
{
    if (!source.IsValid())
        return false;
    if (source.Bpp() == 24 || source.HasGreyPalette()) {
        // Every pixel of the target is written.
        if (!target.CreateForOverwrite(width, height, source.Bpp()))
            return false;
        if (source.Bpp() == 8)
            target.SetGreyPalette();
        Resample(source.Plane(), target.Plane(), method);
        return true;
    }
    // Working in locals leaves target unchanged when the expansion or the allocation fails.
    CDib trueColour;
    CDib scaled;
    if (!ExpandToTrueColour(source, trueColour) || !scaled.CreateForOverwrite(width, height, 24))
        return false;
    Resample(trueColour.Plane(), scaled.Plane(), method);
    if (!keepPalette) {
        target = std::move(scaled);
        return true;
    }
    return ReduceToPalette(scaled, source.Palette(), 256, false, target);
}
