#pragma once
// One colour adjustment of the editor's adjustment tools, kept as a recipe: the preview applies it to a
// screen-sized copy on every slider step, the commit applies it once to the full picture.

#include "xImage.h"

struct PictureAdjustment {
    enum class Kind { None, AutoLevels, AutoWhiteBalance, Light, ShiftRgb };

    Kind kind = Kind::None;
    // Light: brightness, contrast. ShiftRgb: blue, green, red (the panel's order of values).
    int values[3] = {0, 0, 0};

    static PictureAdjustment Light(int brightness, int contrast) { return {Kind::Light, {brightness, contrast, 0}}; }
    static PictureAdjustment ShiftRgb(int blue, int green, int red) { return {Kind::ShiftRgb, {blue, green, red}}; }

    // False when the picture refused it; None changes nothing and succeeds.
    bool ApplyTo(CxImage& picture) const;
};
