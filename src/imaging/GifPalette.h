#pragma once
// A GIF holds 256 colours: the octree's palette, the pixels mapped onto it with error diffusion.

class CxImage;

// Reduces a picture of 24 bits per pixel to 8; false when it could not be.
bool ReduceToGifPalette(CxImage& picture);
