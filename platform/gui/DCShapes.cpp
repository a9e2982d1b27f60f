// CDC: fills, frames, edges, lines and shapes.

#include "DC.h"

#include "impl/DcState.h"
#include "impl/QtConvert.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

using mlt::gui::impl::DcState;
using mlt::gui::impl::GdiData;
using mlt::gui::impl::ToQColor;

namespace {

// A normalised rectangle of the framework's edges (right and bottom outside).
QRect Normalised(int left, int top, int right, int bottom)
{
    // Each axis is sorted on its own, so callers may pass a negative width or height. A left of 10
    // and a right of 9 become the one-pixel column 9.
    return mlt::gui::impl::ToQRect(
        CRect(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)));
}

// The on and off runs of one-pixel styled pens, in pixels.
std::span<const int> DashPattern(int style)
{
    // Entries alternate on and off, starting with on. StrokePolyline takes the state from the
    // parity of the index, so each table needs an even number of entries, all above zero. The
    // tables are static because the returned span points into them after the call.
    static constexpr std::array dash{18, 6};
    static constexpr std::array dot{3, 3};
    static constexpr std::array dashDot{9, 6, 3, 6};
    static constexpr std::array dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    default:
        // An empty span means a solid line to both callers, and PS_SOLID ends up here too.
        return {};
    }
}

// The pixels of a one-pixel line from a to b, without b.
void AppendLinePixels(QPoint a, QPoint b, std::vector<QPoint>& pixels)
{
    // Bresenham's algorithm for all directions: dx is kept positive and dy negative, and the error
    // holds their running balance. From (0,0) to (3,1) the error starts at 2 and the pixels are
    // (0,0), (1,0) and (2,1). The end (3,1) is left for the next segment to draw.
    const int dx = std::abs(b.x() - a.x());
    const int dy = -std::abs(b.y() - a.y());
    const int stepX = a.x() < b.x() ? 1 : -1;
    const int stepY = a.y() < b.y() ? 1 : -1;
    int error = dx + dy;
    QPoint at = a;
    // Equal points give no pixels at all.
    while (at != b) {
        pixels.push_back(at);
        // Taken once before either step, so that both tests judge the same error. When both pass,
        // the line moves diagonally.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.rx() += stepX;
        }
        if (twice <= dx) {
            error += dx;
            at.ry() += stepY;
        }
    }
}

// A row or column of neighbouring pixels that are all on or all off.
struct PixelRun {
    QRect rect;
    bool on = true;
};

// The pixels in order, neighbours of a row or column in the same state joined into one run.
std::vector<PixelRun> JoinedRuns(const std::vector<QPoint>& pixels, const std::vector<bool>& on)
{
    // The two vectors run in parallel and must have the same length. Only the latest run can grow,
    // so the pixels have to come in drawing order to join well.
    std::vector<PixelRun> runs;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const QRect pixel(pixels[i], QSize(1, 1));
        if (!runs.empty()) {
            PixelRun& run = runs.back();
            // A run grows at either end, because lines also go left and up. A single pixel is both
            // one high and one wide and can still become a row or a column; the second pixel
            // settles which. A pixel that doubles back into the run is no neighbour and starts a
            // new one.
            const bool next = on[i] == run.on
                && ((run.rect.height() == 1 && pixel.y() == run.rect.y()
                        && (pixel.x() == run.rect.right() + 1 || pixel.x() == run.rect.left() - 1))
                    || (run.rect.width() == 1 && pixel.x() == run.rect.x()
                        && (pixel.y() == run.rect.bottom() + 1 || pixel.y() == run.rect.top() - 1)));
            if (next) {
                // The united rectangle covers exactly the old run and the new pixel, since they
                // touch within one row or column.
                run.rect |= pixel;
                continue;
            }
        }
        runs.push_back({pixel, on[i]});
    }
    return runs;
}

// The segments of a polyline, the closing one last.
template <typename Segment>
void ForEachSegment(const std::vector<CPoint>& points, bool closed, Segment&& segment)
{
    // Written as i + 1 < size because size - 1 would wrap around for an empty vector.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        segment(QPoint(points[i].x, points[i].y), QPoint(points[i + 1].x, points[i + 1].y));
    // Needs at least one point, as back() and front() are undefined on an empty vector.
    // StrokePolyline returns early below two points.
    if (closed)
        segment(QPoint(points.back().x, points.back().y), QPoint(points.front().x, points.front().y));
}

