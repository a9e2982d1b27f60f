/*
 * Carries out a stored adjustment by passing its values to the matching picture operation.
 */
#include "PictureAdjustment.h"

bool PictureAdjustment::ApplyTo(CxImage& picture) const
{
    switch (kind) {
    case Kind::None:
        return true;
    case Kind::AutoLevels:
        return picture.HistogramNormalize();
    case Kind::AutoWhiteBalance:
        return picture.AutoWhiteBalance();
    case Kind::Light:
        return picture.Light(values[0], values[1]);
    case Kind::ShiftRgb:
        // The values are kept blue first: {5, 0, -3} calls ShiftRGB(-3, 0, 5).
        return picture.ShiftRGB(values[2], values[1], values[0]);
    }
    return false;
}
