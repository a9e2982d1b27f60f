/*
 * Stores a boosted cascade of rectangle features, converts it to a flat form for evaluation, and
 * tests windows of a picture against it by means of integral images. The flat form is built once
 * and hangs on the public cascade, where binding and evaluation share it. Setting the images
 * records their headers, the window geometry and the scale; stages are then bound, in order, to
 * corner offsets and weights for that scale, and bindings are kept for reuse. Evaluation adds a
 * window's position to those offsets, so moving the window costs no rebinding. The images must
 * therefore be set before stages are bound or a window is run.
 */
#include "HaarCascade.h"

#include "HaarErrors.h"
#include "HidHaarCascade.h"

#include <opencv2/core/types_c.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

// Stage thresholds are lowered by this much so that rounding in the sums does not turn a trained pass into a
// failure.
constexpr double kStageThresholdBias = 0.0001;

// The zeros carry meaning for the callers: a rectangle of width 0 is absent, a null classifier is
// skipped on release, and a null hid_cascade makes EnsureHidHaarClassifierCascade build one.
// Blocks come from cvAlloc and so have to go back through cvFree_.
void* AllocateZeroed(std::size_t size)
{
    void* block = cvAlloc(size);
    std::memset(block, 0, size);
    return block;
}

bool IsPresent(const CvHaarFeature& feature, int k)
{
    return feature.rect[k].r.width != 0;
}

// Counting stops at the first empty slot, so widths 4, 0, 2 give 1. The present rectangles have to
// fill the slots from the front.
int PresentRectCount(const CvHaarFeature& feature)
{
    int count = 0;
    while (count < CV_HAAR_FEATURE_MAX && IsPresent(feature, count))
        ++count;
    return count;
}

// A tilted rectangle hangs from its top corner (x, y), reaching height columns to the left, width
// columns to the right and width + height rows down. With x 5, y 2, width 3 and height 4 it spans
// columns 1 to 8 and rows 2 to 9, the same extremes that ScaledCorners addresses.
bool InsideWindow(const CvRect& r, bool tilted, CvSize window)
{
    if (r.width < 0 || r.height < 0 || r.y < 0 || r.x + r.width > window.width)
        return false;
    if (tilted)
        return r.x - r.height >= 0 && r.y + r.width + r.height <= window.height;
    return r.x >= 0 && r.y + r.height <= window.height;
}

// The sums are taken modulo 2^32: integral images of very large pictures wrap, and the difference is still
// right for every rectangle whose own sum fits.
inline int CornerSum(const int* origin, int p0, int p1, int p2, int p3)
{
    const auto sum = static_cast<unsigned>(origin[p0]) - static_cast<unsigned>(origin[p1])
        - static_cast<unsigned>(origin[p2]) + static_cast<unsigned>(origin[p3]);
    return static_cast<int>(sum);
}

// The corners are relative to the window's top left, so adding the offset to the origin moves the
// whole feature. The rectangle count is a parameter so that StumpStageSum can pass a compile-time
// constant in place of the node's own count.
inline double FeatureSum(const HidHaarNode& node, int offset, int rectCount)
{
    const int* origin = node.origin + offset;
    double sum = 0;
    for (int k = 0; k < rectCount; ++k) {
        const HidHaarRect& r = node.rect[k];
        sum += CornerSum(origin, r.p0, r.p1, r.p2, r.p3) * static_cast<double>(r.weight);
    }
    return sum;
}

// Walks from the root at node 0. A positive link is the next node's index; zero or a negative link
// ends the walk and is negated to pick the leaf, so a link of -2 returns alpha[2]. No link can
// lead back to the root, because 0 means leaf 0.
double EvaluateTree(const HidHaarTree& tree, double varianceNorm, int offset)
{
    int index = 0;
    // The test comes last because the starting index 0 is the root here, while the same value
    // reached through a link is a leaf.
    do {
        const HidHaarNode& node = tree.node[index];
        // Scaling the threshold by the window's contrast has the effect of dividing the feature by
        // it, without a division.
        const double t = node.threshold * varianceNorm;
        index = FeatureSum(node, offset, node.rectCount) < t ? node.left : node.right;
    } while (index > 0);
    return tree.alpha[-index];
}

// Evaluates one-node trees without reading their links: alpha[0] is taken below the threshold and
// alpha[1] at or above it. Trees whose links say otherwise would give a different result here than
// in EvaluateTree.
template <int RectCount>
double StumpStageSum(const HidHaarStage& stage, double varianceNorm, int offset)
{
    double stageSum = 0;
    for (int j = 0; j < stage.count; ++j) {
        const HidHaarTree& tree = stage.tree[j];
        const HidHaarNode& node = *tree.node;
        const double t = node.threshold * varianceNorm;
        stageSum += tree.alpha[FeatureSum(node, offset, RectCount) >= t ? 1 : 0];
    }
    return stageSum;
}

