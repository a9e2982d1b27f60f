#pragma once
// The scanning drivers: every window size from the cascade's own upwards, windows on a grid over the picture,
// and the windows that pass grouped into detections.

#include "HaarCascade.h"

#include <opencv2/core/core_c.h>

// One detection: the averaged box of a group of passing windows and how many windows it stands for.
struct CvAvgComp {
    CvRect rect;
    int neighbors;
};

// Skips windows without an edge in their centre before any stage is evaluated.
constexpr int CV_HAAR_DO_CANNY_PRUNING = 1;

// The face search. `image` gives only the size; `greyImage` the pixels (8-bit, one channel, or three in
// blue-green-red order that are converted first). Waits sleepMs once per scale step (0 still yields the
// processor) and keeps 10 pixels off the border of pictures at least twice the window. Returns a sequence of
// CvAvgComp in `storage`; a bad argument is reported through the library's error mechanism.
CvSeq* cvHaarDetectObjects(const CvArr* image, const CvArr* greyImage, CvHaarClassifierCascade* cascade,
    CvMemStorage* storage, double scaleFactor, int minNeighbours, int flags, int minWidth, int minHeight, int sleepMs);

// The search for parts of a face: no wait, no margin, and the detections at levelCount levels of strictness.
// levelLists[k] receives the detections of the windows that passed all stages or at least the first
// (stages - k) of them, grouped together with those of the stricter levels. 1 <= levelCount < stages.
void HaarDetectObjectsByLevel(const CvArr* image, CvHaarClassifierCascade* cascade, CvMemStorage* storage,
    double scaleFactor, int minNeighbours, int flags, int minWidth, int minHeight, CvSeq** levelLists, int levelCount);
