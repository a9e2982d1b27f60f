#pragma once
// The face, eye and mouth cascades compiled into the program as number tables (generated from trained cascade
// files by tools/cascade_converter), and the builders that turn them into cascades.

#include "HaarCascade.h"

struct BuiltInCascadeInfo {
    unsigned char stumpBased; // 1: every tree is one node
    int windowWidth;
    int windowHeight;
    int stageCount;
    int treeCount;
    int nodeCount;
    int rectCount;
};

// Plain arrays walked in order, one running index per table: per stage, per tree, per node, per rectangle.
struct BuiltInCascadeTables {
    const int* stageTrees;
    const double* stageThresholds;
    const int* stageParents;
    const int* stageNexts;
    const int* treeNodes;
    const int* nodeRectCounts;
    const int* nodeTilted;
    const double* nodeThresholds;
    const double* nodeLeftValues;
    const double* nodeRightValues;
    const int* rectX;
    const int* rectY;
    const int* rectWidth;
    const int* rectHeight;
    const int* rectWeight;
};

struct BuiltInCascade {
    BuiltInCascadeInfo info;
    BuiltInCascadeTables tables;
};

extern const BuiltInCascade g_builtInFaceCascade;
extern const BuiltInCascade g_builtInEyeCascade;
extern const BuiltInCascade g_builtInMouthCascade;

// A new cascade of stumps from the tables; the caller owns it.
HaarCascadePtr BuildCascade(const BuiltInCascade& source);

HaarCascadePtr BuildFaceCascade();
HaarCascadePtr BuildEyeCascade();
HaarCascadePtr BuildMouthCascade();
