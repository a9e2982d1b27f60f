/*
 * Turns the flat number tables of a built-in cascade into a tree of stages, classifiers and
 * features. One cursor is shared by all stumps of a cascade and only moves forward, so stages,
 * trees, nodes and rectangles must be visited in table order; skipping one would shift everything
 * after it.
 */
#include "BuiltInCascades.h"

namespace {

// One running index per table, as the tables are laid out.
struct TableCursor {
    int tree = 0;
    int node = 0;
    int rect = 0;
};

void BuildStump(const BuiltInCascadeTables& tables, TableCursor& at, CvHaarClassifier& tree)
{
    CreateHaarTreeNodes(&tree, tables.treeNodes[at.tree++]);
    for (int l = 0; l < tree.count; ++l, ++at.node) {
        CvHaarFeature& feature = tree.haar_feature[l];
        feature.tilted = tables.nodeTilted[at.node];
        for (int k = 0; k < tables.nodeRectCounts[at.node]; ++k, ++at.rect) {
            feature.rect[k].r = CvRect{
                tables.rectX[at.rect], tables.rectY[at.rect], tables.rectWidth[at.rect], tables.rectHeight[at.rect]};
            feature.rect[k].weight = static_cast<float>(tables.rectWeight[at.rect]);
        }
        tree.threshold[l] = static_cast<float>(tables.nodeThresholds[at.node]);
        // A child index of zero or less names a leaf by its negated value, so 0 selects alpha[0]
        // and -1 selects alpha[1]. These fixed slots suit trees of one node only.
        tree.left[l] = 0;
        tree.right[l] = -1;
        tree.alpha[0] = static_cast<float>(tables.nodeLeftValues[at.node]);
        tree.alpha[1] = static_cast<float>(tables.nodeRightValues[at.node]);
    }
}

} // namespace

HaarCascadePtr BuildCascade(const BuiltInCascade& source)
{
    const BuiltInCascadeInfo& info = source.info;
    const BuiltInCascadeTables& tables = source.tables;
    HaarCascadePtr cascade(CreateHaarCascade(info.stageCount, CvSize{info.windowWidth, info.windowHeight}));
    TableCursor at;
    for (int i = 0; i < info.stageCount; ++i) {
        CvHaarStageClassifier& stage = cascade->stage_classifier[i];
        CreateHaarStageTrees(&stage, tables.stageTrees[i]);
        for (int j = 0; j < stage.count; ++j)
            BuildStump(tables, at, stage.classifier[j]);
        stage.threshold = static_cast<float>(tables.stageThresholds[i]);
        stage.parent = tables.stageParents[i];
        stage.next = tables.stageNexts[i];
        stage.child = -1;
        // Only the first stage naming a parent becomes its child. If stages 3 and 4 both have
        // parent 2, stage 2 keeps 3. A parent must come before its children, because its own turn
        // resets its child to -1.
        if (stage.parent != -1 && cascade->stage_classifier[stage.parent].child == -1)
            cascade->stage_classifier[stage.parent].child = i;
    }
    return cascade;
}

HaarCascadePtr BuildFaceCascade()
{
    return BuildCascade(g_builtInFaceCascade);
}

HaarCascadePtr BuildEyeCascade()
{
    return BuildCascade(g_builtInEyeCascade);
}

HaarCascadePtr BuildMouthCascade()
{
    return BuildCascade(g_builtInMouthCascade);
}