// The rectangles that cover a solid one-pixel polyline: a line along a row or column is one rectangle without its
// end, as its pixels one by one would be; the others go pixel by pixel.
std::vector<QRect> SolidLineRects(const std::vector<CPoint>& points, bool closed)
{
    std::vector<QRect> rects;
    std::vector<QPoint> slanted;
    ForEachSegment(points, closed, [&](QPoint a, QPoint b) {
        // Without this return, a zero-length segment would take the row case below and yield a
        // rectangle of two pixels.
        if (a == b)
            return;
        if (a.y() == b.y()) {
            // The last pixel drawn is one short of b, on the side of a. From 2 to 6 the row covers
            // 2 to 5, and from 6 to 2 it covers 3 to 6. The two-point QRect constructor includes
            // both corners, hence the min and max.
            const int last = b.x() + (a.x() < b.x() ? -1 : 1);
            rects.emplace_back(QPoint(std::min(a.x(), last), a.y()), QPoint(std::max(a.x(), last), a.y()));
        } else if (a.x() == b.x()) {
            const int last = b.y() + (a.y() < b.y() ? -1 : 1);
            rects.emplace_back(QPoint(a.x(), std::min(a.y(), last)), QPoint(a.x(), std::max(a.y(), last)));
        } else {
            // Slanted pixels of all segments gather in one list and are joined after the loop.
            // Their place among the rectangles does not matter, as a solid line has one colour.
            AppendLinePixels(a, b, slanted);
        }
    });
    for (const PixelRun& run : JoinedRuns(slanted, std::vector<bool>(slanted.size(), true)))
        rects.push_back(run.rect);
    return rects;
}

QPen WidePen(const GdiData& pen)
{
    // The pen's style is not looked at here: wide lines are solid, with round ends and corners.
    QPen wide(pen.colour, pen.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return wide;
}

QPolygonF PixelCentres(const std::vector<CPoint>& points)
{
    // Qt's coordinates run along pixel corners, so half a pixel is added to reach the centre. A
    // three-pixel line through 5 is centred on 5.5 and covers 4.0 to 7.0, the whole pixels 4, 5
    // and 6.
    QPolygonF polygon;
    for (const CPoint& point : points)
        polygon << QPointF(point.x + 0.5, point.y + 0.5);
    return polygon;
}

std::vector<CPoint> Points(const POINT* points, int count)
{
    // A negative count is treated as zero, which gives an empty vector instead of an invalid
    // range.
    return std::vector<CPoint>(points, points + std::max(count, 0));
}

// Outlines of curved shapes: a one-pixel pen with its dashes (gaps in the background colour when opaque), or a
// wide pen.
void StrokeCurve(QPainter& painter, const DcState& state, const QPainterPath& path)
{
    const GdiData& pen = *mlt::gui::impl::PenOf(state);
    if (pen.hollow)
        return;
    // drawPath also fills with the current brush, which would cover the inside that
    // DrawClosedShape has already painted.
    painter.setBrush(Qt::NoBrush);
    const std::span<const int> pattern = DashPattern(pen.penStyle);
    if (pattern.empty()) {
        painter.setPen(pen.penWidth > 1 ? WidePen(pen) : QPen(pen.colour, 1));
        painter.drawPath(path);
        return;
    }
    // The whole outline goes down first in the background colour, and the dashes drawn over it
    // leave that colour showing in the gaps. In transparent mode this pass is skipped and the gaps
    // keep what was there.
    if (state.bkMode == OPAQUE) {
        painter.setPen(QPen(ToQColor(state.bkColour), 1));
        painter.drawPath(path);
    }
    QPen dashed(pen.colour, 1);
    // Qt measures dash lengths in pen widths, so at width 1 the pattern's numbers are pixels.
    dashed.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
    painter.setPen(dashed);
    painter.drawPath(path);
}

} // namespace

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour)
{
    if (rect)
        FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, colour);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour)
{
    // As the framework does it, through the background colour, which keeps the new colour.
    m_state->bkColour = colour;
    // The sum may lie left of x or above y. Draw3dRect relies on this when it passes -1 as a width
    // or height.
    mlt::gui::impl::FillOpaque(*m_state, Normalised(x, y, x + width, y + height), ToQColor(colour).rgb());
}

void CDC::FillRect(LPCRECT rect, CBrush* brush)
{
    FillRect(rect, brush ? static_cast<HBRUSH>(*brush) : nullptr);
}

