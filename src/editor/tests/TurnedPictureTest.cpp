// The angle tool's turned outline: exact corners at the right angles, and for any angle and picture shape a
// turned rectangle of the picture's proportions, fitted and centred in the view, with the inner rectangle
// between its corners.

#include "TurnedPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Its middle is near 300, 250; the expected corners below are worked out from this size.
constexpr SIZE kView{600, 500};

// The corners come in the order upper left, upper right, lower left, lower right of the unturned
// picture. Each keeps its index when the picture turns, so a mix-up of corners fails even if the
// outline is the same.
void ExpectCorners(const TurnedOutline& outline, std::array<POINT, 4> expected)
{
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].x, outline.corners[i].x) << "corner " << i;
        EXPECT_EQ(expected[i].y, outline.corners[i].y) << "corner " << i;
    }
}

void ExpectRect(const RECT& expected, const RECT& actual)
{
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
}

// Measures between corner pixels, so an edge of n pixels has the length n - 1.
double Distance(POINT a, POINT b)
{
    return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
}

// These values are exact. Upright, 300 pixels centred in 600 run from 150 to 449, and 200 in 500
// from 150 to 349: right and bottom name the last pixel, not the one after it.
TEST(TurnedPicture, RightAnglesGiveTheFittedPictureAndItsInsideIsAllOfIt)
{
    {
        SCOPED_TRACE("upright: the picture where the view fits it, centred");
        const TurnedOutline outline = FitTurnedPicture({300, 200}, 0, kView);
        ExpectCorners(outline, {{{150, 150}, {449, 150}, {150, 349}, {449, 349}}});
        ExpectRect({150, 150, 449, 349}, outline.inner);
        EXPECT_DOUBLE_EQ(1.0, outline.scale);
    }
    {
        SCOPED_TRACE("a quarter clockwise: the upper-left corner goes to the upper right");
        const TurnedOutline outline = FitTurnedPicture({300, 200}, 90, kView);
        // The turned picture is 200 wide and 300 high, so it covers 200 to 399 and 100 to 399.
        ExpectCorners(outline, {{{399, 100}, {399, 399}, {200, 100}, {200, 399}}});
        ExpectRect({200, 100, 399, 399}, outline.inner);
    }
    {
        SCOPED_TRACE("a quarter back: the upper-left corner goes to the lower left");
        const TurnedOutline outline = FitTurnedPicture({300, 200}, -90, kView);
        // The same box as for the clockwise quarter, with every corner moved to the one diagonally
        // opposite.
        ExpectCorners(outline, {{{200, 399}, {200, 100}, {399, 399}, {399, 100}}});
        ExpectRect({200, 100, 399, 399}, outline.inner);
    }
}

// Checks properties instead of fixed corners; the tolerances leave room for corners rounded to
// whole pixels.
TEST(TurnedPicture, AnyTurnKeepsThePicturesShapeInsideTheViewWithTheInnerRectangleBetweenItsCorners)
{
    struct Case {
        SIZE picture;
        double degrees;
    };
    // Wide, tall and square pictures, some larger than the view, a thin strip and a single pixel,
    // whose edges have no length.
    const Case cases[] = {
        {{300, 200}, 12.5},
        {{300, 200}, -30},
        {{300, 200}, 45},
        {{200, 300}, 30},
        {{200, 300}, -45},
        {{100, 100}, 0.1},
        {{4000, 3000}, 0},
        {{4000, 3000}, 20},
        {{3000, 4000}, -12.5},
        {{800, 40}, 45},
        {{1, 1}, 30},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.picture.cx << " x " << test.picture.cy << " by " << test.degrees);
        const TurnedOutline outline = FitTurnedPicture(test.picture, test.degrees, kView);
        const auto& [upperLeft, upperRight, lowerLeft, lowerRight] = outline.corners;
        // Never enlarged; a picture too large for the view fills it in one direction.
        EXPECT_LE(outline.scale, 1.0);
        const LONG minX = std::min({upperLeft.x, upperRight.x, lowerLeft.x, lowerRight.x});
        const LONG maxX = std::max({upperLeft.x, upperRight.x, lowerLeft.x, lowerRight.x});
        const LONG minY = std::min({upperLeft.y, upperRight.y, lowerLeft.y, lowerRight.y});
        const LONG maxY = std::max({upperLeft.y, upperRight.y, lowerLeft.y, lowerRight.y});
        // At least four pixels stay free on every side of the view.
        EXPECT_GE(minX, 4);
        EXPECT_GE(minY, 4);
        EXPECT_LE(maxX, kView.cx - 4);
        EXPECT_LE(maxY, kView.cy - 4);
        // One direction is enough: 4000 x 3000 upright is limited by its width, as 600/4000 is
        // less than 500/3000, and leaves room above and below.
        if (outline.scale < 1.0) {
            EXPECT_TRUE(maxX - minX >= kView.cx - 10 || maxY - minY >= kView.cy - 10);
        }
        // Centred.
        EXPECT_NEAR(kView.cx - maxX, minX, 2);
        // Even an exactly centred outline differs by one here, because the far edge is the last
        // pixel: 150 above against 500 - 349 = 151 below.
        EXPECT_NEAR(kView.cy - maxY, minY, 2);
        // The top edge turned by the angle, clockwise for a positive one, at the picture's scale.
        const double top = (test.picture.cx - 1) * outline.scale;
        // One less than the pixel count, to match what Distance measures between corner pixels.
        const double side = (test.picture.cy - 1) * outline.scale;
        EXPECT_NEAR(top, Distance(upperLeft, upperRight), 2);
        EXPECT_NEAR(top, Distance(lowerLeft, lowerRight), 2);
        EXPECT_NEAR(side, Distance(upperLeft, lowerLeft), 2);
        // On a short edge, rounding spoils the measured angle: one pixel across 50 is already
        // about 1.1 degrees.
        if (top > 50) {
            // y grows downwards, so a positive result of atan2 is a clockwise turn on the screen.
            const double turned = std::atan2(upperRight.y - upperLeft.y, upperRight.x - upperLeft.x);
            EXPECT_NEAR(test.degrees, turned * 180 / std::numbers::pi, 1);
        }
        // The inner rectangle lies between the corners.
        const RECT& inner = outline.inner;
        // Equal sides are allowed, since the inner rectangle may shrink to a line or a point.
        EXPECT_LE(inner.left, inner.right);
        EXPECT_LE(inner.top, inner.bottom);
        EXPECT_GE(inner.left, minX);
        EXPECT_GE(inner.top, minY);
        EXPECT_LE(inner.right, maxX);
        EXPECT_LE(inner.bottom, maxY);
    }
}

} // namespace