// Follows the nodes' links, so it works for trees of any size, stumps included; tree-shaped
// cascades use it for every stage.
double TreeStageSum(const HidHaarStage& stage, double varianceNorm, int offset)
{
    double stageSum = 0;
    for (int j = 0; j < stage.count; ++j)
        stageSum += EvaluateTree(stage.tree[j], varianceNorm, offset);
    return stageSum;
}

// The checks run from the outside in, since each level dereferences pointers that the level before
// has tested. This relies on ReportHaarError not returning.
void CheckCascadeShape(const CvHaarClassifierCascade* cascade)
{
    constexpr const char* kFunction = "icvCreateHidHaarClassifierCascade";
    if (!cascade || cascade->flags != CV_HAAR_MAGIC_VAL)
        ReportHaarError(!cascade ? CV_StsNullPtr : CV_StsBadArg, kFunction, "Invalid classifier pointer");
    if (!cascade->stage_classifier)
        ReportHaarError(CV_StsNullPtr, kFunction, "");
    if (cascade->count <= 0)
        ReportHaarError(CV_StsOutOfRange, kFunction, "Negative number of cascade stages");
    for (int i = 0; i < cascade->count; ++i) {
        const CvHaarStageClassifier& stage = cascade->stage_classifier[i];
        if (!stage.classifier || stage.count <= 0)
            ReportHaarError(CV_StsError, kFunction,
                "header of the stage classifier #" + std::to_string(i)
                    + " is invalid (has null pointers or non-positive classfier count)");
        for (int j = 0; j < stage.count; ++j) {
            const CvHaarClassifier& tree = stage.classifier[j];
            if (tree.count <= 0 || !tree.haar_feature)
                ReportHaarError(CV_StsError, kFunction,
                    "classifier #" + std::to_string(j) + " of the stage classifier #" + std::to_string(i)
                        + " has no nodes");
            for (int l = 0; l < tree.count; ++l) {
                const CvHaarFeature& feature = tree.haar_feature[l];
                // Looks at every slot, even one behind a gap where PresentRectCount would stop.
                for (int k = 0; k < CV_HAAR_FEATURE_MAX; ++k) {
                    if (IsPresent(feature, k)
                        && !InsideWindow(feature.rect[k].r, feature.tilted != 0, cascade->orig_window_size))
                        ReportHaarError(CV_StsNullPtr, kFunction,
                            "rectangle #" + std::to_string(k) + " of the classifier #" + std::to_string(j)
                                + " of the stage classifier #" + std::to_string(i)
                                + " is not inside the reference (original) cascade window");
                }
            }
        }
    }
}

// An index of -1 means no link; any other value has to be the index of an existing stage. The
// stages must already have their final size, as the result points into them.
const HidHaarStage* StageLink(const CvHidHaarClassifierCascade& hid, int index)
{
    return index == -1 ? nullptr : &hid.stages[index];
}

// Corners of one rectangle, scaled to the window, as offsets in an integral image with the given row step.
HidHaarRect ScaledCorners(const CvRect& r, bool tilted, int step)
{
    HidHaarRect corners{};
    if (!tilted) {
        // The corners are numbered for CornerSum, which computes p0 - p1 - p2 + p3. With x 2, y 3,
        // width 4, height 5 and a step of 100 they are 302, 306, 802 and 806. The weight stays 0
        // for the caller to fill.
        corners.p0 = r.y * step + r.x;
        corners.p1 = r.y * step + r.x + r.width;
        corners.p2 = (r.y + r.height) * step + r.x;
        corners.p3 = (r.y + r.height) * step + r.x + r.width;
    } else {
        // In a tilted integral image p0 is the top corner, p1 the left, p2 the right and p3 the
        // bottom one. With x 5, y 2, width 3, height 4 and a step of 100 they are 205, 601, 508
        // and 904.
        corners.p0 = r.y * step + r.x;
        corners.p1 = (r.y + r.height) * step + r.x - r.height;
        corners.p2 = (r.y + r.width) * step + r.x + r.width;
        corners.p3 = (r.y + r.width + r.height) * step + r.x + r.width - r.height;
    }
    return corners;
}

// The largest magnitude of the sum of a rectangle of 8-bit pixels as a 32-bit integer, wrapped or not. A tilted
// rectangle covers about 2 x width x height pixels; a row and a column more leave room for its border.
double LargestRectSum(int width, int height, bool tilted)
{
    const double pixels = tilted ? 2.0 * (width + 1) * (height + 1) : static_cast<double>(width) * height;
    // CornerSum returns a 32-bit integer, whose magnitude cannot exceed 2^31 whatever the pixels
    // add up to. An upright 3000 x 3000 rectangle could reach 2,295,000,000 and is capped at
    // 2,147,483,648.
    return std::min(255 * pixels, 0x1p31);
}

