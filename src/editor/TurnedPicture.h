#pragma once
// Where the angle tool shows the turned picture: its four corners fitted into the view and the upright
// rectangle between them that a crop to the inside keeps. Pure geometry in view coordinates.

#include "WinTypes.h"

#include <array>

struct TurnedOutline {
    // Upper left, upper right, lower left, lower right corner of the picture after the turn.
    std::array<POINT, 4> corners{};
    // Between the inner coordinates of the corners.
    RECT inner{};
    // View pixels per picture pixel.
    double scale = 1;
};

// The picture (width by height pixels) turned clockwise by `degrees` about its upper-left corner, then fitted,
// never enlarged, into the view less 4 pixels on every side and centred there.
TurnedOutline FitTurnedPicture(SIZE picture, double degrees, SIZE view);
