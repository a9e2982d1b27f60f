#pragma once
// The face-graph model: the mean graph of 25 vertices and 39 edges on the aligned face, the jet bunch of each
// vertex, and the Gabor filter bank, read once at start-up from "m.txt" and "w.raw" and only read afterwards
// by the face search and the manual face, on any thread and without a lock.

#include "GaborJets.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// A vertex position in pixels of the aligned face (x to the right, y down).
struct Vert {
    double x;
    double y;
};

struct Edge {
    int first;
    int second;
};

// The model jets of one vertex.
struct JetBunch {
    std::vector<GaborJet> jets;
};

struct FaceGraph {
    std::vector<Vert> vertices;
    std::vector<Edge> edges;
    // One per vertex; empty in the template.
    std::vector<JetBunch> bunches;
};

// Roles that the fitting gives to vertices, which every model must follow.
constexpr int kMouthLineVertices[] = {13, 15, 16};
constexpr int kForeheadLandmark = 17; // found on column 64
constexpr int kLeftLandmark = 18; // on column 48
constexpr int kRightLandmark = 19; // on column 79
constexpr int kFirstRefinedVertex = 20; // 20 to 24 are refined with their bunches
constexpr int kLastRefinedVertex = 24;
// The eye line of the aligned face, below which the mean graph is scaled to the mouth.
constexpr double kEyeLine = 63;

// Reads "w.raw": the filter count, then per filter its wavelength, angle, phase, aspect, radius and size.
// None when the file cannot be read or describes no bank the jets can use (an odd count, fewer than
// kDisplacementCoefficients pairs, a size that is not odd and positive, or a count or length outside reason).
std::optional<GaborFilterBank> ReadGaborFilterBank(const char* path);

// Reads "m.txt": vertex and edge counts, the mean graph's vertices and edges, two unused numbers, then per
// vertex an unused number and its bunch of jets. None when the file cannot be read or is not a model of the
// record's counts for this bank (see the definition).
std::optional<FaceGraph> ReadFaceGraphModel(const char* path, const GaborFilterBank& bank);

// Reads both files into the three model objects; 0 on success, -1 when either cannot be read or is
// malformed (the objects then stay as they were).
int LoadFaceGraphModel(std::unique_ptr<FaceGraph>* model, std::unique_ptr<FaceGraph>* graphTemplate,
    std::unique_ptr<GaborFilterBank>* bank, const char* filterPath, const char* modelPath);
void FreeFaceGraphModel(std::unique_ptr<FaceGraph>* model, std::unique_ptr<FaceGraph>* graphTemplate,
    std::unique_ptr<GaborFilterBank>* bank);

// The program's model, written by start-up before g_faceModelLoaded is set and freed at exit after the face
// search has stopped.
extern std::unique_ptr<FaceGraph> g_faceGraphModel;
extern std::unique_ptr<FaceGraph> g_faceGraphTemplate;
extern std::unique_ptr<GaborFilterBank> g_gaborFilterBank;
extern std::atomic<int> g_faceModelLoaded;