const int* IntegralImageOrigin(bool tilted, const CvHidHaarClassifierCascade& hid)
{
    return reinterpret_cast<const int*>((tilted ? hid.tilted : hid.sum).data.ptr);
}

// Turns a trained feature into corner offsets and weights for one scale and row step. The node's
// rectCount must be set beforehand; its threshold and links do not depend on the scale and are
// left alone.
void BindFeature(const CvHaarFeature& feature, HidHaarNode& node, const CvHidHaarClassifierCascade& hid, double scale)
{
    const bool tilted = feature.tilted != 0;
    node.origin = IntegralImageOrigin(tilted, hid);
    // Dividing by the window area makes features comparable with the same thresholds at every
    // scale. A tilted rectangle covers about twice width x height pixels, hence the half.
    const double correction = hid.invWindowArea * (tilted ? 0.5 : 1.0);
    double otherWeightedArea = 0;
    double firstArea = 0;
    double largestSums[CV_HAAR_FEATURE_MAX] = {};
    for (int k = 0; k < node.rectCount; ++k) {
        const CvRect& r = feature.rect[k].r;
        // Each value is rounded on its own, so areas do not grow exactly with the scale: 3 x 3 at
        // scale 1.2 becomes 4 x 4, an area of 16 instead of 12.96.
        const CvRect scaled{
            cvRound(r.x * scale), cvRound(r.y * scale), cvRound(r.width * scale), cvRound(r.height * scale)};
        const double weight = feature.rect[k].weight * correction;
        node.rect[k] = ScaledCorners(scaled, tilted, hid.sumStep);
        node.rect[k].weight = static_cast<float>(weight);
        largestSums[k] = LargestRectSum(scaled.width, scaled.height, tilted);
        // Rectangle 0 gives only its area, because its trained weight is replaced below to balance
        // the others. With an area of 32 against one other rectangle of area 16 and weight 2c it
        // gets -c; had rounding made the other area 20, it would get -1.25c.
        if (k == 0)
            firstArea = static_cast<double>(scaled.width) * scaled.height;
        else
            otherWeightedArea += weight * scaled.width * scaled.height;
    }
    // A flat window must sum to zero whatever the rounding of the scaled rectangles did to their areas.
    node.rect[0].weight = static_cast<float>(-otherWeightedArea / firstArea);
    // Summed only now because the bound must use the final weight of rectangle 0.
    node.weightedSumBound = 0;
    for (int k = 0; k < node.rectCount; ++k)
        node.weightedSumBound += std::fabs(static_cast<double>(node.rect[k].weight)) * largestSums[k];
}

// Single-precision evaluation. With u = 2^-24, the feature of a stump, sum over k of s[k] x w[k] (s the integer
// rectangle sums, w the weights), is off its exact value by at most 4.01u x B after the conversion of each
// s[k], each product and up to two additions (B the weighted sum bound of the node); its threshold times the
// variance norm v, after the norm's conversion and the product, by at most 2.01u x |t| x v. In double precision
// both errors are below 2^-50 of the same bounds. So whenever the single-precision difference of feature and
// threshold, itself rounded once more, exceeds 8u x (B + |t| x kMaxHaarVarianceNorm) in magnitude, the double
// comparison takes the same side. A stage's sum of n leaves l[j] is off by at most (n - 1)u x sum |l[j]| in
// single precision, so 2nu x sum |l[j]| bounds the same for the stage threshold. The tiny absolute term covers
// subnormal results.
constexpr double kSingleRoundoff = 0x1p-24;
constexpr double kSubnormalError = 0x1p-100;

// Conversion to float rounds to the nearest value, which may lie below the margin. Stepping up one
// float in that case keeps the error bound valid.
float RoundedUp(double margin)
{
    const auto rounded = static_cast<float>(margin);
    return rounded < margin ? std::nextafter(rounded, std::numeric_limits<float>::infinity()) : rounded;
}

// The margin within which a single-precision comparison cannot be relied on to agree with the
// double one. With a weighted sum bound of 512 and a threshold of 0 it is 8 x 2^-24 x 512 = 2^-12,
// about 0.000244, plus the tiny absolute term. It depends on the bound weights, so each scale has
// its own.
float StumpTieMargin(const HidHaarNode& node)
{
    return RoundedUp(8 * kSingleRoundoff
            * (node.weightedSumBound + std::fabs(static_cast<double>(node.threshold)) * kMaxHaarVarianceNorm)
        + kSubnormalError);
}

// Takes the larger leaf of each tree because either may be chosen. Ten stumps whose larger leaves
// are 0.5 give 2 x 10 x 2^-24 x 5, about 0.000006. Only two leaves per tree are read, so this
// holds for stumps alone.
float StageTieMargin(const HidHaarStage& stage)
{
    double leaves = 0;
    for (int j = 0; j < stage.count; ++j) {
        const float* alpha = stage.tree[j].alpha;
        leaves += std::max(std::fabs(static_cast<double>(alpha[0])), std::fabs(static_cast<double>(alpha[1])));
    }
    return RoundedUp(2.0 * stage.count * kSingleRoundoff * leaves + kSubnormalError);
}

