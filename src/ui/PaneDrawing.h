#pragma once
// Drawing shared by the panes and bars of the main window: a bitmap resource stretched over a rectangle, and the
// embossed caption text at the right end of a pane's title bar.

#include "DC.h"

// Stretches the whole bitmap over the rectangle; FALSE when the bitmap does not load or no memory DC can be made.
BOOL DrawStretchedBitmap(CDC* dc, const RECT* rect, UINT bitmapId);

// Draws the caption string right-aligned and embossed, with "//" in front unless the string has it already.
// The rectangle's right edge moves 4 pixels to the left (the caller sees the change). Always TRUE.
BOOL DrawPaneCaption(CDC* dc, RECT* rect, UINT stringId);

// The caption band at the top of a left pane: the caption bitmap stretched over the band, the caption string at
// its right end.
constexpr int kPaneCaptionBandHeight = 20;
void DrawPaneCaptionBand(CDC* dc, const RECT& paneClient, UINT stringId);
