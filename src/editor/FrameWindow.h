#pragma once
// An art frame's window is its pure white: the frame tools show the picture there and the frame everywhere else.
// Frames are JPEG files, and the coding cannot keep white exact along the window's edge: it leaves a band of
// near-white pixels there, which would stay over the picture as a light, speckled seam.

#include "xImage.h"

// Near-white pixels (every channel at least 240) within one coding block (8 pixels) of pure white become pure
// white again; the frame's own colours, and near-white parts of it away from the window, stay.
void RestoreFrameWindow(CxImage& frame);
