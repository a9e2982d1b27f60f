/*
 * Makes a cut-out from a picture region and keeps its preview, rendering, outline and canvas
 * rectangles in step. CutOut fills the source and display segmenters; Resize renders the display
 * anew from the source; RebuildCutout then makes the rendering from the source at the display's
 * size times the scale. The outline is traced from the source mask, so it has to be traced again
 * whenever that mask changes. The display picture's validity decides whether the object counts as
 * having a cut-out.
 */
#include "ForegroundObject.h"

#include <algorithm>
#include <new>
#include <optional>

namespace {

constexpr int kBand = 5; // half the width of a frame's edge bands
constexpr int kSmallestSide = 5; // of a cut-out on the canvas
constexpr std::size_t kFewestOutlinePoints = 3;
constexpr std::size_t kFewestBoundedPoints = 4;
constexpr float kBackgroundAbove = 0.5f;
constexpr float kLargestSide = 65535.0f; // of the image library's pictures

bool InRange(int value, int low, int high)
{
    return value >= low && value < high;
}

// Left and top inclusive, right and bottom exclusive.
bool InRect(int x, int y, int left, int top, int right, int bottom)
{
    return InRange(x, left, right) && InRange(y, top, bottom);
}

// A value of exactly 0.5 is still foreground.
bool IsBackground(const PixelGrid<float>& mask, int x, int y)
{
    return mask(x, y) > kBackgroundAbove;
}

// A side in pixels, truncated; none when the picture library could not make a picture that size (a scale gone
// wrong must not overflow the conversion).
std::optional<int> PictureSide(float length)
{
    // Written as a negated range test so that NaN, which fails every comparison, is refused along
    // with infinity from a zero scale.
    if (!(length >= 0.0f && length <= kLargestSide))
        return std::nullopt;
    return static_cast<int>(length);
}

} // namespace

// Tests the four direct neighbours of each foreground pixel, and a neighbour beyond the mask
// counts as background. A 3 x 3 mask that is all foreground therefore gives 8 points, all but the
// centre. The bounds test comes first, so the mask is not read outside its size.
std::vector<POINT> ForegroundBorder(const PixelGrid<float>& mask)
{
    std::vector<POINT> border;
    const int width = mask.Width();
    const int height = mask.Height();
    const auto backgroundOrOutside
        = [&](int x, int y) { return !InRect(x, y, 0, 0, width, height) || IsBackground(mask, x, y); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!IsBackground(mask, x, y)
                && (backgroundOrOutside(x - 1, y) || backgroundOrOutside(x + 1, y) || backgroundOrOutside(x, y - 1)
                    || backgroundOrOutside(x, y + 1)))
                border.push_back(POINT{x, y});
    return border;
}

CForegroundObject::CForegroundObject() = default;

CForegroundObject::~CForegroundObject() = default;

CutResult CForegroundObject::CutOut(const CxImage& region, const RECT& rect)
{
    if (!region.IsValid())
        return CutResult::InvalidPicture;
    // Preset so that a picture copy that fails without throwing is reported as lack of memory.
    CutResult result = CutResult::OutOfMemory;
    try {
        if (m_source.Copy(region) && m_display.Copy(region))
            result = m_source.Segment(&m_display, rect.left, rect.top, rect.right, rect.bottom);
    } catch (const std::bad_alloc&) {
        result = CutResult::OutOfMemory;
    }
    // One of the copies may have succeeded already; destroying both makes HasCutOut false.
    if (result != CutResult::Done) {
        m_source.Destroy();
        m_display.Destroy();
        return result;
    }
    // The initial size stays as set here while Resize changes the current one; their ratio leads
    // touch-up strokes back to source pixels.
    m_width = m_initialWidth = static_cast<int>(m_display.GetWidth());
    m_height = m_initialHeight = static_cast<int>(m_display.GetHeight());
    TraceOutline();
    return result;
}

int CForegroundObject::HitTest(const RECT& rect, int x, int y)
{
    const int l = rect.left;
    const int t = rect.top;
    const int r = rect.right;
    const int b = rect.bottom;
    if (!InRect(x, y, l - kBand, t - kBand, r + kBand, b + kBand))
        return kHitOutside;
    if (InRect(x, y, l + kBand, t + kBand, r - kBand, b - kBand))
        return kHitBody;
    // In this order: where the bands of a narrow frame overlap, the first that matches wins.
    struct Band {
        int code;
        int left, top, right, bottom;
    };
    // For a frame from 0 to 100 both ways, (3, 50) is in the left band and (3, 3) in the top-left
    // corner. In a frame only 6 wide the left band covers x -5 to 4 and the right band 1 to 10, so
    // x = 3 counts as left.
    const Band bands[] = {
        {kHitLeft, l - kBand, t + kBand, l + kBand, b - kBand},
        {kHitRight, r - kBand, t + kBand, r + kBand, b - kBand},
        {kHitTop, l + kBand, t - kBand, r - kBand, t + kBand},
        {kHitBottom, l + kBand, b - kBand, r - kBand, b + kBand},
        {kHitTopLeft, l - kBand, t - kBand, l + kBand, t + kBand},
        {kHitTopRight, r - kBand, t - kBand, r + kBand, t + kBand},
        {kHitBottomRight, r - kBand, b - kBand, r + kBand, b + kBand},
    };
    for (const Band& band : bands)
        if (InRect(x, y, band.left, band.top, band.right, band.bottom))
            return band.code;
    // With the body and the other seven bands ruled out, just the bottom-left corner of the grown
    // frame remains.
    return kHitBottomLeft;
}

