/*
 * Reads the Gabor filter bank and the face-graph model from two text files and hands them over as
 * three owned objects. The bank is read first, because every jet of the model is checked against
 * its length and keeps a pointer to it. Counts are checked before memory is sized by them, and
 * FollowsTheRoles then checks the finished graph, so that the fitting can index it without checks
 * of its own. LoadFaceGraphModel publishes its results only when both files were accepted.
 */
#include "FaceGraphModel.h"

#include "FaceFeatureRecord.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

std::unique_ptr<FaceGraph> g_faceGraphModel;
std::unique_ptr<FaceGraph> g_faceGraphTemplate;
std::unique_ptr<GaborFilterBank> g_gaborFilterBank;
// LoadedFaceModel dereferences all three pointers once this is non-zero, so it may be raised only
// after they are filled.
std::atomic<int> g_faceModelLoaded{0};

namespace {

// Limits that no sensible model reaches; they keep a damaged file from asking for absurd amounts of memory.
constexpr int kMaxFilters = 1024;
constexpr int kMaxMaskSize = 255;
constexpr int kMaxBunchJets = 100000;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenText(const char* path)
{
    return FilePtr(std::fopen(path, "r"));
}

bool Finite(double value)
{
    return std::isfinite(value);
}

bool ReadJet(std::FILE* file, const GaborFilterBank& bank, GaborJet& jet)
{
    int length = 0;
    if (std::fscanf(file, "%d %lf %lf\n", &length, &jet.x, &jet.y) != 3 || length != bank.JetLength())
        return false;
    // The jet borrows the bank, which must therefore stay at the same address for as long as the
    // model is in use.
    jet.bank = &bank;
    jet.real.resize(length);
    jet.imag.resize(length);
    jet.magnitude.resize(length);
    jet.phase.resize(length);
    for (int i = 0; i < length; ++i) {
        // The scan accepts "nan" and "inf" as numbers, so a successful read does not yet mean a
        // usable value.
        if (std::fscanf(file, "%lf %lf %lf %lf\n", &jet.real[i], &jet.imag[i], &jet.magnitude[i], &jet.phase[i]) != 4
            || !Finite(jet.magnitude[i]) || !Finite(jet.phase[i]))
            return false;
    }
    return true;
}

// The fitting reads the mouth line, the landmarks and the refined vertices by number, and the edges' vertices;
// a model that breaks any of this would make it read outside its arrays.
bool FollowsTheRoles(const FaceGraph& graph)
{
    if (static_cast<int>(graph.vertices.size()) != kRecordVertexCount
        || static_cast<int>(graph.edges.size()) != kRecordEdgeCount)
        return false;
    for (const Vert& v : graph.vertices) {
        if (!Finite(v.x) || !Finite(v.y))
            return false;
    }
    for (const Edge& e : graph.edges) {
        if (e.first < 0 || e.first >= kRecordVertexCount || e.second < 0 || e.second >= kRecordVertexCount)
            return false;
    }
    double mouthLine = 0;
    for (int v : kMouthLineVertices)
        mouthLine += graph.vertices[v].y / 3;
    // SearchFaceLandmarks divides by the distance from the eye line to this mean, so it must be
    // above zero.
    if (!(mouthLine > kEyeLine))
        return false;
    // Refinement needs at least one jet to match against. The bunches of other vertices may be
    // empty.
    for (int v = kFirstRefinedVertex; v <= kLastRefinedVertex; ++v) {
        if (graph.bunches[v].jets.empty())
            return false;
    }
    return true;
}

} // namespace

std::optional<GaborFilterBank> ReadGaborFilterBank(const char* path)
{
    const FilePtr file = OpenText(path);
    if (!file)
        return std::nullopt;
    int count = 0;
    // The last test can only leave 80 filters, two for each of the 40 jet coefficients. The test
    // for an even count is needed beside it, because 81 / 2 is also 40 in whole numbers.
    if (std::fscanf(file.get(), "%d", &count) != 1 || count % 2 != 0 || count < 2 * kDisplacementCoefficients
        || count > kMaxFilters || count / 2 != kRecordJetLength)
        return std::nullopt;
    GaborFilterBank bank;
    bank.filters.reserve(count);
    for (int i = 0; i < count; ++i) {
        double wavelength = 0;
        double angle = 0;
        double phase = 0;
        double aspect = 0;
        double radius = 0;
        int size = 0;
        if (std::fscanf(file.get(), "%lf %lf %lf %lf %lf %d", &wavelength, &angle, &phase, &aspect, &radius, &size)
            != 6)
            return std::nullopt;
        // Written as !(x > 0) so that a NaN fails as well. An odd size gives the mask a centre
        // pixel.
        if (!(wavelength > 0) || !(radius > 0) || !Finite(wavelength) || !Finite(angle) || !Finite(phase)
            || !Finite(aspect) || !Finite(radius) || size <= 0 || size % 2 == 0 || size > kMaxMaskSize)
            return std::nullopt;
        bank.filters.push_back(MakeGaborFilter(wavelength, angle, phase, aspect, radius, size));
    }
    return bank;
}

