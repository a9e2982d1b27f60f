#pragma once
// The detector's working form of one face: its box and the boxes of its eyes and mouth, in buffer pixels.

#include <opencv2/core/types_c.h>

struct FaceRecord {
    CvRect face;
    CvRect leftEye; // all zeros until found
    CvRect rightEye; // all zeros until found
    CvRect mouth;
};
