/*
 * Resizes, crops, expands, flips and turns the held picture. Each operation builds its result in a
 * separate Reshaped, applies the same change to colours and alpha, and passes both to Deliver,
 * which puts them into the target, or into this picture when the target is null. Stored rows run
 * from the bottom up, so Crop and Expand convert their vertical positions, while the turning code
 * works through TopDownView. Right-angle turns move whole pixels; Rotate2 handles free angles and
 * falls back on those exact turns where it can.
 */
#include "xImage.h"

#include "DibResize.h"
#include "Geometry.h"
#include "Palette.h"
#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Alpha is one byte per pixel with no padding, so the row stride equals the width. Its rows lie
// bottom first, like those of the bitmap.
PixelPlane AlphaPlane(std::vector<BYTE>& alpha, int width, int height)
{
    return {alpha.data(), width, height, width, 1};
}

// The pixels and alpha channel of a result in the making, shaped like the picture it comes from.
struct Reshaped {
    CDib dib;
    std::vector<BYTE> alpha;

    // The alpha value matters only where the caller doesn't overwrite it: Expand passes 255 to
    // make its new margins opaque.
    bool Create(const CDib& model, bool withAlpha, int width, int height, BYTE alphaValue = 0)
    {
        if (!dib.CreateLike(model, width, height))
            return false;
        if (withAlpha)
            alpha.assign(static_cast<std::size_t>(width) * height, alphaValue);
        return true;
    }
    // Takes its size from dib and its address from alpha, so both must have their final size
    // before this is called.
    PixelPlane Alpha() { return AlphaPlane(alpha, dib.Width(), dib.Height()); }
};

} // namespace

