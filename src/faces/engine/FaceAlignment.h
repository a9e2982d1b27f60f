#pragma once
// The similarity transform that brings a face's two eye centres onto the reference eyes of the aligned frame.

#include <optional>

struct FacePoint {
    double x;
    double y;
};

// x' = xx x + xy y + tx, y' = yx x + yy y + ty.
struct AffineTransform {
    double xx;
    double xy;
    double tx;
    double yx;
    double yy;
    double ty;
};

// Source and reference eyes, left then right. The rotation is the difference of the two eye lines' slopes
// (so never a half turn); none when the source eyes coincide or either pair lies exactly above one another.
std::optional<AffineTransform> EyeAlignmentTransform(
    FacePoint source1, FacePoint source2, FacePoint reference1, FacePoint reference2);

FacePoint ApplyAffine(const AffineTransform& t, FacePoint p);

// Toward zero: the face pipeline rounds by adding a half and truncating, and its stored values rely on it.
inline int TruncateToInt(double value)
{
    return static_cast<int>(value);
}

struct IntPoint {
    int x;
    int y;
};

// Each coordinate plus 0.5, truncated toward zero.
IntPoint ApplyAffineRounded(const AffineTransform& t, IntPoint p);
