/*
 * Checks three cascades built into the program, for face, eye and mouth, at each step from raw
 * tables to evaluation form. One parameterised suite runs the same tests on each entry of a table
 * of expected values. It first ties the counts record to the tables, then compares the cascade
 * that the build function makes from them, and finally looks at the form
 * EnsureHidHaarClassifierCascade derives from that cascade. A separate test pins some literal
 * numbers, because a comparison with the tables cannot show that the tables themselves are right.
 */
#include "BuiltInCascades.h"
#include "HidHaarCascade.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

namespace {

// The window, stage count and tilt flag are written out by hand rather than read from the tables,
// so a damaged record cannot confirm itself. The data member is a reference, so a case must not
// outlive the global cascade it names.
struct BuiltInCase {
    const char* name;
    const BuiltInCascade& data;
    HaarCascadePtr (*build)();
    CvSize window;
    int stages;
    bool tilted;
};

const BuiltInCase kCascades[] = {
    {"face", g_builtInFaceCascade, BuildFaceCascade, {24, 24}, 25, false},
    {"eye", g_builtInEyeCascade, BuildEyeCascade, {20, 20}, 24, false},
    {"mouth", g_builtInMouthCascade, BuildMouthCascade, {36, 18}, 20, true},
};

class BuiltInCascadeTest : public ::testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInCascadeTest, CountsOfTheRecordStateTheSizesOfTheTables)
{
    const BuiltInCascadeInfo& info = GetParam().data.info;
    const BuiltInCascadeTables& tables = GetParam().data.tables;
    EXPECT_EQ(info.stumpBased, 1);
    EXPECT_EQ(info.windowWidth, GetParam().window.width);
    EXPECT_EQ(info.windowHeight, GetParam().window.height);
    EXPECT_EQ(info.stageCount, GetParam().stages);
    // The counts on one level add up to the length of the next level's tables: trees over the
    // stages, nodes over the trees, rectangles over the nodes. One wrong count would shift every
    // later row, since the rows are found by running on from the ones before.
    EXPECT_EQ(std::accumulate(tables.stageTrees, tables.stageTrees + info.stageCount, 0), info.treeCount);
    EXPECT_EQ(std::accumulate(tables.treeNodes, tables.treeNodes + info.treeCount, 0), info.nodeCount);
    EXPECT_EQ(std::accumulate(tables.nodeRectCounts, tables.nodeRectCounts + info.nodeCount, 0), info.rectCount);
}

TEST_P(BuiltInCascadeTest, StagesFormAPlainChain)
{
    HaarCascadePtr cascade = GetParam().build();
    ASSERT_EQ(cascade->count, GetParam().stages);
    EXPECT_EQ(cascade->flags, CV_HAAR_MAGIC_VAL);
    EXPECT_EQ(cascade->orig_window_size.width, GetParam().window.width);
    EXPECT_EQ(cascade->orig_window_size.height, GetParam().window.height);
    EXPECT_EQ(cascade->scale, 0);
    // A freshly built cascade carries no evaluation form yet.
    EXPECT_EQ(cascade->hid_cascade, nullptr);
    for (int i = 0; i < cascade->count; ++i) {
        const CvHaarStageClassifier& stage = cascade->stage_classifier[i];
        EXPECT_EQ(stage.parent, i - 1) << "stage " << i;
        EXPECT_EQ(stage.next, -1) << "stage " << i;
        // With 20 stages, stage 0 has parent -1 and child 1, and stage 19 has parent 18 and child
        // -1. No stage has a sibling to try on rejection, which is what makes this a chain and not
        // a tree.
        EXPECT_EQ(stage.child, i + 1 < cascade->count ? i + 1 : -1) << "stage " << i;
        // The cascade stores floats, so the table value is narrowed the same way before an exact
        // comparison.
        EXPECT_EQ(stage.threshold, static_cast<float>(GetParam().data.tables.stageThresholds[i])) << "stage " << i;
    }
}