bool CxImage::IppResize(long width, long height, int method, CxImage* target)
{
    // The size limit of 65535 a side is checked while the values are still long, so the later
    // casts to int lose nothing.
    if (!IsValid() || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF
        || (method != kResampleLinear && method != kResampleSuperSampling))
        return false;
    const ResampleMethod resample
        = method == kResampleSuperSampling ? ResampleMethod::AreaAverage : ResampleMethod::Linear;
    Reshaped result;
    // A target that holds a picture of the result's size lends its memory, which the resize overwrites whole.
    if (target != nullptr && target != this && target->m_dib.Width() == width && target->m_dib.Height() == height
        && target->m_dib.Bpp() == m_dib.Bpp() && (m_dib.Bpp() == 24 || m_dib.HasGreyPalette()))
        result.dib = std::move(target->m_dib);
    try {
        if (!ResizeDib(m_dib, static_cast<int>(width), static_cast<int>(height), resample, true, result.dib))
            return false;
        if (HasAlpha()) {
            // Sized only after ResizeDib has given result.dib its final dimensions, which Alpha()
            // relies on.
            result.alpha.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            Resample(AlphaPlane(m_alpha, m_dib.Width(), m_dib.Height()), result.Alpha(), resample);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return Deliver(std::move(result.dib), std::move(result.alpha), target);
}

bool CxImage::Crop(const RECT& rect, CxImage* target)
{
    if (!IsValid())
        return false;
    const int width = m_dib.Width();
    const int height = m_dib.Height();
    // A rectangle that sticks out is trimmed to the picture: in a width of 100, left -20 and right
    // 50 give columns 0 to 49. If nothing remains the crop is refused.
    const int left = std::clamp<int>(rect.left, 0, width);
    const int right = std::clamp<int>(rect.right, 0, width);
    const int top = std::clamp<int>(rect.top, 0, height);
    const int bottom = std::clamp<int>(rect.bottom, 0, height);
    if (right <= left || bottom <= top)
        return false;
    Reshaped result;
    // For a height of 100, top 10 and bottom 30, the copy below starts at stored row 70 and takes
    // 20 rows. Stored rows 70 to 89 are rows 29 to 10 counted from the top.
    if (!result.Create(m_dib, HasAlpha(), right - left, bottom - top))
        return false;
    // Stored rows count from the bottom: the rectangle's bottom edge is stored row height − bottom.
    CopyRegion(m_dib.Plane(), left, height - bottom, result.dib.Plane(), 0, 0, right - left, bottom - top);
    if (HasAlpha())
        CopyRegion(AlphaPlane(m_alpha, width, height), left, height - bottom, result.Alpha(), 0, 0, right - left,
            bottom - top);
    return Deliver(std::move(result.dib), std::move(result.alpha), target);
}

// Adds margins of the given widths around the picture and fills them with one colour; negative
// margins are refused.
bool CxImage::Expand(long left, long top, long right, long bottom, RGBQUAD fill, CxImage* target)
{
    if (!IsValid() || left < 0 || top < 0 || right < 0 || bottom < 0 || left + right > 0xFFFF || top + bottom > 0xFFFF)
        return false;
    const int width = m_dib.Width();
    const int height = m_dib.Height();
    Reshaped result;
    if (!result.Create(
            m_dib, HasAlpha(), width + static_cast<int>(left + right), height + static_cast<int>(top + bottom), 255))
        return false;
    // Pixel bytes are stored in the order blue, green, red.
    const BYTE colour[3] = {fill.rgbBlue, fill.rgbGreen, fill.rgbRed};
    // An 8-bit result keeps its palette, so the margin gets the nearest colour that palette
    // offers, not always the exact one.
    const BYTE index
        = m_dib.Bpp() == 8 ? NearestPaletteIndex(m_dib.Palette(), 256, fill.rgbBlue, fill.rgbGreen, fill.rgbRed) : 0;
    FillPlane(result.dib.Plane(), m_dib.Bpp() == 8 ? &index : colour);
    // The bottom margin takes the first stored rows, so the picture starts at stored row bottom. A
    // 100 x 80 picture with left 10 and bottom 5 becomes 110 x 85, with its pixels copied to
    // column 10, stored row 5.
    CopyRegion(
        m_dib.Plane(), 0, 0, result.dib.Plane(), static_cast<int>(left), static_cast<int>(bottom), width, height);
    if (HasAlpha())
        CopyRegion(AlphaPlane(m_alpha, width, height), 0, 0, result.Alpha(), static_cast<int>(left),
            static_cast<int>(bottom), width, height);
    return Deliver(std::move(result.dib), std::move(result.alpha), target);
}

bool CxImage::IppRotateRight(int, CxImage* target)
{
    return Reorient(Orientation::TurnedRight(), target);
}

bool CxImage::IppRotateLeft(int, CxImage* target)
{
    return Reorient(Orientation::TurnedLeft(), target);
}

bool CxImage::IppRotate180(CxImage* target, bool mirror)
{
    // Neither choice is a half turn: with mirror the picture is flipped left to right, without it
    // top to bottom. Rotate2 makes a real half turn from two right turns.
    return Reorient(mirror ? Orientation::FlippedLeftRight() : Orientation::FlippedTopBottom(), target);
}

bool CxImage::Reorient(Orientation orientation, CxImage* target)
{
    if (!IsValid())
        return false;
    // Nothing has to move, so only a separate target needs work, and it gets a copy.
    if (orientation.IsUpright())
        return target == nullptr || target == this || target->Copy(*this);
    const int width = m_dib.Width();
    const int height = m_dib.Height();
    Reshaped result;
    // A transposing orientation swaps the sides: 300 x 200 becomes 200 x 300.
    if (!result.Create(
            m_dib, HasAlpha(), orientation.transpose ? height : width, orientation.transpose ? width : height))
        return false;
    ::Reorient(TopDownView(m_dib.Plane()), TopDownView(result.dib.Plane()), orientation);
    if (HasAlpha())
        ::Reorient(TopDownView(AlphaPlane(m_alpha, width, height)), TopDownView(result.Alpha()), orientation);
    return Deliver(std::move(result.dib), std::move(result.alpha), target);
}

bool CxImage::Rotate2(float angle, CxImage* target, int interpolation, int overflow, const RGBQUAD* replacement,
    bool optimizeRightAngles, bool keepOriginalSize)
{
    if (!IsValid() || !std::isfinite(angle)
        || (interpolation != kInterpolationNearest && interpolation != kInterpolationBilinear)
        || overflow != kOverflowBackground)
        return false;
    // fmod keeps the sign, so 450 becomes 90 and -90 stays -90.
    const double degrees = std::fmod(static_cast<double>(angle), 360.0);
    const int quarters = static_cast<int>(std::lround(degrees / 90.0));
    // Only exact multiples of 90 take the shortcut. With the original size kept, odd quarters are
    // left to the general code, because a quarter turn would swap width and height.
    if (optimizeRightAngles && degrees == quarters * 90.0 && (!keepOriginalSize || quarters % 2 == 0)) {
        // Brings negative quarters into 0 to 3: -90 degrees gives -1, then 3, which is a left
        // turn.
        switch ((quarters % 4 + 4) % 4) {
        case 0:
            return target == nullptr || target->Copy(*this);
        case 1:
            return IppRotateRight(kInterpolationBilinear, target);
        case 3:
            return IppRotateLeft(kInterpolationBilinear, target);
        // The half turn is built in a temporary picture, so this picture and the target stay
        // unchanged if either step fails.
        default: {
            CxImage turned;
            return IppRotateRight(kInterpolationBilinear, &turned)
                && turned.IppRotateRight(kInterpolationBilinear, nullptr)
                && (target != nullptr ? target->Copy(turned) : Copy(turned));
        }
        }
    }

    CDib expanded;
    // Blended pixels and the fill colour need not exist in a palette, so an 8-bit picture is
    // turned as true colour and the result stays that way.
    if (m_dib.Bpp() == 8 && !ExpandToTrueColour(m_dib, expanded))
        return false;
    const CDib& source = m_dib.Bpp() == 8 ? expanded : m_dib;
    const int width = source.Width();
    const int height = source.Height();
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    // Absolute values make the bounding box the same for either direction. For 400 x 300 at 30
    // degrees the width is 346.4 + 150 = 496.4, rounded up to 497, and the height 200 + 259.8 =
    // 459.8, rounded up to 460.
    const double cosine = std::abs(std::cos(radians));
    const double sine = std::abs(std::sin(radians));
    // The bounding box of the turned picture; the small allowance keeps exact sizes from rounding up.
    const int turnedWidth
        = keepOriginalSize ? width : static_cast<int>(std::ceil(width * cosine + height * sine - 1e-6));
    const int turnedHeight
        = keepOriginalSize ? height : static_cast<int>(std::ceil(width * sine + height * cosine - 1e-6));

    // A replacement colour stands for what the turn uncovers, which holds no picture: those corners are made
    // transparent, so that a turned watermark stamps nothing there.
    const bool withAlpha = HasAlpha() || replacement != nullptr;
    Reshaped result;
    if (!result.Create(source, withAlpha, std::max(turnedWidth, 1), std::max(turnedHeight, 1)))
        return false;
    // Without a replacement colour the uncovered corners are white.
    const BYTE fill[3] = {static_cast<BYTE>(replacement ? replacement->rgbBlue : 255),
        static_cast<BYTE>(replacement ? replacement->rgbGreen : 255),
        static_cast<BYTE>(replacement ? replacement->rgbRed : 255)};
    const bool bilinear = interpolation == kInterpolationBilinear;
    TurnByAngle(TopDownView(source.Plane()), TopDownView(result.dib.Plane()), degrees, bilinear, fill);
    if (withAlpha) {
        // An opaque picture turns as an alpha plane of one opaque row repeated.
        const std::vector<BYTE> opaqueRow(HasAlpha() ? 0 : static_cast<std::size_t>(width), 255);
        // A row stride of 0 makes each row read the same bytes, so an opaque 4000 x 3000 picture
        // needs 4000 bytes of alpha, not 12 million.
        const ConstPixelPlane alpha
            = HasAlpha() ? AlphaPlane(m_alpha, width, height) : ConstPixelPlane(opaqueRow.data(), width, height, 0, 1);
        const BYTE transparent = 0;
        TurnByAngle(TopDownView(alpha), TopDownView(result.Alpha()), degrees, bilinear, &transparent);
    }
    return Deliver(std::move(result.dib), std::move(result.alpha), target);
}