// Gathers what is otherwise spread over tree, node and leaves into one record. The node must have
// been bound first, since its corners, weights and weighted sum bound come from BindFeature.
HidHaarStump StumpOf(const HidHaarTree& tree)
{
    const HidHaarNode& node = *tree.node;
    HidHaarStump stump{};
    stump.origin = node.origin;
    stump.rectCount = node.rectCount;
    for (int k = 0; k < node.rectCount; ++k) {
        const HidHaarRect& r = node.rect[k];
        stump.corners[k][0] = r.p0;
        stump.corners[k][1] = r.p1;
        stump.corners[k][2] = r.p2;
        stump.corners[k][3] = r.p3;
        stump.weights[k] = r.weight;
    }
    stump.threshold = node.threshold;
    stump.left = tree.alpha[0];
    stump.right = tree.alpha[1];
    stump.tieMargin = StumpTieMargin(node);
    return stump;
}

// Binds the nodes of a stage, and its stumps, and keeps them in the binding of the scale.
void BindStage(const CvHaarStageClassifier& stage, const HidHaarStage& hidStage, CvHidHaarClassifierCascade& hid,
    double scale, HidHaarBinding& kept)
{
    for (int j = 0; j < stage.count; ++j) {
        const CvHaarClassifier& tree = stage.classifier[j];
        const HidHaarTree& hidTree = hidStage.tree[j];
        for (int l = 0; l < tree.count; ++l) {
            BindFeature(tree.haar_feature[l], hidTree.node[l], hid, scale);
            // Appending in cascade order gives a node the same index here as in hid.nodes.
            // TakeKeptStage depends on that, so stages must be bound from the first on without
            // gaps.
            kept.nodes.push_back(hidTree.node[l]);
        }
    }
    if (!hid.isStumpBased)
        return;
    // The stage's pointer to its stumps is const, so its position is worked out in order to write
    // through the vector itself.
    const auto first = static_cast<std::size_t>(hidStage.stumps - hid.stumps.data());
    for (int j = 0; j < hidStage.count; ++j) {
        const HidHaarStump stump = StumpOf(hidStage.tree[j]);
        kept.stumps.push_back(stump);
        hid.stumps[first + j] = stump;
    }
}

// The node after the last of a stage's.
const HidHaarNode* StageNodesEnd(const HidHaarStage& stage)
{
    // Needs at least one tree in the stage, which CheckCascadeShape has made sure of. Nodes of
    // successive trees are adjacent, so this is also where the next stage's nodes begin.
    const HidHaarTree& last = stage.tree[stage.count - 1];
    return last.node + last.count;
}

// Takes a stage's nodes and stumps from the kept binding, their origins set in the cascade's integral images. The
// cascade's own trees are not read: they lie scattered in memory.
void TakeKeptStage(const HidHaarStage& stage, CvHidHaarClassifierCascade& hid, const HidHaarBinding& kept)
{
    const auto first = static_cast<std::size_t>(stage.tree->node - hid.nodes.data());
    const auto end = static_cast<std::size_t>(StageNodesEnd(stage) - hid.nodes.data());
    for (std::size_t n = first; n < end; ++n) {
        hid.nodes[n] = kept.nodes[n];
        // The kept origin points into the images that were set when the stage was first bound, so
        // it has to be replaced; the offsets stay right as long as the row step is the same.
        hid.nodes[n].origin = IntegralImageOrigin(hid.nodes[n].tilted, hid);
    }
    if (!hid.isStumpBased)
        return;
    const auto firstStump = static_cast<std::size_t>(stage.stumps - hid.stumps.data());
    for (int j = 0; j < stage.count; ++j) {
        HidHaarStump& stump = hid.stumps[firstStump + j];
        stump = kept.stumps[firstStump + j];
        // Reads the origin that the loop above has just renewed, so the nodes have to be done
        // before the stumps.
        stump.origin = stage.tree[j].node->origin;
    }
}

// Enough for every scale step of a scan of the largest pictures; beyond it the kept bindings start afresh.
constexpr std::size_t kMaxKeptBindings = 100;

