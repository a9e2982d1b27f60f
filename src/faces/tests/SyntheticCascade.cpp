/*
 * Builds cascades from plain stage, tree and node descriptions, and evaluates one window of a
 * picture slowly, pixel by pixel, as a yardstick for the engine. MakeCascade copies the
 * descriptions into OpenCV's cascade structures, and ConstantCascade feeds it stages whose result
 * is fixed in advance. ReferenceRun normalises by the window's own contrast, then walks the trees
 * stage by stage, taking each node's value from FeatureValue.
 */
#include "SyntheticCascade.h"

#include <opencv2/core/types_c.h>

#include <algorithm>
#include <cmath>

namespace faces_test {

namespace {

int Nearest(double value)
{
    return cvRound(value);
}

long long PixelSum(const cv::Mat& grey, int x, int y, int w, int h, bool squared = false)
{
    // A squared pixel reaches 65025, so a 32-bit sum could overflow from 33026 pixels on.
    long long sum = 0;
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c) {
            const long long p = grey.at<unsigned char>(r, c);
            sum += squared ? p * p : p;
        }
    return sum;
}

long long TiltedSum(const cv::Mat& grey, int x, int y, int w, int h)
{
    long long sum = 0;
    // The scanned box is a little larger than the tilted rectangle, and InTiltedRect decides on
    // each pixel. Clipping to the picture means that pixels outside it add nothing.
    for (int r = std::max(0, y - 1); r <= std::min(grey.rows - 1, y + w + h + 1); ++r)
        for (int c = std::max(0, x - h - 1); c <= std::min(grey.cols - 1, x + w + 1); ++c)
            if (InTiltedRect(c, r, x, y, w, h))
                sum += grey.at<unsigned char>(r, c);
    return sum;
}

double FeatureValue(const cv::Mat& grey, const CvHaarFeature& feature, double scale, double area, int wx, int wy)
{
    // A tilted rectangle of w by h covers 2 * w * h pixels, twice as many as an upright one, hence
    // the half.
    const double correction = (1.0 / area) * (feature.tilted ? 0.5 : 1.0);
    float weights[CV_HAAR_FEATURE_MAX] = {};
    long long sums[CV_HAAR_FEATURE_MAX] = {};
    double others = 0, firstArea = 0;
    int count = 0;
    // A rectangle of width 0 ends the list when fewer than the maximum are used.
    for (; count < CV_HAAR_FEATURE_MAX && feature.rect[count].r.width != 0; ++count) {
        const CvRect& r = feature.rect[count].r;
        const int x = Nearest(r.x * scale), y = Nearest(r.y * scale);
        const int w = Nearest(r.width * scale), h = Nearest(r.height * scale);
        const double weight = feature.rect[count].weight * correction;
        weights[count] = static_cast<float>(weight);
        sums[count] = feature.tilted ? TiltedSum(grey, wx + x, wy + y, w, h) : PixelSum(grey, wx + x, wy + y, w, h);
        if (count == 0)
            firstArea = static_cast<double>(w) * h;
        else
            others += weight * w * h;
    }
    // Rounding the scaled sizes upsets the balance between the rectangles, so the first weight is
    // worked out from the others and a flat area still gives about 0. Leaving out the area
    // correction, a first rectangle of 9 x 4 and a second of 5 x 4 with weight 2 give -40 / 36
    // instead of -1.
    weights[0] = static_cast<float>(-others / firstArea);
    double value = 0;
    for (int k = 0; k < count; ++k)
        value += static_cast<double>(sums[k]) * weights[k];
    return value;
}

} // namespace

bool InTiltedRect(int column, int row, int x, int y, int w, int h)
{
    const int s = column + row;
    const int t = row - column;
    // The two diagonals s and t bound the rectangle, and each range is open at its lower end. For
    // x = y = 0 and w = h = 1, s is -1 or 0 and t is 1 or 2, which leaves the pixels (-1, 0) and
    // (-1, 1) as column and row.
    return x + y - 2 < s && s <= x + y - 2 + 2 * w && y - x < t && t <= y - x + 2 * h;
}

