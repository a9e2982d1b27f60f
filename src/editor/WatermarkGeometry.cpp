/*
 * Computes where a mark lies and what a point on it hits, without keeping any state. PlaceMark
 * turns a shape and a centre into a rectangle; TurnedMarkCorners hangs the corners on the edges of
 * that rectangle, and HitTestTurnedMark tests a point against them. The last two therefore need
 * the rectangle that belongs to the same shape.
 */
#include "WatermarkGeometry.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Counted to either side of a corner, inclusive, so a handle is a square 11 pixels wide.
constexpr int kHandleReach = 5;

double Radians(int degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Alternate filling: a point is inside when a ray from it crosses the outline an odd number of times.
bool InsidePolygon(const std::array<POINT, 4>& corners, POINT point)
{
    bool inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const POINT a = corners[i];
        const POINT b = corners[j];
        // One end counts as below only when strictly greater, so a corner shared by two edges is
        // not counted twice. Level edges never pass, which also keeps the divisor below from being
        // 0.
        if ((a.y > point.y) != (b.y > point.y)) {
            const double crossX = a.x + static_cast<double>(point.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (point.x < crossX)
                inside = !inside;
        }
    }
    return inside;
}

} // namespace

MarkPlacement PlaceMark(const MarkShape& shape, const RECT& drawn, POINT centre, bool keepCentre)
{
    MarkPlacement placement;
    placement.centre = centre;
    if (shape.width <= 0 || shape.height <= 0)
        return placement;
    const double size = shape.scale * shape.zoom * 0.01;
    // The bounding box of the turned mark, about the given centre whatever keepCentre says. A mark
    // of 200 x 100 turned by 30 degrees has a box of about 223.2 x 186.6; at 50 % and zoom 1 about
    // (300, 200) its rectangle is (244, 153, 355, 246).
    if (shape.turned) {
        const double angle = Radians(std::abs(shape.angle));
        const double width = shape.width * std::cos(angle) + shape.height * std::sin(angle);
        const double height = shape.height * std::cos(angle) + shape.width * std::sin(angle);
        placement.aspect = static_cast<float>(width / height);
        placement.source = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        const double halfWidth = width * size * 0.5;
        const double halfHeight = height * size * 0.5;
        placement.rect = RECT{static_cast<LONG>(centre.x - halfWidth), static_cast<LONG>(centre.y - halfHeight),
            static_cast<LONG>(centre.x + halfWidth), static_cast<LONG>(centre.y + halfHeight)};
        return placement;
    }
    placement.aspect = static_cast<float>(shape.width) / static_cast<float>(shape.height);
    const LONG height = static_cast<LONG>(shape.height * size);
    // Halving whole pixels drops an odd one: 75 x 51 at full size gives a rectangle of 74 x 50,
    // even about its centre.
    const LONG halfWidth = static_cast<LONG>(shape.width * size) / 2;
    if (!keepCentre)
        placement.centre = POINT{(drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2};
    placement.source = RECT{0, 0, shape.width, shape.height};
    const POINT c = placement.centre;
    placement.rect = RECT{c.x - halfWidth, c.y - height / 2, c.x + halfWidth, c.y + height / 2};
    return placement;
}

int InitialMarkScale(const MarkShape& shape, const RECT& drawn)
{
    if (shape.width <= 0 || shape.height <= 0 || shape.zoom <= 0)
        return 100;
    // Starts from the width that makes the mark a quarter of the drawn height, then caps it. For a
    // mark of 400 x 200 on 800 x 600 at zoom 1 that is 300, capped to 200, which gives 50 %.
    double width = static_cast<double>(shape.width) / shape.height * (drawn.bottom - drawn.top) * 0.25;
    if (width >= (drawn.right - drawn.left) * 0.25)
        width = (drawn.right - drawn.left) * 0.25;
    return static_cast<int>(width / (shape.width * shape.zoom) * 100 + 0.5);
}

std::array<POINT, 4> TurnedMarkCorners(const MarkShape& shape, const RECT& rect)
{
    const double angle = Radians(shape.angle);
    const double shownWidth = shape.zoom * shape.scale * shape.width * 0.01;
    const double shownHeight = shape.height * shape.scale * shape.zoom * 0.01;
    const auto at = [](double x, double y) { return POINT{static_cast<LONG>(x), static_cast<LONG>(y)}; };
    // Both cases list the mark's own corners in the same order: top left, top right, bottom right,
    // bottom left. Only the side of the rectangle each one touches differs: the first lies on the
    // left side when turned back and on the top side when turned on.
    if (shape.angle <= 0) {
        const double u = std::abs(angle);
        return {at(rect.left, rect.top + shownWidth * std::sin(u)), at(rect.left + shownWidth * std::cos(u), rect.top),
            at(rect.right, rect.top + shownHeight * std::cos(u)),
            at(rect.left + shownHeight * std::sin(u), rect.bottom)};
    }
    return {at(rect.left + shownHeight * std::sin(angle), rect.top),
        at(rect.right, rect.top + shownWidth * std::sin(angle)),
        at(rect.left + shownWidth * std::cos(angle), rect.bottom),
        at(rect.left, rect.top + shownHeight * std::cos(angle))};
}

int HitTestTurnedMark(const MarkShape& shape, const RECT& rect, POINT point)
{
    const std::array<POINT, 4> corners = TurnedMarkCorners(shape, rect);
    // The outline pulled in a little, so that a press near a corner reaches its handle.
    constexpr POINT kInward[] = {{0, kHandleReach}, {-kHandleReach, 0}, {0, -kHandleReach}, {kHandleReach, 0}};
    // Only this copy is shifted; the handles below are tested around the true corners.
    std::array<POINT, 4> inner = corners;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        inner[i].x += kInward[i].x;
        inner[i].y += kInward[i].y;
    }
    // Tested first, so where a handle overlaps the pulled-in outline the press counts as inside.
    if (InsidePolygon(inner, point))
        return 1;
    // The side each corner's handle sizes: turned back, the corners lie on other sides of the bounding box.
    constexpr int kSidesTurnedBack[] = {2, 4, 3, 5};
    // Indexed like the corners, so it must follow their order: turned on, the first corner touches
    // the top side and gives 4.
    constexpr int kSidesTurnedOn[] = {4, 3, 5, 2};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (std::abs(point.x - corners[i].x) <= kHandleReach && std::abs(point.y - corners[i].y) <= kHandleReach)
            return shape.angle <= 0 ? kSidesTurnedBack[i] : kSidesTurnedOn[i];
    }
    return -1;
}