void CDC::FillRect(LPCRECT rect, HBRUSH brush)
{
    // The shared pointer keeps the brush data alive until the fill is done.
    const std::shared_ptr<GdiData> data = mlt::gui::impl::FindGdiObject(reinterpret_cast<HGDIOBJ>(brush));
    // A handle to another kind of object, such as a pen, draws nothing, and neither does a hollow
    // brush.
    if (!rect || !data || data->kind != GdiData::Kind::Brush || data->hollow)
        return;
    // Unlike FillSolidRect, this leaves the background colour as it is.
    mlt::gui::impl::FillOpaque(*m_state, mlt::gui::impl::ToQRect(*rect), data->colour.rgb());
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush)
{
    const std::shared_ptr<GdiData> data = brush ? brush->Data() : nullptr;
    if (!rect || !data || data->hollow)
        return;
    const QRect area = mlt::gui::impl::ToQRect(*rect);
    if (area.isEmpty())
        return;
    const QRgb colour = data->colour.rgb();
    // QRect's right() and bottom() are the last pixels inside. For edges 0, 0, 10, 5 the frame
    // takes rows 0 and 4 and columns 0 and 9. The corners are filled twice in the same colour.
    mlt::gui::impl::FillOpaque(*m_state, QRect(area.left(), area.top(), area.width(), 1), colour);
    mlt::gui::impl::FillOpaque(*m_state, QRect(area.left(), area.bottom(), area.width(), 1), colour);
    mlt::gui::impl::FillOpaque(*m_state, QRect(area.left(), area.top(), 1, area.height()), colour);
    mlt::gui::impl::FillOpaque(*m_state, QRect(area.right(), area.top(), 1, area.height()), colour);
}

