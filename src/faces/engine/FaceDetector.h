#pragma once
// Finds the faces of one 24-bit picture and, inside each, the two eyes and the mouth; or, for a face the user
// marked by hand, only the eyes and the mouth.

#include <vector>

// The picture as the detector reads it; the caller owns the pixels.
struct ImageBuffer {
    int bytesPerPixel; // always 3
    int width;
    int height;
    unsigned char* pixels; // top row first, each pixel blue, green, red
    int stride; // bytes from one row to the next: at least 3 x width
};

// Right and bottom are one past the box's last column and row. All zeros: an eye that was not found.
struct FaceBox {
    int left;
    int top;
    int right;
    int bottom;
};

// Entry i of the four arrays belongs to face i; only the first `count` entries hold faces.
struct FaceDetectResult {
    int count = 0;
    std::vector<FaceBox> faces;
    std::vector<FaceBox> leftEyes; // the eye in the left half of the face box as the picture shows it
    std::vector<FaceBox> rightEyes;
    std::vector<FaceBox> mouths;
};

// Pictures larger than this are refused: their 32-bit integral sums could overflow.
constexpr long long kMaxDetectionPixels = 2147483647LL / 255;

// Detection mode (useGivenRectangle 0): pass empty arrays. When a candidate survives the pruning the arrays get
// one entry per candidate, and keep them even when the skin test then removes every face.
// Given-rectangle mode: faces[0] holds the marked rectangle with right and bottom as its last column and row,
// count is 1; all four entries are overwritten.
// sleepMs: wait once per scale step of the face search (0 still yields the processor).
// Returns 0 when the search ran (the result holds the outcome), -1 for a picture of 30 pixels or less in width
// or height, a malformed buffer or one larger than kMaxDetectionPixels, and 1 for a refused rectangle; the
// result is untouched unless 0 is returned. Running out of memory throws (the library's cv::Exception or
// std::bad_alloc); everything the call made is released on the way out.
int DetectFaces(const ImageBuffer* image, FaceDetectResult* result, int useGivenRectangle, int sleepMs);
