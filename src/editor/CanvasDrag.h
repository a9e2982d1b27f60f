#pragma once
// What a drag on the editor's canvas changes of a rectangle (the crop or selection rectangle, a cut-out's frame),
// and how each mouse move changes it. Pure geometry, view coordinates.

#include "WinTypes.h"

enum DragPart : int {
    kDragNone = 0,
    kDragNewRect = 1, // from the anchor corner: right and bottom follow the mouse
    kDragMove = 2,
    kDragRight = 3,
    kDragLeft = 4,
    kDragTop = 5,
    kDragBottom = 6,
    kDragTopLeft = 7,
    kDragBottomRight = 8,
    kDragTopRight = 9,
    kDragBottomLeft = 10,
};

// The part a press on a frame band (the codes of CForegroundObject::HitTest) drags; outside gives none.
int DragPartOfHit(int hitCode);

// One mouse move of a tracked rectangle: the point is first clamped into the bounds; a move shifts the rectangle
// by the way since the anchor, as far as the bounds let it, and the anchor follows; any other part puts its edges
// at the point.
void TrackRect(RECT& rect, int part, POINT point, POINT& anchor, const RECT& bounds);

// The rectangle with left <= right and top <= bottom.
RECT NormalizedRect(const RECT& rect);
