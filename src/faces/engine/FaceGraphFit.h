#pragma once
// Places the face graph on one aligned face and writes its jets into the feature record: the mean graph is
// scaled to the face's mouth, three landmarks are found by brightness steps above the eyes, five vertices are
// moved to where their bunches match best, and a jet is taken at every vertex and at a point of every edge.

#include "DoubleMatrix.h"
#include "FaceAlignment.h"
#include "FaceFeatureRecord.h"
#include "FaceGraphModel.h"
#include "RegionHistogram.h"

#include <vector>

// The placed graph: its vertices, and whether each profile landmark was found (a landmark that was not lies
// at (-1, -1) after the search and at (1, 1) once the jets are taken).
struct PlacedFaceGraph {
    std::vector<Vert> vertices;
    bool found17 = true;
    bool found18 = true;
    bool found19 = true;
};

// The mean graph scaled below the eyes to the mouth point (in the aligned face) and clamped to the face, with
// vertices 17, 18 and 19 put on the lowest qualifying brightness step of columns 64, 48 and 79 between rows
// 55 and 26, or at (-1, -1).
void SearchFaceLandmarks(
    std::vector<Vert>& vertices, const FaceGraph& model, const DoubleMatrix& face, FacePoint mouth);

// Moves the vertex by the displacement to its best-matching bunch jet, clamped to the face.
void RefineVertexWithBunch(Vert& vertex, const JetBunch& bunch, const DoubleMatrix& face, const GaborFilterBank& bank);

// Landmarks, refinement, and the landmarks that were not found moved to (1, 1).
PlacedFaceGraph PlaceFaceGraph(const DoubleMatrix& face, const FaceGraph& graphTemplate, const FaceGraph& model,
    const GaborFilterBank& bank, FacePoint mouth);

// Where the jets are taken: each vertex, then a point of each edge (fixed offsets from the eyes' vertices for
// edges 0 to 7, between the nose and the mouth for 15 and 16, the edge's midpoint otherwise).
std::vector<FacePoint> FaceGraphJetPositions(const std::vector<Vert>& vertices, const std::vector<Edge>& edges);

// Appends the counts, every jet's magnitudes and phases, and the landmark flags and positions.
void SerializeFaceGraphJets(RecordCursor& cursor, const std::vector<GaborJet>& jets, const PlacedFaceGraph& graph);

// Appends bytes 42 to the end of the record for the face prepared with the given mouth point and histogram;
// returns 0.
int FitFaceGraph(const DoubleMatrix& face, const FaceGraph& graphTemplate, const FaceGraph& model,
    const GaborFilterBank& bank, RecordCursor& cursor, FacePoint mouth, const RegionHistogram& histogram);
