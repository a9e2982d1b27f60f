#include "FaceImagePreparation.h"

#include "FaceImageOps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kMinFaceLuma = 45;
constexpr int kFadeWidth = 20;
constexpr int kLast = kAlignedFaceSide - 1;

int Truncate(double value)
{
    // Far outside the frame is as good as just outside it, and never overflows.
    return static_cast<int>(std::clamp(value, -1.0e6, 1.0e6));
}

// The aligned colour face while its border outside the picture is filled in.
class AlignedColourFace {
public:
    std::uint8_t* Pixels() { return m_pixels.data(); }
    const std::uint8_t* At(int x, int y) const { return &m_pixels[3 * (y * kAlignedFaceSide + x)]; }

    // Columns x0..x1 of rows y0..y1 (both ends included, clipped to the frame) take the colour of (sx, sy);
    // nothing happens when that pixel lies outside the frame.
    void Fill(int x0, int x1, int y0, int y1, int sx, int sy)
    {
        if (!Inside(sx) || !Inside(sy))
            return;
        std::array<std::uint8_t, 3> colour{};
        std::memcpy(colour.data(), At(sx, sy), 3);
        for (int y = std::max(y0, 0); y <= std::min(y1, kLast); ++y) {
            for (int x = std::max(x0, 0); x <= std::min(x1, kLast); ++x)
                std::memcpy(&m_pixels[3 * (y * kAlignedFaceSide + x)], colour.data(), 3);
        }
    }

private:
    static bool Inside(int v) { return 0 <= v && v <= kLast; }

    std::vector<std::uint8_t> m_pixels = std::vector<std::uint8_t>(kAlignedFaceSide * kAlignedFaceSide * 3);
};

// Where the line from p to q crosses position `along` (x for a horizontal edge, y for a vertical one).
int EdgeCrossing(double along, double p0, double p1, double q0, double q1)
{
    return Truncate((along - p0) * (q1 - p1) / (q0 - p0) + p1 + 0.5);
}

// The warp leaves the frame unwritten where the picture ends: each part of the frame beyond a picture edge or
// corner takes the colour just inside it.
void ReplicatePictureEdges(AlignedColourFace& face, const AffineTransform& t, int width, int height)
{
    const IntPoint a = ApplyAffineRounded(t, {0, 0});
    const IntPoint b = ApplyAffineRounded(t, {width - 1, 0});
    const IntPoint c = ApplyAffineRounded(t, {0, height - 1});
    const IntPoint d = ApplyAffineRounded(t, {width - 1, height - 1});

    if (b.x != a.x) {
        for (int x = std::max(a.x, 0); x <= std::min(b.x, kLast); ++x) {
            const int ye = EdgeCrossing(x, a.x, a.y, b.x, b.y);
            if (ye > 0)
                face.Fill(x, x, 0, ye, x, ye + 1);
        }
    }
    if (d.x != c.x) {
        for (int x = std::max(c.x, 0); x <= std::min(d.x, kLast); ++x) {
            const int ye = EdgeCrossing(x, c.x, c.y, d.x, d.y);
            if (ye < kAlignedFaceSide)
                face.Fill(x, x, ye, kLast, x, ye - 1);
        }
    }
    if (c.y != a.y) {
        for (int y = std::max(a.y, 0); y <= std::min(c.y, kLast); ++y) {
            const int xe = EdgeCrossing(y, a.y, a.x, c.y, c.x);
            if (xe > 0)
                face.Fill(0, xe, y, y, xe + 1, y);
        }
    }
    if (d.y != b.y) {
        for (int y = std::max(b.y, 0); y <= std::min(d.y, kLast); ++y) {
            const int xe = EdgeCrossing(y, b.y, b.x, d.y, d.x);
            if (xe < kAlignedFaceSide)
                face.Fill(xe, kLast, y, y, xe - 1, y);
        }
    }
    if (a.x > 0 && a.y > 0)
        face.Fill(0, a.x, 0, a.y, a.x + 1, a.y + 1);
    if (b.x < kAlignedFaceSide && b.y > 0)
        face.Fill(b.x, kLast, 0, b.y, b.x - 1, b.y + 1);
    if (c.x > 0 && c.y < kAlignedFaceSide)
        face.Fill(0, c.x, c.y, kLast, c.x + 1, c.y - 1);
    if (d.x < kAlignedFaceSide && d.y < kAlignedFaceSide)
        face.Fill(d.x, kLast, d.y, kLast, d.x - 1, d.y - 1);
}

// The clothing: a region 1.2 faces wide and high, from a tenth of a face left of the face and 0.3 of a face
// below it; only when it lies inside the picture and the face is bright enough for its colours to mean much.
void ClothingHistogram(const ImageBuffer& picture, const FaceBox& face, int w, int h, RegionHistogram& histogram)
{
    histogram = RegionHistogram{};
    const int left = Truncate(face.left - 0.1 * w);
    const int top = Truncate(face.bottom + 0.30000000000000004 * h);
    const int width = Truncate(1.2 * w);
    const int height = Truncate(1.2 * h);
    // Tested in this order, the face box lies inside the picture when its mean is taken.
    if (left >= 0 && left + width < picture.width && top >= 0 && top + height < picture.height
        && MeanRegionLuma(picture, face.left, face.top, face.right, face.bottom) > kMinFaceLuma) {
        RegionColorHistogram(picture, left, top, width, height, histogram.bins);
        histogram.valid = 1;
    }
}

