#pragma once
// The evaluation form of a cascade: per node the corners of its rectangles as offsets in an integral image and
// the weights for the bound scale; per stage its threshold less a small bias. Private to the engine.
// Scaled sizes and positions are rounded with cvRound: to the nearest integer, halves to even.

#include "HaarCascade.h"

#include <cstddef>
#include <vector>

struct HidHaarRect {
    // Corners relative to the window's top-left element: the rectangle's sum is p0 - p1 - p2 + p3.
    int p0, p1, p2, p3;
    float weight;
};

struct HidHaarNode {
    const int* origin; // element (0, 0) of the sum or the tilted sum, whichever the feature reads
    HidHaarRect rect[CV_HAAR_FEATURE_MAX];
    int rectCount;
    float threshold;
    int left;
    int right;
    bool tilted; // the feature reads the tilted sum
    // The largest magnitude of each weighted rectangle sum, added up, for integral images of 8-bit pixels.
    double weightedSumBound;
};

struct HidHaarTree {
    int count;
    HidHaarNode* node;
    const float* alpha;
};

// The largest variance norm of a window of 8-bit pixels (half their range), with room for rounding.
constexpr double kMaxHaarVarianceNorm = 128;

// A stump as the vector evaluation reads it at the bound scale: its corners, weights, threshold and leaves, and
// how close its single-precision feature may come to the threshold before the comparison could differ from the
// one in double precision (for windows of 8-bit pixels whose variance norm is at most kMaxHaarVarianceNorm).
struct HidHaarStump {
    const int* origin; // as its node's
    int corners[CV_HAAR_FEATURE_MAX][4]; // as p0 ... p3 of its node's rectangles
    float weights[CV_HAAR_FEATURE_MAX];
    float threshold;
    float left;
    float right;
    float tieMargin;
    int rectCount;
};

struct HidHaarStage {
    int count;
    float threshold;
    HidHaarTree* tree;
    const HidHaarStump* stumps; // one per tree when every tree is a stump
    float tieMargin; // as a stump's, for the single-precision sum of the stumps' leaves against the threshold
    bool twoRects; // no node of the stage has a third rectangle
    const HidHaarStage* next;
    const HidHaarStage* child;
    const HidHaarStage* parent;
};

// The nodes and stumps of the first stages as bound at one scale to integral images of one row step, kept so that
// the next picture of the same size takes them instead of binding them again. Their origins point into the images
// they were bound to and are set anew when they are taken.
struct HidHaarBinding {
    double scale;
    std::vector<HidHaarNode> nodes; // those of the first stages, in the order of the cascade's nodes
    std::vector<HidHaarStump> stumps; // the same for the stumps, when every tree is a stump
};

struct CvHidHaarClassifierCascade {
    int count; // stages
    bool isStumpBased;
    bool hasTiltedFeatures;
    bool isTree;
    double invWindowArea;
    CvMat sum, sqsum, tilted;
    int sumStep; // elements per row of sum (and tilted)
    int sqsumStep; // elements per row of sqsum
    // The normalisation rectangle (the window less a one-pixel border) in sum and in sqsum.
    int p0, p1, p2, p3;
    int pq0, pq1, pq2, pq3;
    long long normArea = 0; // pixels of the normalisation rectangle
    // The squared sums as 32-bit integers modulo 2^32, with the row step of sum, while the normalisation
    // rectangle's squared sum of 8-bit pixels fits in them; null otherwise.
    const unsigned* squaredSums32 = nullptr;
    std::vector<HidHaarStage> stages;
    std::vector<HidHaarTree> trees;
    std::vector<HidHaarNode> nodes;
    std::vector<float> alphas;
    std::vector<HidHaarStump> stumps; // when every tree is a stump
    int boundStages = 0; // the first stages, whose nodes are bound to the scale of the integral images
    // The bindings of the scales scanned so far, all for integral images of row step keptStep.
    std::vector<HidHaarBinding> keptBindings;
    int keptStep = 0;
    std::size_t currentBinding = 0; // the kept binding of the bound scale
};

// Builds the evaluation form when the cascade has none; refuses, through the library's error mechanism, a
// cascade whose stages are empty or whose rectangles leave the trained window.
CvHidHaarClassifierCascade* EnsureHidHaarClassifierCascade(CvHaarClassifierCascade* cascade);

// As cvSetImagesForHaarClassifierCascade, but the stages are left to BindHaarStages: a scan binds each stage at
// each scale only when a window first reaches it.
void SetHaarImagesLeavingStages(
    CvHaarClassifierCascade* cascade, const CvArr* sum, const CvArr* sqsum, const CvArr* tilted, double scale);

// Binds an integral image of squared pixels in 32-bit integers (wrapping, of sum's size and row step) for the
// variance norms of the bound scale where it gives them exactly; binds none for null or a normalisation rectangle
// too large for it.
void BindHaarSquaredSums32(CvHidHaarClassifierCascade& hid, const CvMat* squaredSums32);

// Binds the nodes of the first `stages` stages to the scale of the integral images, where they are not yet; the
// nodes kept from an earlier picture at the same scale and row step are taken as they are.
void BindHaarStages(const CvHaarClassifierCascade& cascade, int stages);

// The window's contrast: the standard deviation of the pixels of the window less its border (1 where rounding
// makes the variance negative). Feature thresholds are scaled by it.
double HaarVarianceNorm(const CvHidHaarClassifierCascade& hid, int x, int y);

// Whether the window whose top-left element lies at `offset` in the sum image passes one stage of a chain of
// stages.
bool PassesHaarStage(const CvHidHaarClassifierCascade& hid, const HidHaarStage& stage, double varianceNorm, int offset);

// The same for a stage of a stump cascade.
bool PassesHaarStumpStage(const HidHaarStage& stage, double varianceNorm, int offset);
