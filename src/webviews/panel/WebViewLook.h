#pragma once
// What the web views share of their look: the cursors (the hand over a picture or a link, a drag's accepted and
// refused drop) and the tab at the start of their header strip, which the strip's tip bitmap continues.

#include "WinTypes.h"

inline constexpr UINT kWebHandCursor = 137;
inline constexpr UINT kWebDropCursor = 447;
inline constexpr UINT kWebNoDropCursor = 448;

inline constexpr COLORREF kWebHeaderTabColor = RGB(47, 111, 198);