int CForegroundObject::HitTestFrame(int x, int y) const
{
    return HasCutOut() ? HitTest(m_frame, x, y) : kHitOutside;
}

bool CForegroundObject::PtInFrame(int x, int y) const
{
    return HasCutOut()
        && InRect(x, y, m_frame.left - kBand, m_frame.top - kBand, m_frame.right + kBand, m_frame.bottom + kBand);
}

// The position is added before truncation: left 10, display width 33 and scale 1.5 give 59.5, so
// right is 59.
RECT CForegroundObject::GetImageRect() const
{
    return RECT{m_left, m_top, static_cast<LONG>(static_cast<float>(m_display.GetWidth()) * m_scale + m_left),
        static_cast<LONG>(static_cast<float>(m_display.GetHeight()) * m_scale + m_top)};
}

// Right and bottom are the largest coordinates themselves, not one past them: x from 2 to 7 gives
// a width of 5. The box may be partly filled when a later point fails, so it means nothing after
// false.
bool CForegroundObject::GetPointsBounds(const std::vector<POINT>& points, RECT& box) const
{
    if (points.size() < kFewestBoundedPoints)
        return false;
    const int width = static_cast<int>(m_display.GetWidth());
    const int height = static_cast<int>(m_display.GetHeight());
    box = RECT{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& point : points) {
        if (!InRect(point.x, point.y, 0, 0, width, height))
            return false;
        box.left = std::min(box.left, point.x);
        box.top = std::min(box.top, point.y);
        box.right = std::max(box.right, point.x);
        box.bottom = std::max(box.bottom, point.y);
    }
    return true;
}

bool CForegroundObject::GetOutlineRect(RECT& rect) const
{
    RECT box;
    // An outline of three points passes TraceOutline but is too short for bounds, so it also falls
    // back to the image rectangle.
    if (!GetPointsBounds(m_outline, box)) {
        rect = GetImageRect();
        return false;
    }
    const auto onCanvas
        = [this](LONG value, int offset) { return static_cast<LONG>(static_cast<float>(value) * m_scale + offset); };
    rect = RECT{
        onCanvas(box.left, m_left), onCanvas(box.top, m_top), onCanvas(box.right, m_left), onCanvas(box.bottom, m_top)};
    return true;
}

bool CForegroundObject::Resize(int newWidth, int newHeight)
{
    if (newWidth < kSmallestSide || newHeight < kSmallestSide)
        return false;
    // The scale is taken out here and put back by RebuildCutout: a canvas width of 300 at scale
    // 1.5 is stored as 200.
    const std::optional<int> width = PictureSide(static_cast<float>(newWidth) / m_scale);
    const std::optional<int> height = PictureSide(static_cast<float>(newHeight) / m_scale);
    if (!width || !height || !m_source.RenderWashed(&m_display, *width, *height))
        return false;
    m_width = *width;
    m_height = *height;
    TraceOutline();
    return true;
}

// Without memory for the outline the object simply has none, as with too small a foreground.
bool CForegroundObject::TraceOutline()
{
    try {
        m_outline = ForegroundBorder(m_source.Mask());
    } catch (const std::bad_alloc&) {
        m_outline.clear();
    }
    if (m_outline.size() >= kFewestOutlinePoints)
        return true;
    FreeOutline();
    return false;
}

bool CForegroundObject::RebuildCutout()
{
    if (!HasCutOut())
        return false;
    const std::optional<int> width = PictureSide(static_cast<float>(m_display.GetWidth()) * m_scale);
    const std::optional<int> height = PictureSide(static_cast<float>(m_display.GetHeight()) * m_scale);
    if (!width || !height)
        return false;
    // Even a failed copy may have left a new rendering.
    m_renderedWhitened = false;
    if (!m_source.CopyScaledTo(m_rendered, *width, *height))
        return false;
    // The place is taken over just after a successful rendering, so a failure leaves position and
    // saved frame as they were.
    m_left = m_frame.left;
    m_top = m_frame.top;
    m_savedFrame = m_frame;
    return true;
}

bool CForegroundObject::WhitenBackground()
{
    const PixelGrid<float>& mask = m_rendered.Mask();
    const int width = static_cast<int>(m_rendered.GetWidth());
    const int height = static_cast<int>(m_rendered.GetHeight());
    if (mask.Width() < width || mask.Height() < height)
        return false;
    constexpr RGBQUAD kWhite = {255, 255, 255, 0};
    // Picture rows count from the bottom and mask rows from the top, hence the flip: with a mask
    // 100 high, picture row 0 reads mask row 99. The size check above keeps these reads inside the
    // mask.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (IsBackground(mask, x, mask.Height() - 1 - y))
                m_rendered.SetPixelColor(x, y, kWhite);
    return true;
}

// The frame does not move along, and the next successful RebuildCutout replaces this position with
// the frame's corner.
void CForegroundObject::SetPosition(int left, int top)
{
    m_left = left;
    m_top = top;
}
