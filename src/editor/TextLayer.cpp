/*
 * Renders a styled text into byte maps of ink coverage and blends them into a picture.
 * BuildTextLayer draws the text upright with GDI, optionally reduces it to its rim, turns it, and
 * adds a shifted copy as the shadow. StampTextLayer then mixes shadow and text into the picture,
 * while TextMaskOf flattens both into a black-or-white decision per pixel. Layers store their rows
 * from the top and CxImage from the bottom, so both functions flip the row.
 */
#include "TextLayer.h"

#include "DC.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Scaled with the text but never less than 1 pixel: at scale 2 the shadow lies 4 pixels off, and
// at 0.2 it still lies 1 off.
constexpr int kShadowDistance = 2;
// From half coverage on a pixel counts as ink, wherever a smoothed edge has to become a yes or no.
constexpr BYTE kInked = 128;

struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<BYTE> values;

    // Points outside count as empty, which lets Outline and Turned look past the borders without
    // checks of their own.
    BYTE At(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : values[static_cast<std::size_t>(y) * width + x];
    }
};

// Style 1 is italic, 2 bold and 3 both; other numbers give the regular face. DrawUpright tests the
// italic half.
int WeightOfStyle(int style)
{
    return style == 2 || style == 3 ? FW_BOLD : FW_NORMAL;
}

// The text drawn white on black at its measured size.
Coverage DrawUpright(const TextStyle& style, double scale)
{
    Coverage coverage;
    CFont font;
    // A height of 0 would make GDI choose a default size, so very small scales stop at 1.
    const int height = std::max(1, static_cast<int>(std::lround(style.size * scale)));
    const BYTE italic = style.style == 1 || style.style == 3 ? 1 : 0;
    if (!font.CreateFont(height, 0, 0, 0, WeightOfStyle(style.style), italic, style.underline ? 1 : 0,
            style.strikeOut ? 1 : 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
            DEFAULT_PITCH | FF_DONTCARE, style.face.GetString()))
        return coverage;
    CDC measure;
    if (!measure.CreateCompatibleDC(nullptr))
        return coverage;
    CFont* oldFont = measure.SelectObject(&font);
    constexpr UINT kFormat = DT_LEFT | DT_TOP | DT_NOPREFIX;
    CRect extent(0, 0, 0, 0);
    // Measuring and drawing share the same flags, so the text is laid out the same way both times
    // and fits the bitmap. DT_NOPREFIX keeps an ampersand as a character.
    measure.DrawText(style.text, &extent, kFormat | DT_CALCRECT);
    if (extent.Width() > 0 && extent.Height() > 0) {
        CBitmap bitmap;
        if (bitmap.CreateBitmap(extent.Width(), extent.Height(), 1, 32, nullptr)) {
            CBitmap* oldBitmap = measure.SelectObject(&bitmap);
            measure.SetBkMode(TRANSPARENT);
            measure.SetTextColor(RGB(255, 255, 255));
            CRect area(0, 0, extent.Width(), extent.Height());
            measure.DrawText(style.text, &area, kFormat);
            coverage.width = extent.Width();
            coverage.height = extent.Height();
            coverage.values.resize(static_cast<std::size_t>(coverage.width) * coverage.height);
            // The ink is white, so one colour channel serves as the coverage, with values in
            // between on smoothed edges.
            for (int y = 0; y < coverage.height; ++y)
                for (int x = 0; x < coverage.width; ++x)
                    coverage.values[static_cast<std::size_t>(y) * coverage.width + x]
                        = GetRValue(measure.GetPixel(x, y));
            // The bitmap and the font are both deselected before their objects are destroyed.
            measure.SelectObject(oldBitmap);
        }
    }
    measure.SelectObject(oldFont);
    return coverage;
}