// The index of the kept binding of the scale for integral images of the cascade's row step; a new row step
// forgets the bindings of the old one.
std::size_t KeptBindingFor(CvHidHaarClassifierCascade& hid, double scale)
{
    // Corner offsets have the row step multiplied in, so those made for another step would address
    // the wrong pixels.
    if (hid.keptStep != hid.sumStep) {
        hid.keptBindings.clear();
        hid.keptStep = hid.sumStep;
    }
    // Scales are compared exactly. A scan finds its bindings again only if it computes the same
    // scale values each time; a value that differs in the last bit merely gets a binding of its
    // own.
    const auto kept = std::find_if(hid.keptBindings.begin(), hid.keptBindings.end(),
        [scale](const HidHaarBinding& binding) { return binding.scale == scale; });
    if (kept != hid.keptBindings.end())
        return static_cast<std::size_t>(kept - hid.keptBindings.begin());
    // Clearing invalidates every index handed out before, which is harmless because the caller
    // stores the new one as the current binding.
    if (hid.keptBindings.size() >= kMaxKeptBindings)
        hid.keptBindings.clear();
    // Starts out empty; BindStage fills it as stages are first needed at this scale.
    hid.keptBindings.push_back(HidHaarBinding{scale, {}, {}});
    return hid.keptBindings.size() - 1;
}

void CheckIntegralImages(const CvMat* sum, const CvMat* sqsum, int coiSum, int coiSqsum)
{
    constexpr const char* kFunction = "cvSetImagesForHaarClassifierCascade";
    if (coiSum || coiSqsum)
        ReportHaarError(CV_BadCOI, kFunction, "COI is not supported");
    if (!CV_ARE_SIZES_EQ(sum, sqsum))
        ReportHaarError(CV_StsUnmatchedSizes, kFunction, "All integral images must have the same size");
    if (CV_MAT_TYPE(sqsum->type) != CV_64FC1 || CV_MAT_TYPE(sum->type) != CV_32SC1)
        ReportHaarError(CV_StsUnsupportedFormat, kFunction,
            "Only (32s, 64f, 32s) combination of (sum,sqsum,tilted_sum) formats is allowed");
    // Corner offsets are 32-bit: larger integral images could not be addressed.
    if (static_cast<long long>(sum->rows) * (sum->step / sizeof(int)) > INT_MAX
        || static_cast<long long>(sqsum->rows) * (sqsum->step / sizeof(double)) > INT_MAX)
        ReportHaarError(CV_StsOutOfRange, kFunction, "Integral images are too large");
}

void CheckTiltedImage(const CvMat* sum, const CvMat* tilted, int coiTilted)
{
    constexpr const char* kFunction = "cvSetImagesForHaarClassifierCascade";
    if (coiTilted)
        ReportHaarError(CV_BadCOI, kFunction, "COI is not supported");
    if (CV_MAT_TYPE(tilted->type) != CV_32SC1)
        ReportHaarError(CV_StsUnsupportedFormat, kFunction,
            "Only (32s, 64f, 32s) combination of (sum,sqsum,tilted_sum) formats is allowed");
    // One set of corner offsets, computed with the step of the upright sums, addresses both
    // images.
    if (sum->step != tilted->step)
        ReportHaarError(
            CV_StsUnmatchedSizes, kFunction, "Sum and tilted_sum must have the same stride (step, widthStep)");
    if (!CV_ARE_SIZES_EQ(sum, tilted))
        ReportHaarError(CV_StsUnmatchedSizes, kFunction, "All integral images must have the same size");
}

} // namespace

CvHaarClassifierCascade* CreateHaarCascade(int stageCount, CvSize windowSize)
{
    // The stage headers follow the cascade's header in the same block, so a single free releases
    // both.
    const std::size_t size = sizeof(CvHaarClassifierCascade) + sizeof(CvHaarStageClassifier) * stageCount;
    auto* cascade = static_cast<CvHaarClassifierCascade*>(AllocateZeroed(size));
    cascade->flags = CV_HAAR_MAGIC_VAL;
    cascade->count = stageCount;
    cascade->orig_window_size = windowSize;
    cascade->stage_classifier = reinterpret_cast<CvHaarStageClassifier*>(cascade + 1);
    for (int i = 0; i < stageCount; ++i) {
        CvHaarStageClassifier& stage = cascade->stage_classifier[i];
        // Zero would link to stage 0, so the zeroed links must be set to -1, which stands for
        // none.
        stage.parent = stage.next = stage.child = -1;
    }
    return cascade;
}

// The trees start without nodes; CreateHaarTreeNodes has to fill each one before the cascade can
// be used. An array already attached to the stage is not freed, so call this once per stage.
void CreateHaarStageTrees(CvHaarStageClassifier* stage, int treeCount)
{
    stage->classifier = static_cast<CvHaarClassifier*>(AllocateZeroed(sizeof(CvHaarClassifier) * treeCount));
    stage->count = treeCount;
}

void CreateHaarTreeNodes(CvHaarClassifier* tree, int nodeCount)
{
    // A tree of n nodes has n + 1 leaves. For 2 nodes the block holds 2 features, 2 thresholds, 2
    // left links, 2 right links and 3 leaves, in that order.
    const std::size_t size
        = (sizeof(CvHaarFeature) + sizeof(float) + 2 * sizeof(int)) * nodeCount + sizeof(float) * (nodeCount + 1);
    auto* block = static_cast<char*>(AllocateZeroed(size));
    // The features come first, so their address is also that of the block, and freeing
    // haar_feature releases the other arrays with it.
    tree->haar_feature = reinterpret_cast<CvHaarFeature*>(block);
    tree->threshold = reinterpret_cast<float*>(tree->haar_feature + nodeCount);
    tree->left = reinterpret_cast<int*>(tree->threshold + nodeCount);
    tree->right = tree->left + nodeCount;
    tree->alpha = reinterpret_cast<float*>(tree->right + nodeCount);
    tree->count = nodeCount;
}

