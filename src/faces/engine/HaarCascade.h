#pragma once
// Boosted cascades of Haar-like features in the structures of OpenCV's classic C interface, which the
// library's current headers no longer carry, and the evaluation of one window: the cascade's features are
// scaled to the window and summed on integral images.

#include <opencv2/core/core_c.h>

#include <memory>

constexpr int CV_HAAR_MAGIC_VAL = 0x42500000;
constexpr int CV_HAAR_FEATURE_MAX = 3;

struct CvHaarFeature {
    int tilted; // 0 upright, 1 turned 45 degrees
    struct {
        CvRect r; // in pixels of the trained window; width 0 marks an absent rectangle
        float weight;
    } rect[CV_HAAR_FEATURE_MAX];
};

// One tree: node links above 0 name the next node, links of 0 or less the leaf -link; count + 1 leaves.
struct CvHaarClassifier {
    int count;
    CvHaarFeature* haar_feature;
    float* threshold;
    int* left;
    int* right;
    float* alpha;
};

struct CvHaarStageClassifier {
    int count;
    float threshold;
    CvHaarClassifier* classifier;
    int next; // -1 for none
    int child; // -1 for none
    int parent; // -1 for none
};

struct CvHidHaarClassifierCascade;

struct CvHaarClassifierCascade {
    int flags; // signature CV_HAAR_MAGIC_VAL
    int count; // stages
    CvSize orig_window_size;
    CvSize real_window_size; // for the bound scale
    double scale;
    CvHaarStageClassifier* stage_classifier;
    CvHidHaarClassifierCascade* hid_cascade; // the evaluation form, built on first use
};

// Allocation in the layout that cvReleaseHaarClassifierCascade frees, everything zeroed: the cascade with its
// signature and its stages in one block (stage links -1), each stage's trees in one block, and each tree's
// features, thresholds, links and leaves in one block.
CvHaarClassifierCascade* CreateHaarCascade(int stageCount, CvSize windowSize);
void CreateHaarStageTrees(CvHaarStageClassifier* stage, int treeCount);
void CreateHaarTreeNodes(CvHaarClassifier* tree, int nodeCount);

// Frees the trees, the stages, the evaluation form and the cascade, and nulls the caller's pointer.
void cvReleaseHaarClassifierCascade(CvHaarClassifierCascade** cascade);

struct HaarCascadeDeleter {
    void operator()(CvHaarClassifierCascade* cascade) const { cvReleaseHaarClassifierCascade(&cascade); }
};
using HaarCascadePtr = std::unique_ptr<CvHaarClassifierCascade, HaarCascadeDeleter>;

// Binds the integral images (32-bit sum, 64-bit squared sum and, for cascades with tilted features, 32-bit
// tilted sum, all (rows + 1) x (cols + 1)) and one scale to the cascade. The cascade must be a built one and
// the scale positive: only the integral images are checked, through the library's error mechanism.
void cvSetImagesForHaarClassifierCascade(
    CvHaarClassifierCascade* cascade, const CvArr* sum, const CvArr* sqsum, const CvArr* tiltedSum, double scale);

// Evaluates the window whose top-left corner is (x, y) from startStage on: 1 when every stage passes, else
// -i for the first stage i that fails (0 for stage 0). No checks: the window must lie inside the bound images.
int cvRunHaarClassifierCascade(const CvHaarClassifierCascade* cascade, int x, int y, int startStage);
