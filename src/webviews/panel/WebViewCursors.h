#pragma once
// The cursors the web views share: the hand over a picture or a link, and a drag's accepted and refused drop.

#include "WinTypes.h"

inline constexpr UINT kWebHandCursor = 137;
inline constexpr UINT kWebDropCursor = 447;
inline constexpr UINT kWebNoDropCursor = 448;
