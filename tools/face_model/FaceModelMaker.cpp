#include "FaceModelMaker.h"

#include "FaceDetector.h"
#include "FaceFeatureExtraction.h"
#include "FaceGraphFit.h"
#include "FaceImagePreparation.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr double kPi = 3.141592654;
constexpr int kWavelengths = 5;
constexpr int kOrientations = 8;
constexpr double kShortestWavelength = 4;
constexpr double kEnvelopeReach = 3;

// The mean graph on the aligned face (eyes at about (51.6, 63.9) and (75.2, 63.8)), measured on the aligned
// photographs: the vertex roles that the fitting fixes are noted.
constexpr Vert kMeanVertices[kRecordVertexCount] = {
    {51.6, 63.9}, // 0 left eye
    {75.2, 63.8}, // 1 right eye
    {45.0, 64.0}, // 2 left eye, outer corner
    {57.5, 64.0}, // 3 left eye, inner corner
    {69.5, 64.0}, // 4 right eye, inner corner
    {82.0, 64.0}, // 5 right eye, outer corner
    {50.5, 57.0}, // 6 left eyebrow
    {76.5, 57.0}, // 7 right eyebrow
    {63.5, 65.0}, // 8 bridge of the nose
    {58.0, 76.5}, // 9 left wing of the nose
    {69.0, 76.5}, // 10 right wing of the nose
    {45.0, 76.0}, // 11 left cheek
    {82.0, 76.0}, // 12 right cheek
    {63.5, 86.0}, // 13 mouth, centre (mouth line)
    {63.5, 99.0}, // 14 chin
    {55.5, 86.0}, // 15 left corner of the mouth (mouth line)
    {71.5, 86.0}, // 16 right corner of the mouth (mouth line)
    {63.5, 50.0}, // 17 forehead landmark, found on column 64
    {48.0, 55.0}, // 18 left brow landmark, column 48
    {79.0, 55.0}, // 19 right brow landmark, column 79
    {63.5, 76.0}, // 20 tip of the nose (refined)
    {63.5, 82.5}, // 21 upper lip (refined)
    {63.5, 90.0}, // 22 lower lip (refined)
    {47.0, 92.0}, // 23 left jaw (refined)
    {80.0, 92.0}, // 24 right jaw (refined)
};

// Edges 0 to 7 carry jets at fixed offsets from the eyes (0 and 1 above the eyes, 2 and 3 above the brows,
// 4 and 6 below the eyes, 5 and 7 beside their outer corners), 15 and 16 between the nose and the mouth on the
// brows' columns (the first vertices of edges 3 and 4, between those of edges 10 and 13); the rest at their
// midpoints.
constexpr Edge kEdges[kRecordEdgeCount] = {
    {0, 2}, {1, 5}, {6, 18}, {7, 19}, {6, 0}, {2, 3}, {5, 4}, {7, 1}, // 0-7
    {3, 8}, {4, 8}, {20, 9}, {20, 10}, {8, 20}, {13, 21}, {13, 22}, // 8-14
    {15, 9}, {16, 10}, // 15-16
    {15, 13}, {16, 13}, {22, 14}, {15, 23}, {16, 24}, {23, 14}, {24, 14}, {11, 2}, {12, 5}, {11, 9}, {12, 10}, {11, 15},
    {12, 16}, {17, 6}, {17, 7}, {18, 2}, {19, 5}, {0, 3}, {1, 4}, {9, 21}, {10, 21}, {21, 22}, // 17-38
};

ImageBuffer BufferOf(const cv::Mat& picture)
{
    return ImageBuffer{
        3, picture.cols, picture.rows, const_cast<unsigned char*>(picture.data), static_cast<int>(picture.step)};
}

// The face with two eyes and the widest box, or -1.
int LargestFaceWithEyes(const FaceDetectResult& result)
{
    int best = -1;
    for (int i = 0; i < result.count; ++i) {
        const bool eyes = result.leftEyes[i].right - result.leftEyes[i].left > 0
            && result.rightEyes[i].right - result.rightEyes[i].left > 0;
        const auto width = [&](int face) { return result.faces[face].right - result.faces[face].left; };
        if (eyes && (best < 0 || width(i) > width(best)))
            best = i;
    }
    return best;
}

void PrintNumber(std::FILE* file, double value, const char* after)
{
    std::fprintf(file, "%.9g%s", value, after);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::unique_ptr<std::FILE, FileCloser> CreateText(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "w"));
    if (!file)
        throw std::runtime_error("cannot write " + path);
    return file;
}

} // namespace