std::optional<FaceGraph> ReadFaceGraphModel(const char* path, const GaborFilterBank& bank)
{
    const FilePtr file = OpenText(path);
    if (!file)
        return std::nullopt;
    int vertexCount = 0;
    int edgeCount = 0;
    // Both counts must match the record's layout before the arrays are sized, so the file cannot
    // choose how much is allocated here.
    if (std::fscanf(file.get(), "%d %d\n", &vertexCount, &edgeCount) != 2 || vertexCount != kRecordVertexCount
        || edgeCount != kRecordEdgeCount)
        return std::nullopt;
    FaceGraph graph;
    graph.vertices.resize(vertexCount);
    graph.edges.resize(edgeCount);
    graph.bunches.resize(vertexCount);
    for (Vert& v : graph.vertices) {
        if (std::fscanf(file.get(), "%lf %lf\n", &v.x, &v.y) != 2)
            return std::nullopt;
    }
    for (Edge& e : graph.edges) {
        if (std::fscanf(file.get(), "%d %d\n", &e.first, &e.second) != 2)
            return std::nullopt;
    }
    int unused = 0;
    // These two numbers are read only to step over them, and so is the first number of each
    // bunch's heading below.
    if (std::fscanf(file.get(), "%d %d\n", &unused, &unused) != 2)
        return std::nullopt;
    for (JetBunch& bunch : graph.bunches) {
        int jets = 0;
        if (std::fscanf(file.get(), "%d %d\n", &unused, &jets) != 2 || jets < 0 || jets > kMaxBunchJets)
            return std::nullopt;
        bunch.jets.resize(jets);
        for (GaborJet& jet : bunch.jets) {
            if (!ReadJet(file.get(), bank, jet))
                return std::nullopt;
        }
    }
    // Runs last, as it looks at vertices, edges and bunches together.
    if (!FollowsTheRoles(graph))
        return std::nullopt;
    return graph;
}

int LoadFaceGraphModel(std::unique_ptr<FaceGraph>* model, std::unique_ptr<FaceGraph>* graphTemplate,
    std::unique_ptr<GaborFilterBank>* bank, const char* filterPath, const char* modelPath)
{
    try {
        // The bank gets its final heap address before the model is read. Moving the unique_ptr to
        // the caller later does not move the object, so the jets' pointers to it stay valid.
        auto readBank = std::make_unique<GaborFilterBank>();
        std::optional<GaborFilterBank> filters = ReadGaborFilterBank(filterPath);
        if (!filters)
            return -1;
        *readBank = std::move(*filters);
        std::optional<FaceGraph> graph = ReadFaceGraphModel(modelPath, *readBank);
        if (!graph)
            return -1;
        // The template has the same vertices and edges but empty bunches. It must be copied before
        // the graph is moved into `*model`. The caller's pointers are assigned after the last
        // allocation that can fail, so a -1 leaves them as they were.
        auto readTemplate = std::make_unique<FaceGraph>();
        readTemplate->vertices = graph->vertices;
        readTemplate->edges = graph->edges;
        readTemplate->bunches.resize(graph->vertices.size());
        *model = std::make_unique<FaceGraph>(std::move(*graph));
        *graphTemplate = std::move(readTemplate);
        *bank = std::move(readBank);
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// Pointers that are already empty are fine, so a second call does nothing. It leaves
// g_faceModelLoaded alone: the flag has to be zero and no FaceModelView in use before this runs.
void FreeFaceGraphModel(std::unique_ptr<FaceGraph>* model, std::unique_ptr<FaceGraph>* graphTemplate,
    std::unique_ptr<GaborFilterBank>* bank)
{
    bank->reset();
    model->reset();
    graphTemplate->reset();
}
