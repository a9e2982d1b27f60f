#pragma once
// Small cascades made by hand for the engine's tests, and a reference evaluation of one window that sums
// pixels directly (no integral images) for comparison with the engine.

#include "HaarCascade.h"

#include <opencv2/core/mat.hpp>

#include <array>
#include <vector>

namespace faces_test {

// x, y, width, height, weight in pixels of the trained window.
using RectSpec = std::array<int, 5>;

struct NodeSpec {
    bool tilted = false;
    std::vector<RectSpec> rects;
    float threshold = 0;
    int left = 0; // links: > 0 next node, <= 0 leaf -link
    int right = -1;
};

struct TreeSpec {
    std::vector<NodeSpec> nodes;
    std::vector<float> leaves; // nodes + 1
};

struct StageSpec {
    float threshold = 0;
    std::vector<TreeSpec> trees;
    int parent = -1;
    int next = -1;
    int child = -1;
};

HaarCascadePtr MakeCascade(CvSize window, const std::vector<StageSpec>& stages);

// A stage of one stump whose leaves are both `value`: it passes everywhere (value 1) or nowhere (value -1).
StageSpec ConstantStage(CvSize window, float value);
// Stages 0 .. count - 1 that all pass, but for the ones listed in failing.
HaarCascadePtr ConstantCascade(CvSize window, int count, const std::vector<int>& failing = {});

// The window's outcome as the engine must compute it: 1 when it passes every stage from startStage on, else
// -i for the first failing stage i. `grey` is 8-bit; the window lies inside it.
int ReferenceRun(
    const cv::Mat& grey, const CvHaarClassifierCascade& cascade, double scale, int x, int y, int startStage);

// Pixels of a tilted rectangle whose top corner is the pixel grid point (x, y): w steps down-right, h down-left.
bool InTiltedRect(int column, int row, int x, int y, int w, int h);

} // namespace faces_test