// The crop reaches m faces beside the face, m + 0.1 above and m - 0.1 below it, m at most a half and smaller
// near an edge of the picture (the distances above and below weighted 0.8 and 4/3).
bool CutFaceCrop(const ImageBuffer& picture, const FaceBox& face, int w, int h, std::uint8_t* crop)
{
    const int width = picture.width;
    const int height = picture.height;
    const double m = std::min({(face.left - 1.0) / w, (width - face.right - 1.0) / w, 0.8 * (face.top - 1.0) / h,
        1.3333333333333333 * (height - face.bottom - 1.0) / h, 0.5});
    const double k = m + 0.1;
    const int left = Truncate(std::max(face.left - m * w, 0.0));
    const int top = Truncate(std::max(face.top - k * h, 0.0));
    const int cropWidth = Truncate(std::min(face.right + m * w, width - 1.0) - left);
    const int cropHeight = Truncate(std::min(face.bottom + (k - 0.2) * h, height - 1.0) - top);
    const int side = std::min(cropWidth, cropHeight);
    if (side <= 0)
        return false;
    const double factor = static_cast<double>(kFaceCropSide) / side;
    ResizeSquare(picture, left, top, side, crop, kFaceCropSide, factor < 0.8);
    return true;
}

DoubleMatrix GreyFace(const AlignedColourFace& colour)
{
    DoubleMatrix grey(kAlignedFaceSide, kAlignedFaceSide);
    for (int y = 0; y < kAlignedFaceSide; ++y) {
        for (int x = 0; x < kAlignedFaceSide; ++x) {
            const std::uint8_t* p = colour.At(x, y);
            grey(x, y) = 0.587 * p[1] + 0.299 * p[2] + 0.114 * p[0];
        }
    }
    return grey;
}

double Compressed(double z)
{
    if (z > 2)
        return 2 + 0.1 * (z - 2);
    if (z < -2)
        return -2 + 0.1 * (z + 2);
    return z;
}

} // namespace

std::optional<DoubleMatrix> PrepareFaceImage(const ImageBuffer& picture, const FaceBox& face, const EyePoints& leftEye,
    const EyePoints& rightEye, FacePoint& mouth, std::uint8_t* crop, RegionHistogram& histogram)
{
    const int w = face.right - face.left + 1;
    const int h = face.bottom - face.top + 1;
    if (w <= 1)
        return std::nullopt;
    ClothingHistogram(picture, face, w, h, histogram);

    const FacePoint leftCentre{(leftEye.a.x + leftEye.b.x) / 2, (leftEye.a.y + leftEye.b.y) / 2};
    const FacePoint rightCentre{(rightEye.a.x + rightEye.b.x) / 2, (rightEye.a.y + rightEye.b.y) / 2};
    const std::optional<AffineTransform> t
        = EyeAlignmentTransform(leftCentre, rightCentre, kReferenceLeftEye, kReferenceRightEye);
    if (!t)
        return std::nullopt;
    AlignedColourFace colour;
    WarpAffineCubic(picture, *t, colour.Pixels(), kAlignedFaceSide);
    if (!CutFaceCrop(picture, face, w, h, crop))
        return std::nullopt;

    mouth = ApplyAffine(*t, mouth);
    ReplicatePictureEdges(colour, *t, picture.width, picture.height);
    DoubleMatrix grey = GreyFace(colour);
    NormalizeFaceContrast(grey);
    FadeFaceBorder(grey, kFadeWidth);
    return grey;
}

void NormalizeFaceContrast(DoubleMatrix& face)
{
    const int rows = face.Rows();
    const int cols = face.Cols();
    const auto bound = [](double share, int count) { return TruncateToInt(share * count + 0.5); };
    double sum = 0;
    double squares = 0;
    int count = 0;
    for (int y = bound(0.35, rows); y < bound(0.7, rows); ++y) {
        for (int x = bound(0.35, cols); x < bound(0.65, cols); ++x) {
            sum += face(x, y);
            squares += face(x, y) * face(x, y);
            ++count;
        }
    }
    const double mean = count > 0 ? sum / count : 0;
    double deviation = count > 0 ? std::sqrt(squares / count - mean * mean) : 0;
    // A flat middle has no contrast to normalise: keep the values' scale rather than divide by zero.
    if (!(deviation > 0))
        deviation = 1;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x)
            face(x, y) = Compressed((face(x, y) - mean) / deviation);
    }
}

void FadeFaceBorder(DoubleMatrix& face, int width)
{
    const int rows = face.Rows();
    const int cols = face.Cols();
    for (int i = 0; i < width; ++i) {
        const double factor = static_cast<double>(i) / width;
        for (int x = 0; x < cols; ++x) {
            face(x, i) *= factor;
            face(x, rows - 1 - i) *= factor;
        }
        for (int y = 0; y < rows; ++y) {
            face(i, y) *= factor;
            face(cols - 1 - i, y) *= factor;
        }
    }
}
