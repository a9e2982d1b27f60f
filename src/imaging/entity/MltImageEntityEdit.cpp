// CMltImageEntity: the edit operations. Each changes the held picture in place and re-reads its size; none
// touches the zoom cache, so a zoomed drawing after an edit that keeps the size passes rescale.

#include "MltImageEntity.h"
#include "Truncate.h"

#include "FileSystem.h"
#include "Unicode.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace {

// These are the two values RotateByAngle accepts as its mode; it turns away any other before the
// picture is touched.
constexpr int kTurnKeepWhole = 1;
constexpr int kTurnCropInside = 0;

// Halves go up.
int RoundHalfUp(double value)
{
    // 2.5 gives 3 and -2.5 gives -2, because floor moves towards minus infinity where a plain cast
    // would cut towards zero.
    return static_cast<int>(std::floor(value + 0.5));
}

// One smaller side is enough to count as shrinking: 400 × 200 to 500 × 100 is super-sampled
// although it grows wider.
int ResizeMethod(long width, long height, const CxImage& picture)
{
    const bool shrinks
        = width < static_cast<long>(picture.GetWidth()) || height < static_cast<long>(picture.GetHeight());
    return shrinks ? kResampleSuperSampling : kResampleLinear;
}

} // namespace

// The picture is copied, so the caller keeps its own. A null or empty image leaves the held
// picture alone, yet the size is still read again and the centre reset.
void CMltImageEntity::SetImage(const CxImage* image)
{
    if (image && image->IsValid()) {
        m_image = *image;
        // Without this a fitted drawing could let go of the new pixels and later read the old file
        // in their place.
        ForgetFile();
    }
    if (IsValid())
        RefreshAfterEdit(true);
}

void CMltImageEntity::ExchangeImage(CxImage& image)
{
    if (!image.IsValid())
        return;
    ForgetFile();
    // The caller receives whatever m_image held, which is an empty picture when the whole one had
    // been let go.
    std::swap(m_image, image);
    ImageChangedInPlace();
}

void CMltImageEntity::ImageChangedInPlace()
{
    // A zoomed drawing reuses a cache of the right size, so a new picture of the same size would
    // otherwise go on showing the former pixels.
    m_zoomCache.Destroy();
    if (IsValid())
        RefreshAfterEdit(true);
}

BOOL CMltImageEntity::SaveAs(const CString& path, int type) const
{
    if (!IsValid())
        return FALSE;
    // Being const, this cannot bring the whole picture back into the entity. A picture that was
    // let go is read into a local copy, saved from there and dropped; an unreadable file gives
    // FALSE.
    if (!m_fullPictureLetGo)
        return m_image.Save(WideToUtf8(path).c_str(), static_cast<DWORD>(type));
    CxImage full;
    return ReadFile(full) && full.Save(WideToUtf8(path).c_str(), static_cast<DWORD>(type));
}

BOOL CMltImageEntity::Crop(const RECT* rect)
{
    // BeginEdit comes first because m_image may be empty until the file is read again.
    if (!BeginEdit() || !m_image.Crop(*rect) || !m_image.IsValid())
        return FALSE;
    RefreshAfterEdit(true);
    return TRUE;
}

BOOL CMltImageEntity::Resize(int width, int height, BOOL fillAndCrop)
{
    // The size is tested before BeginEdit, so a bad request neither reads the file nor cuts the
    // picture's tie to it.
    if (width <= 0 || height <= 0 || !BeginEdit())
        return FALSE;
    if (!fillAndCrop) {
        m_image.IppResize(width, height, ResizeMethod(width, height, m_image));
    } else {
        // Cover the asked size keeping the aspect, then cut out its middle.
        int newWidth = width;
        // For 400 × 200 into 100 × 100, the width gives a height of 200 / 4 = 50, which is too
        // low. The height then decides: 400 / 2 = 200 wide and 100 high, and columns 50 to 149 are
        // kept.
        int newHeight = RoundHalfUp(m_height / (static_cast<double>(m_width) / width));
        if (newHeight < height) {
            newWidth = RoundHalfUp(m_width / (static_cast<double>(m_height) / height));
            newHeight = height;
        }
        m_image.IppResize(newWidth, newHeight, ResizeMethod(newWidth, newHeight, m_image));
        // An odd surplus leaves its extra pixel at the right or bottom: of 5 columns too many, 2
        // go left and 3 right.
        const int dx = (newWidth - width) / 2;
        const int dy = (newHeight - height) / 2;
        if (dx != 0 || dy != 0)
            m_image.Crop(RECT{dx, dy, width + dx, height + dy});
    }
    if (!IsValid())
        return FALSE;
    RefreshAfterEdit(true);
    return TRUE;
}

