#pragma once
// Colour operations on 24-bit planes (blue, green, red).

#include "BitmapTypes.h"
#include "PixelPlane.h"

#include <optional>

// value' = (value − 128) × (100 + contrast) / 100 + 128 + brightness on every channel, halves rounded up.
void AdjustLight(PixelPlane plane, int brightness, int contrast);
void ShiftChannels(PixelPlane plane, int red, int green, int blue);
// Linear stretch of the luminance range, the darkest and brightest 0.5 % cut off, the same on every channel.
void NormalizeHistogram(PixelPlane plane);
// Grey world white balance.
void BalanceGreyWorld(PixelPlane plane);
// Red pupils: red above 1.5 × mean(green, blue) and above 60 becomes that mean.
void RemoveRedPupils(PixelPlane plane);

struct MarkPixels {
    ConstPixelPlane colour;
    // One value per pixel or empty.
    ConstPixelPlane alpha;
};

// Blends mark over target with the mark's pixel (0, 0) at (x, y) of the target, both planes in the same row
// order; weightPercent of the mark (0..100) scaled by its alpha; mark pixels of keyColour (blue, green, red)
// are left out. The parts of the mark outside the target are cut off.
void BlendMark(
    PixelPlane target, const MarkPixels& mark, int x, int y, int weightPercent, std::optional<RGBQUAD> keyColour);
