#pragma once
// Where the watermark tool's mark lies on the editor canvas: its rectangle from its size in per cent, its turn
// and the picture's zoom, the corners of a turned mark, and what a press on it hits. Pure geometry in view
// coordinates.

#include "WinTypes.h"

#include <array>

// The mark as the side view holds it.
struct MarkShape {
    int width = 0; // the mark picture's pixels
    int height = 0;
    int scale = 100; // per cent of the picture's pixels
    int angle = 0; // degrees, -90..90
    bool turned = false; // the turn box ticked and the angle not 0
    float zoom = 1; // view pixels per picture pixel
};

struct MarkPlacement {
    RECT rect{}; // on the canvas; of a turned mark, the bounding rectangle
    RECT source{}; // (0, 0) and the size of the mark, or of the turned mark's bounding box
    float aspect = 1;
    POINT centre{};
};

// Places the mark about the centre; an upright mark without keepCentre is centred on the drawn picture first.
MarkPlacement PlaceMark(const MarkShape& shape, const RECT& drawn, POINT centre, bool keepCentre);

// The size in per cent at which a new mark fills at most a quarter of the drawn picture's height and width.
int InitialMarkScale(const MarkShape& shape, const RECT& drawn);

// The four corners of the turned mark, each on one side of its bounding rectangle.
std::array<POINT, 4> TurnedMarkCorners(const MarkShape& shape, const RECT& rect);

// 1 inside the turned mark, 2, 3, 4, 5 on the handle of its left, right, top or bottom side, -1 elsewhere.
int HitTestTurnedMark(const MarkShape& shape, const RECT& rect, POINT point);
