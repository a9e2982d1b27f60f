/*
 * Small constexpr value types that add construction, arithmetic and comparison to the plain
 * records they derive from, without adding data. A rectangle keeps its edges exactly as given:
 * width, size, centre and emptiness are computed from them on each call, and nothing swaps edges
 * that are in the wrong order. Moving and resizing change the rectangle in place.
 */
#pragma once
// The framework's point, size and rectangle objects over the plain POINT, SIZE and RECT records. Rectangles
// are half-open: right and bottom lie just outside, as everywhere in the window and drawing calls.

#include "WinTypes.h"

#include <algorithm>

class CPoint : public POINT {
public:
    constexpr CPoint() = default;
    constexpr CPoint(int x0, int y0) : POINT{x0, y0} {}
    constexpr CPoint(const POINT& p) : POINT(p) {}

    constexpr void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    constexpr CPoint operator+(const POINT& p) const { return {x + p.x, y + p.y}; }
    constexpr CPoint operator-(const POINT& p) const { return {x - p.x, y - p.y}; }
    friend constexpr bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
};

class CSize : public SIZE {
public:
    constexpr CSize() = default;
    constexpr CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    constexpr CSize(const SIZE& s) : SIZE(s) {}
    friend constexpr bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
};

class CRect : public RECT {
public:
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) : RECT(r) {}
    constexpr CRect(const POINT& topLeft, const SIZE& size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy}
    {}

    // The framework's rectangles pass where RECT pointers are expected.
    constexpr operator RECT*() { return this; }
    // Neither conversion gives null, so a rectangle used as a condition is true even when it is
    // empty; IsRectEmpty() is the test for that.
    constexpr operator const RECT*() const { return this; }

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    // The division rounds towards zero: edges 0 and 5 give 2, edges -3 and 0 give -1. The sum of
    // opposite edges must fit in 32 bits.
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // Reversed edges count as empty too; Width() or Height() is negative then.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    constexpr void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
    constexpr void SetRectEmpty() { *this = CRect(); }
    constexpr void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    // Keeps the size: (10, 10, 30, 20) moved to (0, 5) is offset by (-10, -5) and becomes (0, 5,
    // 20, 15).
    constexpr void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    // Both opposite edges move, so the width grows by 2 * dx: edges 10 and 20 with dx 2 become 8
    // and 22.
    constexpr void InflateRect(int dx, int dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    constexpr void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    // FALSE (and an empty rectangle) when the two do not overlap.
    constexpr BOOL IntersectRect(const RECT& a, const RECT& b)
    {
        *this = CRect(
            std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
        // Spans 0..10 and 5..20 give 5..10; spans 0..10 and 10..20 give 10..10, so rectangles that
        // only touch do not overlap.
        if (IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        return TRUE;
    }

    // Compares edges, not areas: two empty rectangles at different places are unequal.
    friend constexpr bool operator==(const CRect& a, const CRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend constexpr bool operator!=(const CRect& a, const CRect& b) { return !(a == b); }
};