BOOL CMltImageEntity::Rotate(int angle)
{
    if (!IsRegularFile(m_path) || !BeginEdit())
        return FALSE;
    BOOL turned = FALSE;
    const auto turn = [&](CxImage& picture) -> bool {
        switch (angle) {
        case 90:
            return picture.IppRotateRight(kInterpolationBilinear);
        case -90:
            return picture.IppRotateLeft(kInterpolationBilinear);
        case 180:
            return picture.IppRotate180(nullptr, false);
        case -180:
            return picture.IppRotate180(nullptr, true);
        default:
            return false;
        }
    };
    turned = turn(m_image);
    // The shrunken copy turns along with the picture, so that the two keep showing the same thing.
    if (m_zoomCache.IsValid())
        turned = turn(m_zoomCache);
    RefreshAfterEdit(false);
    return turned;
}

BOOL CMltImageEntity::RotateByAngle(float degrees, int mode)
{
    if ((mode != kTurnKeepWhole && mode != kTurnCropInside) || !BeginEdit())
        return FALSE;
    // These come from the size before the turn, and must be taken before RefreshAfterEdit reads
    // the new one. They are one less than the size because they span from the first pixel to the
    // last.
    const double w = m_width - 1;
    const double h = m_height - 1;
    const double theta = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(theta);
    // The absolute value makes a left and a right turn by the same angle cut the same rectangle.
    const double s = std::fabs(std::sin(theta));
    m_image.Rotate2(degrees, nullptr, kInterpolationBilinear, kOverflowBackground, nullptr, true, false);
    RefreshAfterEdit(true);
    if (mode == kTurnKeepWhole)
        return FALSE;
    // The upright rectangle between the inner corners of the turned picture.
    const RECT inside{Truncate(std::min(s * h, c * w)), Truncate(std::min(s * w, c * h)),
        Truncate(std::max(s * h, c * w)), Truncate(std::max(s * w, c * h))};
    // A 401 × 201 picture turned by 10° has s × h = 34.7, c × w = 393.9, s × w = 69.5 and c × h =
    // 197.0, so the cut is (34, 69) to (393, 196). Which product is smaller depends on angle and
    // shape, hence the min and max.
    return Crop(&inside);
}

BOOL CMltImageEntity::FrameIn(const CxImage* frame, int left, int top, int right, int bottom, RGBQUAD colour)
{
    if (!frame || !BeginEdit())
        return FALSE;
    // The frame window is measured in the fitted view.
    const double fit = m_fitScale;
    const int width = m_width;
    const int height = m_height;
    // The part of the window that lies on the picture is cut out first. At fit 0.5 a left edge of
    // 50 becomes column 100, and a right edge of 210 becomes 420, held to 399 in a picture 400
    // wide.
    const int cropLeft = std::max(0, Truncate(left / fit + 0.5));
    const int cropTop = std::max(0, Truncate(top / fit + 0.5));
    const int cropRight = std::min(width - 1, Truncate(right / fit + 0.5));
    const int cropBottom = std::min(height - 1, Truncate(bottom / fit + 0.5));
    // The window misses the picture, and no pixel has been changed yet.
    if (cropLeft >= cropRight || cropTop >= cropBottom)
        return FALSE;
    m_image.Crop(RECT{cropLeft, cropTop, cropRight, cropBottom});
    const int overLeft = Truncate(std::min(left / fit, 0.0) + 0.5);
    const int overTop = Truncate(std::min(top / fit, 0.0) + 0.5);
    // What reaches past the picture is added back as a border in the given colour. The right edge
    // at 420 of a 400 wide picture gives 420 - 400 + 1 = 21 columns, measured against the size
    // before the cut.
    const int overRight = Truncate(std::max(right / fit - width + 1, 0.0) + 0.5);
    const int overBottom = Truncate(std::max(bottom / fit - height + 1, 0.0) + 0.5);
    if (overLeft != 0 || overTop != 0 || overRight != 0 || overBottom != 0)
        m_image.Expand(std::abs(overLeft), std::abs(overTop), overRight, overBottom, colour);
    const BOOL framed = m_image.FrameIn(*frame);
    // The size is read again even when framing failed, since the cut and the border have already
    // changed it.
    RefreshAfterEdit(true);
    return framed;
}

BOOL CMltImageEntity::RemoveRedEye(const RECT* rect)
{
    RECT area{};
    // The rectangle is mapped first, so one that cannot be mapped leaves the picture still tied to
    // its file.
    if (!ViewRectToImage(rect, &area) || !BeginEdit())
        return FALSE;
    // The correction runs on a copy of the marked part, which keeps it from reaching pixels
    // outside the rectangle.
    CxImage part;
    if (!m_image.Crop(area, &part))
        return FALSE;
    part.RedEyeRemove();
    // The library counts rows from the bottom: the part's row y lies at the picture's row
    // height − area top − part height + y.
    const long baseRow = m_height - std::max(0L, static_cast<long>(area.top)) - static_cast<long>(part.GetHeight());
    const long left = std::max(0L, static_cast<long>(area.left));
    for (long y = 0; y < static_cast<long>(part.GetHeight()); ++y) {
        for (long x = 0; x < static_cast<long>(part.GetWidth()); ++x)
            m_image.SetPixelColor(x + left, y + baseRow, part.GetPixelColor(x, y, true), false);
    }
    return TRUE;
}
