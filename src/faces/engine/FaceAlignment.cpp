/*
 * Computes the rotation, uniform scale and shift that carry one pair of eyes onto another, and
 * applies such a transform to points.
 */
#include "FaceAlignment.h"

#include <cmath>

std::optional<AffineTransform> EyeAlignmentTransform(
    FacePoint source1, FacePoint source2, FacePoint reference1, FacePoint reference2)
{
    const double sourceDx = source2.x - source1.x;
    const double sourceDy = source2.y - source1.y;
    const double referenceDx = reference2.x - reference1.x;
    const double referenceDy = reference2.y - reference1.y;
    const double sourceDistance = std::hypot(sourceDx, sourceDy);
    // Both slopes below divide by these horizontal distances.
    if (sourceDistance == 0 || sourceDx == 0 || referenceDx == 0)
        return std::nullopt;

    // For source eyes 10 apart in both x and y and level reference eyes 20 apart, the angle is -45
    // degrees and the scale about 1.414, so xx, xy and yy are 1 and yx is -1.
    const double angle = std::atan(referenceDy / referenceDx) - std::atan(sourceDy / sourceDx);
    const double scale = std::hypot(referenceDx, referenceDy) / sourceDistance;
    AffineTransform t{};
    t.xx = scale * std::cos(angle);
    t.xy = -scale * std::sin(angle);
    t.yx = scale * std::sin(angle);
    t.yy = scale * std::cos(angle);
    // The midpoint of the eyes lands on the midpoint of the reference eyes.
    const FacePoint sourceMid{(source1.x + source2.x) / 2, (source1.y + source2.y) / 2};
    const FacePoint referenceMid{(reference1.x + reference2.x) / 2, (reference1.y + reference2.y) / 2};
    t.tx = referenceMid.x - t.xx * sourceMid.x - t.xy * sourceMid.y;
    t.ty = referenceMid.y - t.yx * sourceMid.x - t.yy * sourceMid.y;
    return t;
}

FacePoint ApplyAffine(const AffineTransform& t, FacePoint p)
{
    return FacePoint{t.xx * p.x + t.xy * p.y + t.tx, t.yx * p.x + t.yy * p.y + t.ty};
}

IntPoint ApplyAffineRounded(const AffineTransform& t, IntPoint p)
{
    const FacePoint mapped = ApplyAffine(t, FacePoint{static_cast<double>(p.x), static_cast<double>(p.y)});
    // Truncation makes negative values round differently: 2.5 becomes 3, but -1.7 becomes -1.
    return IntPoint{TruncateToInt(mapped.x + 0.5), TruncateToInt(mapped.y + 0.5)};
}
