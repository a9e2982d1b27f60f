/*
 * Turns the picture's corners about its upper-left one, shrinks their bounding box into the inset
 * view where needed, and takes the inner rectangle from the resulting whole-pixel corners.
 */
#include "TurnedPicture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kViewInset = 4;

struct TurnedPoint {
    double x = 0;
    double y = 0;
};

} // namespace

TurnedOutline FitTurnedPicture(SIZE picture, double degrees, SIZE view)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    const double sine = std::sin(radians);
    const double cosine = std::cos(radians);
    // The corners are pixel centres: the last column and row lie one pixel inside the picture's size.
    const double w = picture.cx - 1;
    const double h = picture.cy - 1;
    // With y pointing down these formulas turn clockwise: at 90 degrees the upper-right corner (w,
    // 0) goes to (0, w). The order must stay that of TurnedOutline::corners.
    std::array<TurnedPoint, 4> turned{{
        {0, 0},
        {w * cosine, w * sine},
        {-h * sine, h * cosine},
        {w * cosine - h * sine, w * sine + h * cosine},
    }};
    const auto [minX, maxX] = std::minmax({turned[0].x, turned[1].x, turned[2].x, turned[3].x});
    const auto [minY, maxY] = std::minmax({turned[0].y, turned[1].y, turned[2].y, turned[3].y});
    const double boxWidth = maxX - minX;
    const double boxHeight = maxY - minY;
    const double spaceWidth = view.cx - 2 * kViewInset;
    const double spaceHeight = view.cy - 2 * kViewInset;

    TurnedOutline outline;
    if (boxWidth > spaceWidth || boxHeight > spaceHeight) {
        // A picture one pixel wide or high can have a box without width or height, which must not
        // become a divisor.
        outline.scale
            = std::min(boxWidth > 0 ? spaceWidth / boxWidth : 1.0, boxHeight > 0 ? spaceHeight / boxHeight : 1.0);
        // A view smaller than its two insets has negative space, and a negative scale would mirror
        // the picture; 0 collapses it to a point.
        outline.scale = std::max(outline.scale, 0.0);
    }
    const double left = (spaceWidth - boxWidth * outline.scale) / 2 + kViewInset;
    const double top = (spaceHeight - boxHeight * outline.scale) / 2 + kViewInset;
    for (std::size_t i = 0; i < turned.size(); ++i) {
        outline.corners[i] = POINT{static_cast<LONG>((turned[i].x - minX) * outline.scale + left),
            static_cast<LONG>((turned[i].y - minY) * outline.scale + top)};
    }
    const auto& [upperLeft, upperRight, lowerLeft, lowerRight] = outline.corners;
    // A picture of 101 by 51 pixels at 90 degrees in a 108 by 58 view is scaled by 0.5. Its upper
    // corners then lie at x 66 and its lower ones at x 41, so innerLeft is 66 and innerRight 41,
    // and the rectangle runs from 41 to 66.
    const LONG innerLeft = std::max(upperLeft.x, lowerLeft.x);
    const LONG innerTop = std::max(upperLeft.y, upperRight.y);
    const LONG innerRight = std::min(upperRight.x, lowerRight.x);
    const LONG innerBottom = std::min(lowerLeft.y, lowerRight.y);
    // A picture turned far against its shape has its inner edges crossed; the crop then keeps the rectangle
    // between them, as the turn's commit does.
    outline.inner = RECT{std::min(innerLeft, innerRight), std::min(innerTop, innerBottom),
        std::max(innerLeft, innerRight), std::max(innerTop, innerBottom)};
    return outline;
}
