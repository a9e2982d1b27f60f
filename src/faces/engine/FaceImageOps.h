#pragma once
// The few image operations of the face pipeline: the working picture the detector reads (the picture turned
// top-down and scaled), the eye-aligned warp and the resize of the face crop.

#include "FaceAlignment.h"
#include "FaceDetector.h"
#include "KeptBlock.h"

#include <cstdint>

// A picture of 3-byte pixels whose rows are stored from the bottom row up, as the image library keeps them.
struct BottomUpPixels {
    const std::uint8_t* pixels; // the bottom row
    int width;
    int height;
    int stride;
};

// The detector's picture with pixels of its own: 3 bytes a pixel, rows from the top, stride rounded to 4.
class WorkingPicture {
public:
    // The source scaled to width x height with linear interpolation (copied when the sizes agree) and turned
    // top-down. Throws std::bad_alloc when memory is short.
    WorkingPicture(const BottomUpPixels& source, int width, int height);

    const ImageBuffer& Buffer() const { return m_buffer; }

private:
    CKeptBlock m_pixels;
    ImageBuffer m_buffer;
};

// Warps the picture with t into side x side pixels (rows of 3 x side bytes) by cubic interpolation; target
// pixels whose source lies outside the picture keep their value.
void WarpAffineCubic(const ImageBuffer& picture, const AffineTransform& t, std::uint8_t* target, int side);

// Scales the square (left, top, side, side), which lies inside the picture, to targetSide x targetSide pixels
// (rows of 3 x targetSide bytes): cubic interpolation, or area averaging where it shrinks below 0.8.
void ResizeSquare(
    const ImageBuffer& picture, int left, int top, int side, std::uint8_t* target, int targetSide, bool areaAveraging);
