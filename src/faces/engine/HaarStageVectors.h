#pragma once
// One stage of a stump cascade evaluated for eight neighbouring windows of one row at once, in single precision
// with the windows near a tie evaluated again in double. Every window's outcome is exactly the one it gets on its
// own; so are the variance norms. The margins that find the near ties hold for integral images of 8-bit pixels,
// the only pixels whose sums the library makes in 32-bit integers.

#include "HidHaarCascade.h"

#include <vector>

constexpr int kHaarRunWindows = 8;

// Eight windows of one row, left to right.
struct HaarWindowRun {
    int origin = 0; // the first window's top-left element in the sum image
    int distances[kHaarRunWindows] = {}; // each window's columns to the right of the first; ascending from 0
    double varianceNorms[kHaarRunWindows] = {};
};

// Whether this processor and this cascade allow it: 256-bit integer vectors, and a chain of stump stages.
bool CanEvaluateHaarRuns(const CvHidHaarClassifierCascade& hid);

// While an object of this class lives, scans that start evaluate every window on its own, so that their
// outcome can be compared with the evaluation in runs.
class CHaarRunsOff {
public:
    CHaarRunsOff();
    ~CHaarRunsOff();
    CHaarRunsOff(const CHaarRunsOff&) = delete;
    CHaarRunsOff& operator=(const CHaarRunsOff&) = delete;
};

// Fills the variance norms of a run whose first window's top-left corner is (x, y), each as HaarVarianceNorm
// gives it.
void SetHaarVarianceNorms(const CvHidHaarClassifierCascade& hid, int x, int y, HaarWindowRun& run);

// Bit i of the result is set when window i passes the stage. Windows up to 31 columns apart share whole-vector
// loads, which may read up to 7 elements past a window's corners: every window must lie inside the bound
// integral images with a row of them below.
unsigned EvaluateHaarStageForRun(const HidHaarStage& stage, const HaarWindowRun& run);

// The same for eight windows anywhere in the picture: `origin` 0 and each window's top-left element as its
// distance. Nothing past the windows is read.
unsigned EvaluateHaarStageForWindows(const HidHaarStage& stage, const HaarWindowRun& windows);

// The sum image with the even and the odd columns of each row apart, so that eight windows two columns apart
// read each corner with one whole-vector load.
struct HaarColumnPlanes {
    const int* data; // row y holds the even columns of the sum image's row y, then from oddStart on its odd ones
    int step; // elements per row
    int oddStart;
};

// The stumps of the first `stages` stages bound at the current scale, their corners moved into the planes. Only
// for cascades without tilted features.
std::vector<HidHaarStump> HaarPlaneStumps(
    const CvHidHaarClassifierCascade& hid, int stages, const HaarColumnPlanes& planes);

// EvaluateHaarStageForRun for a run of windows evenly two columns apart whose first window lies at an even
// column: its corners read in the planes, from `planeOrigin` (y x step + x / 2 for the window at (x, y)), with
// the stage's stumps as HaarPlaneStumps gives them.
unsigned EvaluateHaarStageInPlanes(
    const HidHaarStage& stage, const HidHaarStump* planeStumps, const HaarWindowRun& run, int planeOrigin);
