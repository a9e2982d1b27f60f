#pragma once
// Scaling whole bitmaps: grey bitmaps as one channel, colour ones as three; an 8-bit colour bitmap is scaled in
// true colour and, with keepPalette, mapped back onto its palette.

#include "Dib.h"
#include "Resample.h"

bool ResizeDib(const CDib& source, int width, int height, ResampleMethod method, bool keepPalette, CDib& target);