void CDC::InvertRect(LPCRECT rect)
{
    // DSTINVERT works on the destination alone, whatever brush is selected.
    if (rect)
        PatBlt(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (rect)
        Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight)
{
    // The framework's four fills, which leave the background colour at the second colour.
    FillSolidRect(x, y, width - 1, 1, topLeft);
    // The top row and left column stop one pixel short, leaving the top right and bottom left
    // corners to the second colour. At 0, 0 with size 10 by 5 they cover columns 0 to 8 and rows 0
    // to 3.
    FillSolidRect(x, y, 1, height - 1, topLeft);
    // The width of -1 reaches back from the outer edge. With x 0 and width 10 it fills column 9,
    // over the full height.
    FillSolidRect(x + width, y, -1, height, bottomRight);
    FillSolidRect(x, y + height, width, -1, bottomRight);
}

BOOL CDC::DrawEdge(LPRECT rect, UINT edge, UINT flags)
{
    if (!rect)
        return FALSE;
    // A working copy that shrinks with each ring; the caller's rectangle changes only under
    // BF_ADJUST.
    CRect area(*rect);
    // Draws one ring of the edge on the sides asked for, then moves area inside it, so the next
    // call draws the inner ring. Right and bottom come last and therefore own the corners they
    // share with the top and left sides.
    const auto line = [&](COLORREF topLeft, COLORREF bottomRight) {
        if (flags & BF_LEFT)
            FillSolidRect(area.left, area.top, 1, area.Height(), topLeft);
        if (flags & BF_TOP)
            FillSolidRect(area.left, area.top, area.Width(), 1, topLeft);
        if (flags & BF_RIGHT)
            FillSolidRect(area.right - 1, area.top, 1, area.Height(), bottomRight);
        if (flags & BF_BOTTOM)
            FillSolidRect(area.left, area.bottom - 1, area.Width(), 1, bottomRight);
        // Only sides that were drawn move inwards. Two rings on all four sides turn a 20 by 20
        // area into 16 by 16.
        area = CRect(area.left + ((flags & BF_LEFT) ? 1 : 0), area.top + ((flags & BF_TOP) ? 1 : 0),
            area.right - ((flags & BF_RIGHT) ? 1 : 0), area.bottom - ((flags & BF_BOTTOM) ? 1 : 0));
    };
    // FillSolidRect overwrites the background colour with each fill, so it is saved here and put
    // back after the last one.
    const COLORREF background = m_state->bkColour;
    if (flags & (BF_FLAT | BF_MONO)) {
        const COLORREF flat = GetSysColor((flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_3DSHADOW);
        if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER))
            line(flat, flat);
        // A monochrome edge has no inner ring, and area is not shrunk for one, so the middle and
        // the adjusted rectangle are larger.
        if ((edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) && !(flags & BF_MONO))
            line(GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_3DFACE));
    } else {
        // The raised bit wins when both bits of a ring are set. The outer ring has to be drawn
        // before the inner one, because line() moves inwards.
        if (edge & BDR_RAISEDOUTER)
            line(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        else if (edge & BDR_SUNKENOUTER)
            line(GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
        if (edge & BDR_RAISEDINNER)
            line(GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
        else if (edge & BDR_SUNKENINNER)
            line(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    }
    if (flags & BF_MIDDLE)
        FillSolidRect(&area, GetSysColor(COLOR_3DFACE));
    m_state->bkColour = background;
    // The caller gets what is left inside the rings: 0, 0, 20, 20 with two full rings becomes 2,
    // 2, 18, 18.
    if (flags & BF_ADJUST)
        *rect = area;
    return TRUE;
}

void CDC::DrawFocusRect(LPCRECT rect)
{
    if (!rect)
        return;
    const QRect area = mlt::gui::impl::ToQRect(*rect).normalized();
    if (area.isEmpty())
        return;
    // Every other pixel of the frame inverted, so that drawing it again takes it away.
    mlt::gui::impl::Paint(*m_state, area, [&](QPainter& painter) {
        // This mode inverts the destination and ignores the source, so the white below only marks
        // which pixels to flip.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        const auto dot = [&](int x, int y) {
            // The parity comes from the coordinates, not from the distance along the frame. The
            // same rectangle thus hits the same pixels each time, and the dots alternate evenly
            // around the corners.
            if (((x + y) & 1) == 0)
                painter.fillRect(QRect(x, y, 1, 1), Qt::white);
        };
        for (int x = area.left(); x <= area.right(); ++x) {
            dot(x, area.top());
            // In a frame one pixel high both rows are the same, and inverting a pixel twice would
            // cancel it. The column loop has the same test for a width of one.
            if (area.bottom() != area.top())
                dot(x, area.bottom());
        }
        // The corner pixels belong to the rows above and must not be inverted again.
        for (int y = area.top() + 1; y < area.bottom(); ++y) {
            dot(area.left(), y);
            if (area.right() != area.left())
                dot(area.right(), y);
        }
    });
}

BOOL CDC::DrawFrameControl(LPRECT rect, UINT type, UINT state)
{
    // Other control types are refused before anything is drawn.
    if (!rect || type != DFC_BUTTON)
        return FALSE;
    CRect area(*rect);
    if (state & DFCS_BUTTONPUSH) {
        if (state & DFCS_FLAT) {
            DrawEdge(&area, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_MIDDLE);
            return TRUE;
        }
        // A checked push button looks the same as a pressed one.
        DrawEdge(&area, (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
        return TRUE;
    }
    // Check boxes and radio buttons: a sunken white box, ticked when checked.
    const int side = std::min({area.Width(), area.Height(), 13});
    CRect box(
        area.left, area.top + (area.Height() - side) / 2, area.left + side, area.top + (area.Height() + side) / 2);
    // BF_ADJUST shrinks box to the inside of its two rings, from 13 to 9 pixels, and the fill and
    // the tick below use that smaller box.
    DrawEdge(&box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillSolidRect(&box, GetSysColor((state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_3DFACE : COLOR_WINDOW));
    if (state & DFCS_CHECKED) {
        const COLORREF ink = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        const QRect inside = mlt::gui::impl::ToQRect(box);
        mlt::gui::impl::Paint(*m_state, inside, [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(ToQColor(ink), 1.6));
            // For an inside of 9 by 9 at the origin, mark runs from 1.5 to 7.5. The tick goes from
            // (1.5, 4.5) down to (3.9, 7.5) and up to (7.5, 1.5).
            const QRectF mark = QRectF(inside).adjusted(1.5, 1.5, -1.5, -1.5);
            painter.drawPolyline(QPolygonF{QPointF(mark.left(), mark.center().y()),
                QPointF(mark.left() + mark.width() * 0.4, mark.bottom()), QPointF(mark.right(), mark.top())});
        });
    }
    return TRUE;
}

CPoint CDC::MoveTo(int x, int y)
{
    // The position set here is where the next LineTo starts.
    return mlt::gui::impl::ExchangePoint(m_state->position, x, y);
}

CPoint CDC::MoveTo(POINT point)
{
    return MoveTo(point.x, point.y);
}

BOOL CDC::LineTo(int x, int y)
{
    // The start must be read before the position is overwritten. The position moves even if a
    // hollow pen draws nothing. A one-pixel line omits its end, which a following LineTo then
    // draws as its own start.
    const CPoint from(m_state->position.x(), m_state->position.y());
    m_state->position = QPoint(x, y);
    return StrokePolyline({from, CPoint(x, y)}, false);
}

BOOL CDC::LineTo(POINT point)
{
    return LineTo(point.x, point.y);
}

CPoint CDC::GetCurrentPosition() const
{
    return CPoint(m_state->position.x(), m_state->position.y());
}

// Draws with the selected pen in one of three ways: wide pens through Qt's own stroking, solid
// one-pixel pens as rectangles, and dashed ones as runs of pixels. LineTo, Rectangle, Polygon and
// Polyline all end here.
BOOL CDC::StrokePolyline(const std::vector<CPoint>& points, bool closed)
{
    const GdiData& pen = *mlt::gui::impl::PenOf(*m_state);
    // Nothing to draw counts as success. The check also protects the bounds below, which
    // dereference the smallest and largest points.
    if (points.size() < 2 || pen.hollow)
        return TRUE;
    const auto [left, right]
        = std::minmax_element(points.begin(), points.end(), [](const CPoint& a, const CPoint& b) { return a.x < b.x; });
    const auto [top, bottom]
        = std::minmax_element(points.begin(), points.end(), [](const CPoint& a, const CPoint& b) { return a.y < b.y; });
    // The margin of a full pen width is more than the half that a wide line and its round ends
    // reach beyond the points.
    const QRect bounds = QRect(QPoint(left->x, top->y), QPoint(right->x, bottom->y))
                             .adjusted(-pen.penWidth, -pen.penWidth, pen.penWidth, pen.penWidth);
    // Tested before the dash pattern, so a wide pen is solid here whatever its style.
    if (pen.penWidth > 1) {
        mlt::gui::impl::Paint(*m_state, bounds, [&](QPainter& painter) {
            painter.setPen(WidePen(pen));
            painter.setBrush(Qt::NoBrush);
            const QPolygonF line = PixelCentres(points);
            if (closed)
                painter.drawPolygon(line);
            else
                painter.drawPolyline(line);
        });
        return TRUE;
    }
    const std::span<const int> pattern = DashPattern(pen.penStyle);
    if (pattern.empty()) {
        // Grid frames and separators are mostly rows and columns: filled as rectangles without a painter.
        const std::vector<QRect> rects = SolidLineRects(points, closed);
        // When the direct fill reports false, the same rectangles are painted through a painter
        // instead.
        if (!mlt::gui::impl::FillOpaqueAsPainter(*m_state, rects, pen.colour, bounds)) {
            mlt::gui::impl::Paint(*m_state, bounds, [&](QPainter& painter) {
                for (const QRect& rect : rects)
                    painter.fillRect(rect, pen.colour);
            });
        }
        return TRUE;
    }
    // Dashed one-pixel pens: the pixels of each segment without its end, the dashes running on from one segment to
    // the next.
    std::vector<QPoint> pixels;
    // The pixels must stay in drawing order, since the dashes are counted along them.
    ForEachSegment(points, closed, [&](QPoint a, QPoint b) { AppendLinePixels(a, b, pixels); });
    std::vector<bool> on(pixels.size(), true);
    size_t run = 0;
    // Counts down the pixels left in the current run. With PS_DASH, pixels 0 to 17 are on, 18 to
    // 23 are off, and pixel 24 starts the next dash.
    int remaining = pattern[0];
    for (size_t i = 0; i < pixels.size(); ++i) {
        on[i] = run % 2 == 0;
        if (--remaining == 0) {
            // After the last entry the pattern starts over. As its length is even, that first
            // entry is an on run again.
            run = (run + 1) % pattern.size();
            remaining = pattern[run];
        }
    }
    // Empty in transparent mode, and the off runs below are then left unpainted.
    const std::optional<QColor> gaps
        = m_state->bkMode == OPAQUE ? std::optional(ToQColor(m_state->bkColour)) : std::nullopt;
    const std::vector<PixelRun> runs = JoinedRuns(pixels, on);
    mlt::gui::impl::Paint(*m_state, bounds, [&](QPainter& painter) {
        for (const PixelRun& dash : runs) {
            if (dash.on)
                painter.fillRect(dash.rect, pen.colour);
            else if (gaps)
                painter.fillRect(dash.rect, *gaps);
        }
    });
    return TRUE;
}

BOOL CDC::FillPolygon(const std::vector<CPoint>& points)
{
    // Fills the inside only and draws no outline; Polygon adds that with StrokePolyline
    // afterwards.
    const GdiData& brush = *mlt::gui::impl::BrushOf(*m_state);
    if (points.size() < 3 || brush.hollow)
        return TRUE;
    QPolygon polygon;
    for (const CPoint& point : points)
        polygon << QPoint(point.x, point.y);
    mlt::gui::impl::Paint(*m_state, polygon.boundingRect(), [&](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush.colour);
        // The fill mode decides about regions the outline encloses more than once, such as the
        // middle of a five-pointed star: filled under WINDING, left open under the odd-even rule.
        painter.drawPolygon(polygon, m_state->polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    });
    return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    const QRect area = Normalised(left, top, right, bottom);
    if (area.width() < 1 || area.height() < 1)
        return TRUE;
    const GdiData& pen = *mlt::gui::impl::PenOf(*m_state);
    const GdiData& brush = *mlt::gui::impl::BrushOf(*m_state);
    // Without a pen the inside reaches the left and top edges but still stops one pixel before the others.
    const QRect inside = pen.hollow ? area.adjusted(0, 0, -1, -1) : area.adjusted(1, 1, -1, -1);
    // An area up to two pixels wide or high has no inside when there is a pen, and only the
    // outline is drawn. For edges 0 to 10 the inside covers pixels 1 to 8 with a pen and 0 to 8
    // without one.
    if (!brush.hollow && !inside.isEmpty())
        mlt::gui::impl::Paint(*m_state, inside, [&](QPainter& painter) { painter.fillRect(inside, brush.colour); });
    if (pen.hollow)
        return TRUE;
    // right() and bottom() are the last pixels inside the area, so the outline stays within it.
    // Each side omits its end, which the next side draws as its start.
    return StrokePolyline({CPoint(area.left(), area.top()), CPoint(area.right(), area.top()),
                              CPoint(area.right(), area.bottom()), CPoint(area.left(), area.bottom())},
        true);
}

BOOL CDC::Rectangle(LPCRECT rect)
{
    return rect ? Rectangle(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

namespace {

template <typename Shape>
void DrawClosedShape(const DcState& state, const QRect& area, Shape&& shape)
{
    QPainterPath path;
    // Moves the path onto the centres of the border pixels: an area from 0 to 10 gives a path from
    // 0.5 to 9.5, and a one-pixel stroke then covers exactly 0 to 10.
    shape(path, QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5));
    const GdiData& brush = *mlt::gui::impl::BrushOf(state);
    // The margin makes room for the part of a wide pen outside the area; a five-pixel pen reaches
    // two pixels beyond it.
    mlt::gui::impl::Paint(state, area.adjusted(-8, -8, 8, 8), [&](QPainter& painter) {
        // The fill comes first, as it reaches the middle of the outline and would otherwise cover
        // the stroke's inner half.
        if (!brush.hollow)
            painter.fillPath(path, brush.colour);
        StrokeCurve(painter, state, path);
    });
}

} // namespace

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    DrawClosedShape(*m_state, Normalised(left, top, right, bottom), [&](QPainterPath& path, const QRectF& box) {
        // The arguments are the full size of the corner ellipse while Qt takes radii, so 10 by 6
        // becomes 5 and 3.
        path.addRoundedRect(box, ellipseWidth / 2.0, ellipseHeight / 2.0);
    });
    return TRUE;
}

BOOL CDC::RoundRect(LPCRECT rect, POINT ellipse)
{
    return rect ? RoundRect(rect->left, rect->top, rect->right, rect->bottom, ellipse.x, ellipse.y) : FALSE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    DrawClosedShape(*m_state, Normalised(left, top, right, bottom),
        [](QPainterPath& path, const QRectF& box) { path.addEllipse(box); });
    return TRUE;
}

BOOL CDC::Ellipse(LPCRECT rect)
{
    return rect ? Ellipse(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    // Two points are accepted: FillPolygon skips them, and the closed outline runs there and back.
    if (!points || count < 2)
        return FALSE;
    const std::vector<CPoint> corners = Points(points, count);
    FillPolygon(corners);
    // Stroked after the fill so that the outline stays on top.
    return StrokePolyline(corners, true);
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    // The current position is neither used nor moved, unlike with LineTo.
    return StrokePolyline(Points(points, count), false);
}