// Works from the inside out, as each block holds the pointers to the next. It relies on the layout
// made by the creating functions above: one block per tree, one per stage, and one for the cascade
// with its stage headers. The caller's pointer is cleared, so a second call does nothing.
void cvReleaseHaarClassifierCascade(CvHaarClassifierCascade** cascadePointer)
{
    if (!cascadePointer || !*cascadePointer)
        return;
    CvHaarClassifierCascade* cascade = *cascadePointer;
    for (int i = 0; i < cascade->count; ++i) {
        CvHaarStageClassifier& stage = cascade->stage_classifier[i];
        if (!stage.classifier)
            continue;
        for (int j = 0; j < stage.count; ++j)
            cvFree_(stage.classifier[j].haar_feature);
        cvFree_(stage.classifier);
    }
    // The flat form was made with new, not cvAlloc, so it needs delete.
    delete cascade->hid_cascade;
    cvFree_(cascade);
    *cascadePointer = nullptr;
}

// Returns the existing flat form or builds it on first use. Thresholds, links and leaves are
// copied here, but BindFeature goes on reading the rectangles from the public cascade, whose trees
// must therefore stay alive and unchanged.
CvHidHaarClassifierCascade* EnsureHidHaarClassifierCascade(CvHaarClassifierCascade* cascade)
{
    if (cascade->hid_cascade)
        return cascade->hid_cascade;
    CheckCascadeShape(cascade);

    // Owned by a smart pointer until it is complete, so that an exception on the way does not leak
    // it.
    auto hid = std::make_unique<CvHidHaarClassifierCascade>();
    std::size_t treeCount = 0;
    std::size_t nodeCount = 0;
    for (int i = 0; i < cascade->count; ++i) {
        const CvHaarStageClassifier& stage = cascade->stage_classifier[i];
        treeCount += stage.count;
        for (int j = 0; j < stage.count; ++j)
            nodeCount += stage.classifier[j].count;
    }
    // Sized once so that the pointers between the parts stay valid.
    hid->stages.resize(cascade->count);
    hid->trees.resize(treeCount);
    hid->nodes.resize(nodeCount);
    // Each tree has one leaf more than it has nodes: three trees of 1, 2 and 1 nodes need 4 + 3 =
    // 7 leaves.
    hid->alphas.resize(nodeCount + treeCount);
    hid->count = cascade->count;
    hid->isStumpBased = true;

    // These three cursors run on across trees and stages, which lays the parts out without gaps in
    // cascade order. StageNodesEnd and the kept bindings count on that order.
    HidHaarTree* tree = hid->trees.data();
    HidHaarNode* node = hid->nodes.data();
    float* alpha = hid->alphas.data();
    for (int i = 0; i < cascade->count; ++i) {
        const CvHaarStageClassifier& stage = cascade->stage_classifier[i];
        HidHaarStage& hidStage = hid->stages[i];
        hidStage.count = stage.count;
        hidStage.threshold = static_cast<float>(stage.threshold - kStageThresholdBias);
        hidStage.tree = tree;
        hidStage.twoRects = true;
        hidStage.parent = StageLink(*hid, stage.parent);
        hidStage.next = StageLink(*hid, stage.next);
        hidStage.child = StageLink(*hid, stage.child);
        // A single stage with a sibling is enough to have the cascade walked as a tree instead of
        // a plain sequence.
        hid->isTree |= hidStage.next != nullptr;
        for (int j = 0; j < stage.count; ++j, ++tree) {
            const CvHaarClassifier& source = stage.classifier[j];
            tree->count = source.count;
            tree->node = node;
            tree->alpha = alpha;
            for (int l = 0; l < source.count; ++l, ++node) {
                const CvHaarFeature& feature = source.haar_feature[l];
                node->threshold = source.threshold[l];
                node->left = source.left[l];
                node->right = source.right[l];
                node->rectCount = PresentRectCount(feature);
                node->tilted = feature.tilted != 0;
                hidStage.twoRects &= node->rectCount <= 2;
                hid->hasTiltedFeatures |= feature.tilted != 0;
            }
            alpha = std::copy(source.alpha, source.alpha + source.count + 1, alpha);
            hid->isStumpBased &= source.count == 1;
        }
    }
    // Only the stage margins can be computed yet, as leaves do not change with the scale. The
    // stumps themselves are filled when their stage is bound.
    if (hid->isStumpBased) {
        hid->stumps.resize(treeCount);
        const HidHaarStump* stumps = hid->stumps.data();
        for (HidHaarStage& hidStage : hid->stages) {
            hidStage.stumps = stumps;
            hidStage.tieMargin = StageTieMargin(hidStage);
            stumps += hidStage.count;
        }
    }
    cascade->hid_cascade = hid.release();
    return cascade->hid_cascade;
}

