#pragma once
// Animations kept as GIF resources: their frames as bitmaps.

#include "Gdi.h"

#include <span>

// The bytes of a GIF resource of the module; empty when it has none.
std::span<const unsigned char> FindGifResource(HINSTANCE module, UINT id);

// Decodes the first frames (at most capacity) into frames[0], frames[1] ...; returns how many, or -1 when the
// bytes are no GIF or a frame does not decode (the frames decoded before stay in their slots).
int DecodeGifFrames(std::span<const unsigned char> bytes, CBitmap* frames, int capacity);