// Only the glyphs' rim stays: inked pixels with an uninked one within the stroke's width.
Coverage Outline(const Coverage& filled, int strokeWidth)
{
    Coverage rim{filled.width, filled.height, std::vector<BYTE>(filled.values.size(), 0)};
    for (int y = 0; y < filled.height; ++y) {
        for (int x = 0; x < filled.width; ++x) {
            if (filled.At(x, y) < kInked)
                continue;
            bool edge = false;
            // Searches a square reaching strokeWidth to each side and stops at the first uninked
            // pixel. With a width of 1, a stem 5 pixels wide keeps columns 1 and 5 and loses 2 to
            // 4 away from its ends. Ink at the border keeps its rim, because outside counts as
            // uninked.
            for (int dy = -strokeWidth; dy <= strokeWidth && !edge; ++dy)
                for (int dx = -strokeWidth; dx <= strokeWidth && !edge; ++dx)
                    edge = filled.At(x + dx, y + dy) < kInked;
            if (edge)
                rim.values[static_cast<std::size_t>(y) * rim.width + x] = 255;
        }
    }
    return rim;
}

// The coverage turned by the angle about its centre into its bounding box, each pixel taken from the nearest
// source pixel.
Coverage Turned(const Coverage& upright, int degrees)
{
    if (degrees == 0)
        return upright;
    const double angle = degrees * std::numbers::pi / 180.0;
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    const double w = upright.width;
    const double h = upright.height;
    // The bounding box of the turned rectangle: 100 by 20 at 30 degrees needs 96.6 by 67.3,
    // rounded up to 97 by 68.
    const double turnedWidth = std::abs(sine) * h + std::abs(cosine) * w;
    const double turnedHeight = std::abs(cosine) * h + std::abs(sine) * w;
    Coverage turned{static_cast<int>(std::ceil(turnedWidth)), static_cast<int>(std::ceil(turnedHeight)), {}};
    turned.values.assign(static_cast<std::size_t>(turned.width) * turned.height, 0);
    const int halfWidth = upright.width / 2;
    const int halfHeight = upright.height / 2;
    for (int j = 0; j < turned.height; ++j) {
        for (int i = 0; i < turned.width; ++i) {
            // Works backwards from each target pixel to its source, so the turned text has no
            // holes. With rows counted downwards, positive degrees turn clockwise.
            const double dx = i - turnedWidth / 2;
            const double dy = j - turnedHeight / 2;
            const int sourceX = static_cast<int>(std::floor(halfWidth + dy * sine + dx * cosine + 0.5));
            const int sourceY = static_cast<int>(std::floor(halfHeight + dy * cosine - dx * sine + 0.5));
            turned.values[static_cast<std::size_t>(j) * turned.width + i] = upright.At(sourceX, sourceY);
        }
    }
    return turned;
}

// Division cuts towards zero, so the rounding term takes the sign of the difference. Going from
// 100 to 200 at coverage 128 adds 12927 / 255 = 50 and gives 150; coverage 0 keeps the old value
// and 255 gives exactly the new one.
BYTE Mix(BYTE under, int over, int coverage)
{
    return static_cast<BYTE>(under + ((over - under) * coverage + (over >= under ? 127 : -127)) / 255);
}

RGBQUAD MixPixel(RGBQUAD under, COLORREF over, int coverage)
{
    return RGBQUAD{Mix(under.rgbBlue, GetBValue(over), coverage), Mix(under.rgbGreen, GetGValue(over), coverage),
        Mix(under.rgbRed, GetRValue(over), coverage), under.rgbReserved};
}

} // namespace

