/*
 * Fits the mean face graph to one aligned face and appends the result to the feature record.
 * FitFaceGraph drives it: PlaceFaceGraph scales the graph, finds the three landmarks and refines
 * some vertices, then the vertices and edges give the positions where Gabor jets are taken, and
 * the jets, landmarks and histogram are written. The graph and edge numbers used here are fixed
 * roles, so they hold only for a model that passed the reader's checks. The record is written
 * strictly front to back, and the append order is the format.
 */
#include "FaceGraphFit.h"

#include <algorithm>

namespace {

// The first row of the landmark search, nearest the eyes, and the last.
constexpr int kLandmarkLowestRow = 55;
constexpr int kLandmarkHighestRow = 26;
constexpr double kLandmarkStep = 4.5;
constexpr double kMaxMouthScale = 1.5;
// Columns beyond which the mean graph also widens with the mouth's scale.
constexpr double kScaleLeftOf = 51;
constexpr double kScaleRightOf = 74;

// Brighter below row e than above it is positive.
double StepAt(const DoubleMatrix& face, int column, int e)
{
    // Row e itself is left out; three rows on each side are compared. If the rows above are at 10
    // and those below at 12, the step is 6 and passes the 4.5 threshold. FindStep also asks for
    // the rows next to e, so together they read rows 22 to 59, which the face must have.
    return face(column, e + 1) + face(column, e + 2) + face(column, e + 3) - face(column, e - 1) - face(column, e - 2)
        - face(column, e - 3);
}

// The lowest row between 55 and 26 whose step is a local peak above the threshold, or -1.
int FindStep(const DoubleMatrix& face, int column)
{
    // The scan climbs from the eyes and stops at the first peak, so a stronger step further up is
    // ignored. The >= comparisons let a flat-topped peak count.
    for (int e = kLandmarkLowestRow; e >= kLandmarkHighestRow; --e) {
        const double q = StepAt(face, column, e);
        if (q >= StepAt(face, column, e - 1) && q >= StepAt(face, column, e + 1) && q > kLandmarkStep)
            return e;
    }
    return -1;
}

// The brightness is read on the whole-numbered `column`, while `x` is the position recorded, which
// may lie between two columns, as 63.5 does for column 64.
Vert LandmarkOnColumn(const DoubleMatrix& face, int column, double x)
{
    const int e = FindStep(face, column);
    return e < 0 ? Vert{-1, -1} : Vert{x, static_cast<double>(e)};
}

FacePoint Midpoint(const Vert& a, const Vert& b)
{
    return FacePoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

} // namespace

void SearchFaceLandmarks(std::vector<Vert>& vertices, const FaceGraph& model, const DoubleMatrix& face, FacePoint mouth)
{
    const auto mouthY = static_cast<int>(mouth.y);
    double modelMouthLine = 0;
    for (int v : kMouthLineVertices)
        modelMouthLine += model.vertices[v].y;
    modelMouthLine /= 3;
    // Ratio of the eye-to-mouth distances of this face and the mean graph, capped at 1.5. With 50
    // rows against 40 it is 1.25: a vertex 20 rows below the eye line moves to 25 below, and one
    // at column 31, 20 left of 51, moves to column 26. The model reader makes sure the divisor is
    // positive.
    const double scale = std::min((mouthY - kEyeLine) / (modelMouthLine - kEyeLine), kMaxMouthScale);

    vertices.resize(model.vertices.size());
    for (std::size_t v = 0; v < model.vertices.size(); ++v) {
        const Vert& m = model.vertices[v];
        Vert placed = m;
        // Vertices above the eye line keep their mean position, and below it those between columns
        // 51 and 74 keep their x.
        if (m.y >= kEyeLine) {
            placed.y = (m.y - kEyeLine) * scale + kEyeLine;
            if (m.x <= kScaleLeftOf)
                placed.x = (m.x - kScaleLeftOf) * scale + kScaleLeftOf;
            else if (m.x >= kScaleRightOf)
                placed.x = (m.x - kScaleRightOf) * scale + kScaleRightOf;
        }
        placed.x = std::clamp(placed.x, 0.0, face.Cols() - 1.0);
        placed.y = std::clamp(placed.y, 0.0, face.Rows() - 1.0);
        vertices[v] = placed;
    }
    // The landmarks replace whatever the loop put there. They come after it because its clamping
    // would turn the -1 of a missing landmark into 0.
    vertices[kForeheadLandmark] = LandmarkOnColumn(face, 64, 63.5);
    vertices[kRightLandmark] = LandmarkOnColumn(face, 79, 79);
    vertices[kLeftLandmark] = LandmarkOnColumn(face, 48, 48);
}

void RefineVertexWithBunch(Vert& vertex, const JetBunch& bunch, const DoubleMatrix& face, const GaborFilterBank& bank)
{
    // Taken once at the starting position; all the bunch's jets are compared with this one, and
    // the vertex moves only after the best is known.
    const GaborJet jet = ExtractGaborJet(vertex.x, vertex.y, face, bank);
    // The first of the most similar jets.
    const GaborJet* best = nullptr;
    double bestSimilarity = 0;
    for (const GaborJet& model : bunch.jets) {
        const double similarity = JetSimilarityWithDisplacement(model, jet).similarity;
        // The test on `best` accepts the first jet whatever its similarity, even a negative one.
        // The strict comparison then keeps the earlier jet on a tie.
        if (!best || similarity > bestSimilarity) {
            best = &model;
            bestSimilarity = similarity;
        }
    }
    if (!best)
        return;
    // The loop kept only the similarity, so the winner is matched again to get its displacement.
    const JetMatch match = JetSimilarityWithDisplacement(*best, jet);
    vertex.x = std::clamp(vertex.x + match.dx, 0.0, face.Cols() - 1.0);
    vertex.y = std::clamp(vertex.y + match.dy, 0.0, face.Rows() - 1.0);
}

PlacedFaceGraph PlaceFaceGraph(const DoubleMatrix& face, const FaceGraph& graphTemplate, const FaceGraph& model,
    const GaborFilterBank& bank, FacePoint mouth)
{
    PlacedFaceGraph graph;
    graph.vertices = graphTemplate.vertices;
    SearchFaceLandmarks(graph.vertices, model, face, mouth);
    // Refinement starts from the scaled positions, so it has to follow the landmark search.
    for (int v = kFirstRefinedVertex; v <= kLastRefinedVertex; ++v)
        RefineVertexWithBunch(graph.vertices[v], model.bunches[v], face, bank);
    // A missing landmark still needs a point inside the face for its jet, because the record has a
    // fixed number of jets. The flag is lowered in the same step, since (1, 1) no longer shows
    // that nothing was found.
    const auto settle = [&](int v, bool& found) {
        if (graph.vertices[v].x == -1) {
            graph.vertices[v] = Vert{1, 1};
            found = false;
        }
    };
    settle(kForeheadLandmark, graph.found17);
    settle(kLeftLandmark, graph.found18);
    settle(kRightLandmark, graph.found19);
    return graph;
}

std::vector<FacePoint> FaceGraphJetPositions(const std::vector<Vert>& vertices, const std::vector<Edge>& edges)
{
    std::vector<FacePoint> points;
    points.reserve(vertices.size() + edges.size());
    for (const Vert& v : vertices)
        points.push_back(FacePoint{v.x, v.y});
    // Edges serve here as a way to name vertices: first(e) is the starting vertex of edge e, so
    // reordering the model's edges would move these points.
    const auto first = [&](int e) { return vertices[edges[e].first]; };
    const double philtrum = (first(13).y + first(10).y) / 2;
    for (int e = 0; e < static_cast<int>(edges.size()); ++e) {
        // If edge 0 starts at (40, 50), edge 0 gives (40, 47) and edge 4 gives (40, 54). Edges 5
        // and 7 mix two vertices, taking x from one and y from another. Each edge adds exactly one
        // point, which makes 25 + 39 = 64 jets.
        switch (e) {
        case 0:
        case 1:
        case 2:
        case 3:
            points.push_back(FacePoint{first(e).x, first(e).y - 3});
            break;
        case 4:
            points.push_back(FacePoint{first(0).x, first(0).y + 4});
            break;
        case 5:
            points.push_back(FacePoint{first(5).x - 1, first(0).y + 2});
            break;
        case 6:
            points.push_back(FacePoint{first(1).x, first(1).y + 4});
            break;
        case 7:
            points.push_back(FacePoint{first(6).x + 1, first(1).y + 2});
            break;
        case 15:
            points.push_back(FacePoint{first(3).x, philtrum});
            break;
        case 16:
            points.push_back(FacePoint{first(4).x, philtrum});
            break;
        default:
            points.push_back(Midpoint(vertices[edges[e].first], vertices[edges[e].second]));
        }
    }
    return points;
}

void SerializeFaceGraphJets(RecordCursor& cursor, const std::vector<GaborJet>& jets, const PlacedFaceGraph& graph)
{
    const int vertexCount = static_cast<int>(graph.vertices.size());
    // For an admitted model these three bytes are 25, 64 and 40. There must be at least one jet,
    // as the length is read from the first.
    AppendRecordByte(cursor, vertexCount);
    AppendRecordByte(cursor, static_cast<int>(jets.size()));
    AppendRecordByte(cursor, jets.front().Length());
    for (const GaborJet& jet : jets) {
        for (double m : jet.magnitude)
            AppendRecordLittle16(cursor, EncodeJetMagnitude(m));
        for (double p : jet.phase)
            AppendRecordLittle16(cursor, EncodeJetPhase(p));
    }
    // The bits do not follow the order of the positions below: 18 is worth 4, 17 is 2 and 19 is 1,
    // while the positions go 17, 18, 19. With only 18 missing the byte is 3.
    AppendRecordByte(cursor, (graph.found18 ? 4 : 0) | (graph.found17 ? 2 : 0) | (graph.found19 ? 1 : 0));
    for (int v : {kForeheadLandmark, kLeftLandmark, kRightLandmark}) {
        // Coordinates are stored in half pixels: x 63.5 becomes 127 and row 30 becomes 60.
        AppendRecordByte(cursor, EncodeLandmark(graph.vertices[v].x));
        AppendRecordByte(cursor, EncodeLandmark(graph.vertices[v].y));
    }
}

int FitFaceGraph(const DoubleMatrix& face, const FaceGraph& graphTemplate, const FaceGraph& model,
    const GaborFilterBank& bank, RecordCursor& cursor, FacePoint mouth, const RegionHistogram& histogram)
{
    const PlacedFaceGraph graph = PlaceFaceGraph(face, graphTemplate, model, bank, mouth);
    const std::vector<GaborJet> jets
        = ExtractGaborJets(FaceGraphJetPositions(graph.vertices, graphTemplate.edges), face, bank);
    SerializeFaceGraphJets(cursor, jets, graph);
    for (int bin : histogram.bins)
        AppendRecordBig16(cursor, static_cast<unsigned>(bin));
    AppendRecordByte(cursor, histogram.valid);
    // Written as 1 for every face; ClearRecordHistogramFlags can later zero this byte and the one
    // before it.
    AppendRecordByte(cursor, 1);
    return 0;
}
