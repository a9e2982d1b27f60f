/*
 * Turns the place where a press hit a frame into the part it drags, and applies mouse moves to a
 * rectangle. The caller keeps rectangle, part and anchor between the moves. An edge dragged past
 * the opposite one leaves the rectangle inverted until NormalizedRect puts the edges in order.
 */
#include "CanvasDrag.h"

#include "ForegroundObject.h"

#include <algorithm>

int DragPartOfHit(int hitCode)
{
    switch (hitCode) {
    case kHitBody:
        return kDragMove;
    case kHitLeft:
        return kDragLeft;
    case kHitRight:
        return kDragRight;
    case kHitTop:
        return kDragTop;
    case kHitBottom:
        return kDragBottom;
    case kHitTopLeft:
        return kDragTopLeft;
    case kHitTopRight:
        return kDragTopRight;
    case kHitBottomRight:
        return kDragBottomRight;
    case kHitBottomLeft:
        return kDragBottomLeft;
    default:
        return kDragNone;
    }
}

void TrackRect(RECT& rect, int part, POINT point, POINT& anchor, const RECT& bounds)
{
    const LONG x = std::min(std::max(point.x, bounds.left), bounds.right);
    const LONG y = std::min(std::max(point.y, bounds.top), bounds.bottom);
    switch (part) {
    case kDragNewRect:
    case kDragBottomRight:
        rect.right = x;
        rect.bottom = y;
        break;
    case kDragMove: {
        // Measured in order, because an inverted rectangle would have its limits taken from the
        // wrong edges.
        const RECT shape = NormalizedRect(rect);
        // The rectangle stays within the bounds: its top and left at or after theirs, its bottom and right before.
        const LONG dx = std::min(std::max(x - anchor.x, bounds.left - shape.left), bounds.right - 1 - shape.right);
        // With bounds ending at 100 and the shape at 90, a move of 30 down is cut to 100 - 1 - 90
        // = 9. For a shape larger than the bounds the bottom or right limit wins.
        const LONG dy = std::min(std::max(y - anchor.y, bounds.top - shape.top), bounds.bottom - 1 - shape.bottom);
        rect.left += dx;
        rect.right += dx;
        rect.top += dy;
        rect.bottom += dy;
        // Takes the clamped point even when the shift was cut shorter, so the next move counts
        // from there.
        anchor = POINT{x, y};
        break;
    }
    case kDragRight:
        rect.right = x;
        break;
    case kDragLeft:
        rect.left = x;
        break;
    case kDragTop:
        rect.top = y;
        break;
    case kDragBottom:
        rect.bottom = y;
        break;
    case kDragTopLeft:
        rect.left = x;
        rect.top = y;
        break;
    case kDragTopRight:
        rect.right = x;
        rect.top = y;
        break;
    case kDragBottomLeft:
        rect.left = x;
        rect.bottom = y;
        break;
    default:
        break;
    }
}

RECT NormalizedRect(const RECT& rect)
{
    return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
        std::max(rect.top, rect.bottom)};
}