TEST_P(BuiltInCascadeTest, EveryTreeIsAStumpOverRectanglesInsideTheWindow)
{
    HaarCascadePtr cascade = GetParam().build();
    const CvSize window = cascade->orig_window_size;
    const BuiltInCascadeTables& tables = GetParam().data.tables;
    std::set<float> weights;
    // Runs on across stages without a reset, because the node tables are one flat list in stage
    // and tree order.
    int node = 0;
    for (int i = 0; i < cascade->count; ++i) {
        const CvHaarStageClassifier& stage = cascade->stage_classifier[i];
        for (int j = 0; j < stage.count; ++j, ++node) {
            const CvHaarClassifier& tree = stage.classifier[j];
            // Fatal, because the running node index counts one node for each tree and would drift
            // from the tables otherwise.
            ASSERT_EQ(tree.count, 1);
            // In this library format an index of zero or below is a leaf, and its negation picks
            // the alpha: 0 gives alpha[0] and -1 gives alpha[1].
            EXPECT_EQ(tree.left[0], 0);
            EXPECT_EQ(tree.right[0], -1);
            EXPECT_EQ(tree.threshold[0], static_cast<float>(tables.nodeThresholds[node]));
            EXPECT_EQ(tree.alpha[0], static_cast<float>(tables.nodeLeftValues[node]));
            EXPECT_EQ(tree.alpha[1], static_cast<float>(tables.nodeRightValues[node]));
            const CvHaarFeature& feature = tree.haar_feature[0];
            const int rects = tables.nodeRectCounts[node];
            ASSERT_TRUE(rects == 2 || rects == 3) << "node " << node;
            EXPECT_EQ(feature.rect[0].weight, -1.0f);
            for (int k = 0; k < CV_HAAR_FEATURE_MAX; ++k) {
                const CvRect& r = feature.rect[k].r;
                // A feature has room for three rectangles; with two, the third must be blank so
                // that it adds nothing to the sum.
                if (k >= rects) {
                    EXPECT_EQ(r.width, 0);
                    EXPECT_EQ(feature.rect[k].weight, 0.0f);
                    continue;
                }
                weights.insert(feature.rect[k].weight);
                EXPECT_GT(r.width, 0);
                EXPECT_GT(r.height, 0);
                EXPECT_GE(r.y, 0);
                EXPECT_LE(r.x + r.width, window.width);
                if (feature.tilted) {
                    // A tilted rectangle hangs from its top corner, reaching left by its height
                    // and down by width plus height. One at x 10, y 0, 4 wide and 3 high starts at
                    // column 7 and ends at row 7.
                    EXPECT_GE(r.x - r.height, 0) << "node " << node;
                    EXPECT_LE(r.y + r.width + r.height, window.height) << "node " << node;
                } else {
                    EXPECT_GE(r.x, 0) << "node " << node;
                    EXPECT_LE(r.y + r.height, window.height) << "node " << node;
                }
            }
        }
    }
    EXPECT_EQ(node, GetParam().data.info.nodeCount);
    for (float weight : weights)
        EXPECT_TRUE(weight == -1 || weight == 2 || weight == 3 || weight == 9) << weight;
}

TEST_P(BuiltInCascadeTest, EvaluationFormTreatsItAsAStumpChain)
{
    HaarCascadePtr cascade = GetParam().build();
    const CvHidHaarClassifierCascade* hid = EnsureHidHaarClassifierCascade(cascade.get());
    EXPECT_TRUE(hid->isStumpBased);
    EXPECT_FALSE(hid->isTree);
    EXPECT_EQ(hid->hasTiltedFeatures, GetParam().tilted);
}

// Giving the first cascade its evaluation form must not touch the second, so neither the
// classifier arrays nor the hid_cascade pointer may be shared between builds.
TEST_P(BuiltInCascadeTest, EveryBuildIsANewCascade)
{
    HaarCascadePtr first = GetParam().build();
    HaarCascadePtr second = GetParam().build();
    EnsureHidHaarClassifierCascade(first.get());
    EXPECT_NE(first->stage_classifier[0].classifier, second->stage_classifier[0].classifier);
    EXPECT_EQ(second->hid_cascade, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cascades, BuiltInCascadeTest, ::testing::ValuesIn(kCascades),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltInCascades, FirstRowsAreTheTrainedOnes)
{
    // The opening stage of each trained cascade, as its file has it.
    HaarCascadePtr face = BuildFaceCascade();
    const CvHaarStageClassifier& stage = face->stage_classifier[0];
    EXPECT_EQ(stage.count, 9);
    EXPECT_FLOAT_EQ(stage.threshold, -5.0425500869750977f);
    const CvHaarFeature& feature = stage.classifier[0].haar_feature[0];
    EXPECT_EQ(feature.rect[0].r.x, 6);
    EXPECT_EQ(feature.rect[0].r.y, 4);
    EXPECT_EQ(feature.rect[0].r.width, 12);
    EXPECT_EQ(feature.rect[0].r.height, 9);
    EXPECT_EQ(feature.rect[1].r.y, 7);
    EXPECT_EQ(feature.rect[1].r.height, 3);
    EXPECT_EQ(feature.rect[1].weight, 3.0f);

    HaarCascadePtr mouth = BuildMouthCascade();
    EXPECT_EQ(mouth->stage_classifier[0].count, 11);
    EXPECT_FLOAT_EQ(mouth->stage_classifier[0].threshold, -1.2678639888763428f);
}

} // namespace