void cvSetImagesForHaarClassifierCascade(CvHaarClassifierCascade* cascade, const CvArr* sumArray,
    const CvArr* sqsumArray, const CvArr* tiltedArray, double scale)
{
    // Unlike the function it calls, this one binds every stage at once, so that nodes are ready
    // even for code that does not ask for stages one by one.
    SetHaarImagesLeavingStages(cascade, sumArray, sqsumArray, tiltedArray, scale);
    BindHaarStages(*cascade, cascade->count);
}

// Prepares a scale without touching any node: those keep their former contents until
// BindHaarStages reaches them. Only the matrix headers are copied, so the caller's pixel data must
// outlive the evaluation.
void SetHaarImagesLeavingStages(CvHaarClassifierCascade* cascade, const CvArr* sumArray, const CvArr* sqsumArray,
    const CvArr* tiltedArray, double scale)
{
    CvMat sumStub, sqsumStub, tiltedStub;
    int coiSum = 0, coiSqsum = 0, coiTilted = 0;
    const CvMat* sum = cvGetMat(sumArray, &sumStub, &coiSum);
    const CvMat* sqsum = cvGetMat(sqsumArray, &sqsumStub, &coiSqsum);
    CheckIntegralImages(sum, sqsum, coiSum, coiSqsum);

    CvHidHaarClassifierCascade* hid = EnsureHidHaarClassifierCascade(cascade);
    if (hid->hasTiltedFeatures) {
        const CvMat* tilted = cvGetMat(tiltedArray, &tiltedStub, &coiTilted);
        CheckTiltedImage(sum, tilted, coiTilted);
        hid->tilted = *tilted;
    }

    cascade->scale = scale;
    cascade->real_window_size.width = cvRound(cascade->orig_window_size.width * scale);
    cascade->real_window_size.height = cvRound(cascade->orig_window_size.height * scale);
    hid->sum = *sum;
    hid->sqsum = *sqsum;
    // Steps are given in bytes, while corner offsets count elements.
    hid->sumStep = sum->step / static_cast<int>(sizeof(int));
    hid->sqsumStep = sqsum->step / static_cast<int>(sizeof(double));

    // Contrast is measured in the window less a border of one unscaled pixel on each side. A 24 x
    // 24 window at scale 2 gives a square of 44 x 44 starting at (2, 2), an area of 1936.
    const CvRect norm{cvRound(scale), cvRound(scale), cvRound((cascade->orig_window_size.width - 2) * scale),
        cvRound((cascade->orig_window_size.height - 2) * scale)};
    hid->normArea = static_cast<long long>(norm.width) * norm.height;
    hid->invWindowArea = 1.0 / static_cast<double>(hid->normArea);
    // Any 32-bit squared sums belonged to the previous images. BindHaarSquaredSums32 has to be
    // called again after this function.
    hid->squaredSums32 = nullptr;
    const HidHaarRect sumCorners = ScaledCorners(norm, false, hid->sumStep);
    const HidHaarRect sqsumCorners = ScaledCorners(norm, false, hid->sqsumStep);
    hid->p0 = sumCorners.p0, hid->p1 = sumCorners.p1, hid->p2 = sumCorners.p2, hid->p3 = sumCorners.p3;
    hid->pq0 = sqsumCorners.p0, hid->pq1 = sqsumCorners.p1, hid->pq2 = sqsumCorners.p2, hid->pq3 = sqsumCorners.p3;

    // Forces every stage to be bound again for the new images, from the kept binding where it has
    // them.
    hid->boundStages = 0;
    // Must follow the setting of sumStep, which decides whether the kept bindings still hold.
    hid->currentBinding = KeptBindingFor(*hid, scale);
}

void BindHaarSquaredSums32(CvHidHaarClassifierCascade& hid, const CvMat* squaredSums32)
{
    constexpr long long kLargestSquare = 255 * 255;
    // Sums modulo 2^32 give the exact difference only if the area's largest squared sum fits 32
    // bits. At 65025 per pixel that allows 66051 pixels: 257 x 257 passes, 258 x 258 does not. The
    // same size and step are required so that the corner offsets of the plain sums serve here too.
    const bool exact = squaredSums32 && hid.normArea * kLargestSquare <= 0xFFFFFFFFLL
        && squaredSums32->step == hid.sum.step && CV_ARE_SIZES_EQ(squaredSums32, &hid.sum);
    hid.squaredSums32 = exact ? reinterpret_cast<const unsigned*>(squaredSums32->data.ptr) : nullptr;
}