GaborFilterBank MakeGaborBank()
{
    GaborFilterBank bank;
    for (int w = 0; w < kWavelengths; ++w) {
        const double wavelength = kShortestWavelength * std::pow(2.0, w / 2.0);
        // The envelope's deviation is one wavelength: 2 pi radians of the carrier.
        const double radius = wavelength;
        const int size = 2 * static_cast<int>(std::ceil(kEnvelopeReach * radius)) + 1;
        for (int o = 0; o < kOrientations; ++o) {
            const double angle = kPi * o / kOrientations;
            bank.filters.push_back(MakeGaborFilter(wavelength, angle, 0, 1, radius, size));
            bank.filters.push_back(MakeGaborFilter(wavelength, angle, kPi / 2, 1, radius, size));
        }
    }
    return bank;
}

FaceGraph MakeMeanGraph()
{
    FaceGraph graph;
    graph.vertices.assign(std::begin(kMeanVertices), std::end(kMeanVertices));
    graph.edges.assign(std::begin(kEdges), std::end(kEdges));
    graph.bunches.resize(graph.vertices.size());
    return graph;
}

std::vector<BunchSource> VariantsOf(const std::string& name, const cv::Mat& photograph)
{
    cv::Mat mirrored;
    cv::flip(photograph, mirrored, 1);
    std::vector<BunchSource> sources{{name, photograph}, {name + " mirrored", mirrored}};
    for (double factor : {0.9, 1.1}) {
        for (const BunchSource& base : {sources[0], sources[1]}) {
            cv::Mat scaled;
            cv::resize(base.picture, scaled, cv::Size(), factor, factor, factor < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
            char label[32];
            std::snprintf(label, sizeof label, " at %.1f", factor);
            sources.push_back({base.name + label, scaled});
        }
    }
    return sources;
}

std::vector<std::string> GatherBunches(
    FaceGraph& graph, const GaborFilterBank& bank, const std::vector<BunchSource>& sources)
{
    std::vector<std::string> missed;
    std::vector<std::uint8_t> crop(kFaceCropPixelBytes);
    for (const BunchSource& source : sources) {
        const ImageBuffer picture = BufferOf(source.picture);
        FaceDetectResult result;
        const int face = DetectFaces(&picture, &result, 0, 0) == 0 ? LargestFaceWithEyes(result) : -1;
        if (face < 0) {
            missed.push_back(source.name);
            continue;
        }
        FacePoint mouth = MouthPointOf(result.mouths[face]);
        RegionHistogram histogram;
        const std::optional<DoubleMatrix> aligned
            = PrepareFaceImage(picture, result.faces[face], EyePointsOf(result.leftEyes[face], kSearchEyePointOffset),
                EyePointsOf(result.rightEyes[face], kSearchEyePointOffset), mouth, crop.data(), histogram);
        if (!aligned) {
            missed.push_back(source.name);
            continue;
        }
        std::vector<Vert> vertices;
        SearchFaceLandmarks(vertices, graph, *aligned, mouth);
        for (int v = kFirstRefinedVertex; v <= kLastRefinedVertex; ++v)
            graph.bunches[v].jets.push_back(ExtractGaborJet(vertices[v].x, vertices[v].y, *aligned, bank));
    }
    return missed;
}

void WriteGaborBank(const GaborFilterBank& bank, const std::string& path)
{
    const auto file = CreateText(path);
    std::fprintf(file.get(), "%d\n", static_cast<int>(bank.filters.size()));
    for (const GaborFilter& f : bank.filters) {
        for (double value : {f.wavelength, f.angle, f.phase, f.aspect, f.radius})
            PrintNumber(file.get(), value, " ");
        std::fprintf(file.get(), "%d\n", f.size);
    }
}

void WriteFaceGraph(const FaceGraph& graph, const std::string& path)
{
    const auto file = CreateText(path);
    std::fprintf(file.get(), "%d %d\n", static_cast<int>(graph.vertices.size()), static_cast<int>(graph.edges.size()));
    for (const Vert& v : graph.vertices) {
        PrintNumber(file.get(), v.x, " ");
        PrintNumber(file.get(), v.y, "\n");
    }
    for (const Edge& e : graph.edges)
        std::fprintf(file.get(), "%d %d\n", e.first, e.second);
    std::fprintf(file.get(), "0 0\n");
    for (std::size_t v = 0; v < graph.bunches.size(); ++v) {
        const std::vector<GaborJet>& jets = graph.bunches[v].jets;
        std::fprintf(file.get(), "%d %d\n", static_cast<int>(v), static_cast<int>(jets.size()));
        for (const GaborJet& jet : jets) {
            std::fprintf(file.get(), "%d ", jet.Length());
            PrintNumber(file.get(), jet.x, " ");
            PrintNumber(file.get(), jet.y, "\n");
            for (int i = 0; i < jet.Length(); ++i) {
                PrintNumber(file.get(), jet.real[i], " ");
                PrintNumber(file.get(), jet.imag[i], " ");
                PrintNumber(file.get(), jet.magnitude[i], " ");
                PrintNumber(file.get(), jet.phase[i], "\n");
            }
        }
    }
}