HaarCascadePtr MakeCascade(CvSize window, const std::vector<StageSpec>& stages)
{
    HaarCascadePtr cascade(CreateHaarCascade(static_cast<int>(stages.size()), window));
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const StageSpec& spec = stages[i];
        CvHaarStageClassifier& stage = cascade->stage_classifier[i];
        CreateHaarStageTrees(&stage, static_cast<int>(spec.trees.size()));
        stage.threshold = spec.threshold;
        stage.parent = spec.parent;
        stage.next = spec.next;
        stage.child = spec.child;
        for (std::size_t j = 0; j < spec.trees.size(); ++j) {
            const TreeSpec& treeSpec = spec.trees[j];
            CvHaarClassifier& tree = stage.classifier[j];
            // The node arrays must exist before the loops below write into them. A node may list
            // at most CV_HAAR_FEATURE_MAX rectangles.
            CreateHaarTreeNodes(&tree, static_cast<int>(treeSpec.nodes.size()));
            for (std::size_t l = 0; l < treeSpec.nodes.size(); ++l) {
                const NodeSpec& node = treeSpec.nodes[l];
                tree.haar_feature[l].tilted = node.tilted ? 1 : 0;
                for (std::size_t k = 0; k < node.rects.size(); ++k) {
                    const RectSpec& r = node.rects[k];
                    tree.haar_feature[l].rect[k].r = CvRect{r[0], r[1], r[2], r[3]};
                    tree.haar_feature[l].rect[k].weight = static_cast<float>(r[4]);
                }
                tree.threshold[l] = node.threshold;
                tree.left[l] = node.left;
                tree.right[l] = node.right;
            }
            for (std::size_t k = 0; k < treeSpec.leaves.size(); ++k)
                tree.alpha[k] = treeSpec.leaves[k];
        }
    }
    return cascade;
}

StageSpec ConstantStage(CvSize window, float value)
{
    NodeSpec node;
    node.rects = {{0, 0, window.width, window.height, -1}, {0, 0, window.width / 2, window.height, 2}};
    StageSpec stage;
    stage.threshold = 0.5f;
    // With equal leaves the feature's value does not matter: the stage sum is 1 or -1 against a
    // threshold of 0.5.
    stage.trees = {TreeSpec{{node}, {value, value}}};
    return stage;
}

HaarCascadePtr ConstantCascade(CvSize window, int count, const std::vector<int>& failing)
{
    std::vector<StageSpec> stages;
    for (int i = 0; i < count; ++i) {
        const bool fails = std::find(failing.begin(), failing.end(), i) != failing.end();
        stages.push_back(ConstantStage(window, fails ? -1.0f : 1.0f));
        // Links the stages into a simple chain; the first keeps parent -1 and the last keeps child
        // -1.
        stages.back().parent = i - 1;
        if (i > 0)
            stages[i - 1].child = i;
    }
    return MakeCascade(window, stages);
}

int ReferenceRun(
    const cv::Mat& grey, const CvHaarClassifierCascade& cascade, double scale, int x, int y, int startStage)
{
    const CvSize original = cascade.orig_window_size;
    // The contrast is measured on the trained window less one pixel on each side, then scaled. A
    // 24 x 24 window at scale 2 starts 2 pixels in and measures 44 x 44, an area of 1936.
    const int nx = Nearest(scale), ny = Nearest(scale);
    const int nw = Nearest((original.width - 2) * scale), nh = Nearest((original.height - 2) * scale);
    const double area = static_cast<double>(nw) * nh;
    const double a = 1.0 / area;
    const double mean = static_cast<double>(PixelSum(grey, x + nx, y + ny, nw, nh)) * a;
    const double variance = static_cast<double>(PixelSum(grey, x + nx, y + ny, nw, nh, true)) * a - mean * mean;
    // Rounding can push the variance just below zero, where a root would not be a number, so the
    // norm is then 1.
    const double norm = variance >= 0 ? std::sqrt(variance) : 1.0;

    for (int i = startStage; i < cascade.count; ++i) {
        const CvHaarStageClassifier& stage = cascade.stage_classifier[i];
        double stageSum = 0;
        for (int j = 0; j < stage.count; ++j) {
            const CvHaarClassifier& tree = stage.classifier[j];
            int index = 0;
            do {
                const double value = FeatureValue(grey, tree.haar_feature[index], scale, area, x, y);
                index = value < tree.threshold[index] * norm ? tree.left[index] : tree.right[index];
            } while (index > 0);
            stageSum += tree.alpha[-index];
        }
        if (stageSum < static_cast<float>(stage.threshold - 0.0001))
            return -i;
    }
    return 1;
}

} // namespace faces_test
