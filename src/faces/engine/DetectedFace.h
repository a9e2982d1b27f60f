#pragma once
// The detector's working form of one face: its box and the boxes of its eyes and mouth, in buffer pixels.
// Named apart from the catalogue's FaceRecord: both types live in one program, and two classes of one name
// would share their inline and template code there.

#include <opencv2/core/types_c.h>

struct DetectedFace {
    CvRect face;
    CvRect leftEye; // all zeros until found
    CvRect rightEye; // all zeros until found
    CvRect mouth;
};