// Binds the stages before the given count that are not bound yet, and returns at once if there are
// none. The cascade is const, but its flat form and kept binding are written to, so threads must
// not do this on one cascade at the same time.
void BindHaarStages(const CvHaarClassifierCascade& cascade, int stages)
{
    CvHidHaarClassifierCascade& hid = *cascade.hid_cascade;
    HidHaarBinding& kept = hid.keptBindings[hid.currentBinding];
    for (; hid.boundStages < stages; ++hid.boundStages) {
        const HidHaarStage& stage = hid.stages[hid.boundStages];
        // The kept binding has the stage if it reaches the end of the stage's nodes. For a stage
        // ending before node 30, 30 kept nodes are enough; with 20 the stage is computed and
        // appended.
        if (static_cast<std::size_t>(StageNodesEnd(stage) - hid.nodes.data()) <= kept.nodes.size())
            TakeKeptStage(stage, hid, kept);
        else
            BindStage(cascade.stage_classifier[hid.boundStages], stage, hid, cascade.scale, kept);
    }
}

// The standard deviation of the pixels in the normalising rectangle, as the root of the mean
// square less the squared mean. With an area of 100, a sum of 2000 and a squared sum of 50000 the
// mean is 20, the variance 500 - 400 = 100 and the result 10.
double HaarVarianceNorm(const CvHidHaarClassifierCascade& hid, int x, int y)
{
    const int* sum = reinterpret_cast<const int*>(hid.sum.data.ptr) + y * hid.sumStep + x;
    const double* sqsum = reinterpret_cast<const double*>(hid.sqsum.data.ptr) + y * hid.sqsumStep + x;
    const double mean = CornerSum(sum, hid.p0, hid.p1, hid.p2, hid.p3) * hid.invWindowArea;
    const double variance
        = (sqsum[hid.pq0] - sqsum[hid.pq1] - sqsum[hid.pq2] + sqsum[hid.pq3]) * hid.invWindowArea - mean * mean;
    // Rounding can push the variance of a flat area just below zero, where the root is undefined;
    // 1 leaves the thresholds unscaled. A variance of exactly 0 gives 0.
    return variance >= 0 ? std::sqrt(variance) : 1.0;
}

// Needs the stage bound already. A sum equal to the threshold passes.
bool PassesHaarStage(const CvHidHaarClassifierCascade& hid, const HidHaarStage& stage, double varianceNorm, int offset)
{
    if (hid.isStumpBased)
        return PassesHaarStumpStage(stage, varianceNorm, offset);
    return !(TreeStageSum(stage, varianceNorm, offset) < stage.threshold);
}

bool PassesHaarStumpStage(const HidHaarStage& stage, double varianceNorm, int offset)
{
    // One feature with a third rectangle puts the whole stage on the three-rectangle path. Nodes
    // with fewer rely on their unused slots adding nothing, so those must stay zero.
    const double stageSum = stage.twoRects ? StumpStageSum<2>(stage, varianceNorm, offset)
                                           : StumpStageSum<3>(stage, varianceNorm, offset);
    return !(stageSum < stage.threshold);
}

// Returns 1 if the window at (x, y) passes. A plain cascade returns -i when stage i rejects, which
// is 0 for stage 0, and a tree returns 0 for any rejection, so only a positive result means a face
// candidate. The images must have been set, and the window must lie inside them. The start stage
// counts only for a plain cascade.
int cvRunHaarClassifierCascade(const CvHaarClassifierCascade* cascade, int x, int y, int startStage)
{
    const CvHidHaarClassifierCascade& hid = *cascade->hid_cascade;
    const int offset = y * hid.sumStep + x;
    const double varianceNorm = HaarVarianceNorm(hid, x, y);

    if (hid.isTree) {
        // The walk can jump to any stage by its links, so all of them are bound beforehand.
        BindHaarStages(*cascade, hid.count);
        const HidHaarStage* stage = hid.stages.data();
        while (stage) {
            if (TreeStageSum(*stage, varianceNorm, offset) >= stage->threshold) {
                // A passed stage without a child ends the walk with success.
                stage = stage->child;
                continue;
            }
            // After a failure the walk climbs to the nearest stage that has a sibling to try. If
            // stage 0 has child 1, and 1 has sibling 2 with parent 0, failing 1 leads to 2;
            // failing 2 climbs to 0, which has no sibling, and the window is rejected.
            while (stage && !stage->next)
                stage = stage->parent;
            if (!stage)
                return 0;
            stage = stage->next;
        }
        return 1;
    }
    for (int i = startStage; i < hid.count; ++i) {
        // Binding just ahead of use spares the work for later stages when every window at this
        // scale fails early.
        BindHaarStages(*cascade, i + 1);
        if (!PassesHaarStage(hid, hid.stages[i], varianceNorm, offset))
            return -i;
    }
    return 1;
}
