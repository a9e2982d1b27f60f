/*
 * Colour corrections and overlays that change the held picture in place. Each edit needs
 * true-colour pixels, so the validity check and EnsureTrueColour come before the routine that
 * works on the pixel plane. The overlays all meet in BlendOver, which brings the mark to true
 * colour, scales it if asked, and blends it by weight, alpha and key colour.
 */
#include "xImage.h"

#include "ColourAdjust.h"
#include "DibResize.h"
#include "Palette.h"

#include <algorithm>
#include <optional>

namespace {

constexpr long kDownloadMarkMargin = 8;
constexpr long kDownloadMarkWeight = 50;
// Means "no transparent colour" in the rgbReserved byte of a key colour.
constexpr BYTE kNoKey = 255;

} // namespace

bool CxImage::Light(long brightness, long contrast)
{
    if (!IsValid() || !EnsureTrueColour())
        return false;
    // Values out of range are limited, not refused: a brightness of 300 acts as 255 and a contrast
    // of -150 as -100.
    AdjustLight(m_dib.Plane(), static_cast<int>(std::clamp(brightness, -255L, 255L)),
        static_cast<int>(std::clamp(contrast, -100L, 100L)));
    return true;
}

bool CxImage::ShiftRGB(long red, long green, long blue)
{
    if (!IsValid() || !EnsureTrueColour())
        return false;
    const auto limit = [](long value) { return static_cast<int>(std::clamp(value, -255L, 255L)); };
    ShiftChannels(m_dib.Plane(), limit(red), limit(green), limit(blue));
    return true;
}

bool CxImage::HistogramNormalize()
{
    if (!IsValid() || !EnsureTrueColour())
        return false;
    NormalizeHistogram(m_dib.Plane());
    return true;
}

bool CxImage::AutoWhiteBalance()
{
    if (!IsValid() || !EnsureTrueColour())
        return false;
    BalanceGreyWorld(m_dib.Plane());
    return true;
}

bool CxImage::RedEyeRemove()
{
    if (!IsValid() || !EnsureTrueColour())
        return false;
    RemoveRedPupils(m_dib.Plane());
    return true;
}

bool CxImage::WaterMarking(const CxImage& mark, long x, long y, long transparency, RGBQUAD transparentColour)
{
    return BlendOver(mark, false, x, y, transparency, transparentColour);
}

bool CxImage::WaterMarking(const CxImage& mark)
{
    // The widths are made signed before subtracting, because a mark wider than the picture gives a
    // negative x: 100 - 120 - 8 = -28. With unsigned widths that would wrap to a huge number.
    const long x = static_cast<long>(GetWidth()) - static_cast<long>(mark.GetWidth()) - kDownloadMarkMargin;
    return BlendOver(mark, false, x, kDownloadMarkMargin, kDownloadMarkWeight, mark.GetTransRGB());
}

bool CxImage::FrameIn(const CxImage& frame)
{
    // White is the frame's window onto the picture, as the editor's preview shows it.
    return BlendOver(frame, true, 0, 0, 100, RGBQUAD{255, 255, 255, 0});
}

bool CxImage::BlendOver(const CxImage& mark, bool scaleToFit, long x, long y, long weightPercent, RGBQUAD keyColour)
{
    // EnsureTrueColour stands last, so a call refused by the other checks leaves the picture's
    // pixel format alone.
    if (!IsValid() || !mark.IsValid() || &mark == this || !EnsureTrueColour())
        return false;
    CDib colours;
    if (mark.m_dib.Bpp() == 24)
        colours = mark.m_dib;
    else if (!ExpandToTrueColour(mark.m_dib, colours))
        return false;
    std::vector<BYTE> alpha = mark.m_alpha;
    if (scaleToFit && (colours.Width() != m_dib.Width() || colours.Height() != m_dib.Height())) {
        // Nearest pixels keep the key colour exact at any scale.
        CDib scaled;
        if (!ResizeDib(colours, m_dib.Width(), m_dib.Height(), ResampleMethod::Nearest, false, scaled))
            return false;
        // The alpha channel must follow the colours to the new size, by the same nearest-pixel
        // method, or it would no longer match them pixel for pixel.
        if (!alpha.empty()) {
            std::vector<BYTE> scaledAlpha(static_cast<std::size_t>(m_dib.Width()) * m_dib.Height());
            Resample(ConstPixelPlane(alpha.data(), colours.Width(), colours.Height(), colours.Width(), 1),
                PixelPlane(scaledAlpha.data(), m_dib.Width(), m_dib.Height(), m_dib.Width(), 1),
                ResampleMethod::Nearest);
            alpha = std::move(scaledAlpha);
        }
        // Replaced only now, because the alpha scaling above still needs the old width and height.
        colours = std::move(scaled);
    }
    const MarkPixels pixels{colours.Plane(),
        alpha.empty() ? ConstPixelPlane()
                      : ConstPixelPlane(alpha.data(), colours.Width(), colours.Height(), colours.Width(), 1)};
    // FrameIn passes 0 in rgbReserved, so its white counts as a key; a value of 255 there switches
    // the key off.
    const std::optional<RGBQUAD> key = keyColour.rgbReserved == kNoKey ? std::nullopt : std::optional(keyColour);
    // Rows are stored bottom first, so y counted from the bottom is the stored row of the mark's bottom row.
    BlendMark(m_dib.Plane(), pixels, static_cast<int>(std::clamp(x, -0xFFFFL, 0xFFFFL)),
        static_cast<int>(std::clamp(y, -0xFFFFL, 0xFFFFL)), static_cast<int>(weightPercent), key);
    return true;
}