// Returns an empty layer for an empty text, a scale not above 0 or a failed drawing, so callers
// test IsEmpty. The rim is taken before the turn, while the glyphs are still as GDI drew them.
TextLayer BuildTextLayer(const TextStyle& style, double scale)
{
    TextLayer layer;
    if (style.text.IsEmpty() || scale <= 0)
        return layer;
    Coverage coverage = DrawUpright(style, scale);
    if (coverage.values.empty())
        return layer;
    if (style.hollow)
        coverage = Outline(coverage, std::max(1, static_cast<int>(std::lround(scale))));
    coverage = Turned(coverage, style.angle);
    if (!style.shadow) {
        layer.width = coverage.width;
        layer.height = coverage.height;
        layer.text = std::move(coverage.values);
        return layer;
    }
    // Both maps share one size, enlarged to hold the shift to the left and down. Coverage of 40 by
    // 20 with offset 2 makes a layer of 42 by 22, with the text in columns 2 to 41 and the shadow
    // in rows 2 to 21.
    const int offset = std::max(1, static_cast<int>(std::lround(kShadowDistance * scale)));
    layer.shadowOffset = offset;
    layer.width = coverage.width + offset;
    layer.height = coverage.height + offset;
    const std::size_t size = static_cast<std::size_t>(layer.width) * layer.height;
    layer.text.assign(size, 0);
    layer.shadow.assign(size, 0);
    for (int y = 0; y < coverage.height; ++y) {
        for (int x = 0; x < coverage.width; ++x) {
            const BYTE value = coverage.At(x, y);
            layer.text[static_cast<std::size_t>(y) * layer.width + x + offset] = value;
            layer.shadow[static_cast<std::size_t>(y + offset) * layer.width + x] = value;
        }
    }
    return layer;
}

// The position counts from the picture's top-left corner and may be negative; a top of -5 starts
// at layer row 5, and whatever lies past the other edges is left out.
void StampTextLayer(CxImage& picture, const TextLayer& layer, const TextStyle& style, int left, int top)
{
    if (layer.IsEmpty() || !picture.IsValid())
        return;
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    // Half the brightness of the text colour, so black text has a black shadow.
    const COLORREF shadowColour
        = RGB(GetRValue(style.colour) / 2, GetGValue(style.colour) / 2, GetBValue(style.colour) / 2);
    const int seeThrough = style.transparent ? std::clamp(style.transparency, 0, 100) : 0;
    for (int y = std::max(0, -top); y < layer.height && top + y < height; ++y) {
        const long row = height - 1 - (top + y);
        for (int x = std::max(0, -left); x < layer.width && left + x < width; ++x) {
            const std::size_t index = static_cast<std::size_t>(y) * layer.width + x;
            const BYTE shadow = layer.shadow.empty() ? 0 : layer.shadow[index];
            const BYTE text = layer.text[index];
            if (shadow == 0 && text == 0)
                continue;
            RGBQUAD pixel = picture.GetPixelColor(left + x, row, false);
            // The shadow goes in first, so the text covers it and transparent text lets the
            // shadowed picture show through.
            if (shadow != 0)
                pixel = MixPixel(pixel, shadowColour, shadow);
            // At 50 per cent the picture's share is 127 of 255, so red 200 over 100 becomes ink of
            // 150. At 100 per cent the ink equals the pixel and the text vanishes.
            if (text != 0) {
                // Transparent text is the text colour with the picture showing through by the percentage.
                const COLORREF ink = RGB(Mix(GetRValue(style.colour), pixel.rgbRed, seeThrough * 255 / 100),
                    Mix(GetGValue(style.colour), pixel.rgbGreen, seeThrough * 255 / 100),
                    Mix(GetBValue(style.colour), pixel.rgbBlue, seeThrough * 255 / 100));
                pixel = MixPixel(pixel, ink, text);
            }
            picture.SetPixelColor(left + x, row, pixel, false);
        }
    }
}

// Smoothed edges become hard here and shadow and text merge, so their separate colours cannot be
// recovered from the mask.
CxImage TextMaskOf(const TextLayer& layer)
{
    if (layer.IsEmpty())
        return CxImage();
    CxImage mask(static_cast<DWORD>(layer.width), static_cast<DWORD>(layer.height), 24);
    for (int y = 0; y < layer.height; ++y) {
        for (int x = 0; x < layer.width; ++x) {
            const std::size_t index = static_cast<std::size_t>(y) * layer.width + x;
            const bool shadow = !layer.shadow.empty() && layer.shadow[index] >= kInked;
            if (shadow || layer.text[index] >= kInked)
                mask.SetPixelColor(x, layer.height - 1 - y, RGB(255, 255, 255));
        }
    }
    return mask;
}
