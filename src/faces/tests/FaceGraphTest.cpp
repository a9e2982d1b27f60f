/*
 * Covers the face graph from its two text files to its fit on real pictures. The first tests load
 * the filter bank and graph and make sure that damaged files are refused. The next place the mean
 * graph on synthetic faces, where scaling and landmark positions can be calculated. The last runs
 * the whole path on photographs: detection, alignment to a 128 x 128 face, placing of the
 * vertices, then refinement against the stored jets. LoadFaceModel has to run before a test uses
 * the global bank, model or template.
 */
#include "FaceDetector.h"
#include "FaceFeatureExtraction.h"
#include "FaceGraphFit.h"
#include "FaceGraphModel.h"
#include "FaceImagePreparation.h"
#include "TestFaceModel.h"
#include "TestPictures.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace faces_test;

namespace {

// A file that cannot be opened gives an empty text, which the searches in the test then report.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Holds a text in a file for as long as the object lives. The counter gives each object its own
// name, since a bank file and a graph file exist at the same time.
class TempFile {
public:
    explicit TempFile(const std::string& text)
        : m_path((std::filesystem::temp_directory_path() / ("mlt_face_model_" + std::to_string(++s_count) + ".txt"))
                     .string())
    {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path is handed out.
        std::ofstream(m_path) << text;
    }
    ~TempFile() { std::filesystem::remove(m_path); }
    const char* Path() const { return m_path.c_str(); }

private:
    static inline int s_count = 0;
    std::string m_path;
};

std::string ModelFile(const char* name)
{
    return std::string(FaceModelFolder()) + "/" + name;
}

// The text with the first occurrence of `from` after `after` replaced.
std::string Replaced(std::string text, const std::string& from, const std::string& to, std::size_t after = 0)
{
    // If the text is not there, replace throws std::out_of_range after the failed check, so a case
    // can never run on an unchanged file.
    const std::size_t at = text.find(from, after);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(FaceGraphModel, TheModelFilesHoldTheBankAndTheGraphInTheirRoles)
{
    LoadFaceModel();
    ASSERT_EQ(g_gaborFilterBank->filters.size(), 80u);
    // The filters come in pairs of equal wavelength and angle, one with phase 0 and one without.
    // The 80 filters make 40 pairs, matching the 40 entries of a jet. The odd mask size gives each
    // mask a centre pixel.
    for (std::size_t f = 0; f < 80; f += 2) {
        const GaborFilter& even = g_gaborFilterBank->filters[f];
        const GaborFilter& odd = g_gaborFilterBank->filters[f + 1];
        EXPECT_EQ(even.phase, 0);
        EXPECT_NE(odd.phase, 0);
        EXPECT_EQ(even.wavelength, odd.wavelength);
        EXPECT_EQ(even.angle, odd.angle);
        EXPECT_EQ(even.size % 2, 1);
    }
    EXPECT_EQ(g_gaborFilterBank->filters.back().wavelength, 16);
    EXPECT_EQ(g_faceGraphModel->vertices.size(), 25u);
    EXPECT_EQ(g_faceGraphModel->edges.size(), 39u);
    for (int v = kFirstRefinedVertex; v <= kLastRefinedVertex; ++v) {
        EXPECT_GE(g_faceGraphModel->bunches[v].jets.size(), 8u);
        // The jets refer to the bank by plain pointer, so the bank must live at least as long as
        // the model.
        EXPECT_EQ(g_faceGraphModel->bunches[v].jets[0].bank, g_gaborFilterBank.get());
    }
    EXPECT_EQ(g_faceGraphTemplate->vertices.size(), 25u);
    EXPECT_TRUE(g_faceGraphTemplate->bunches[kFirstRefinedVertex].jets.empty());
}

TEST(FaceGraphModel, MissingOrMalformedFilesAreRefused)
{
    const std::string bank = ReadText(ModelFile("w.raw"));
    const std::string graph = ReadText(ModelFile("m.txt"));
    // Replacements that are meant for the jets start searching here, so the same digits earlier in
    // the file are left alone.
    const std::size_t bunches = graph.find("\n0 0\n");
    ASSERT_NE(bunches, std::string::npos);
    struct Case {
        const char* name;
        std::string bank;
        std::string graph;
    };
    // Each case damages one file and leaves the other good. Vertices are numbered 0 to 24, so an
    // edge to 25 leads nowhere; cutting the bank at its last space takes one value off its last
    // line; and a jet length of 41 does not fit the 40 filter pairs.
    const Case cases[] = {
        {"odd filter count", Replaced(bank, "80\n", "79\n"), graph},
        {"even mask size", Replaced(bank, " 25\n", " 24\n"), graph},
        {"five values in a filter line", bank.substr(0, bank.rfind(' ')), graph},
        {"other vertex count", bank, Replaced(graph, "25 39\n", "26 39\n")},
        {"edge to no vertex", bank, Replaced(graph, "\n0 2\n", "\n0 25\n")},
        {"jet of another length", bank, Replaced(graph, "\n40 ", "\n41 ", bunches)},
        {"refined vertex without jets", bank, Replaced(graph, "\n20 ", "\n20 0\n99 ", bunches)},
        {"file ends early", bank, graph.substr(0, graph.size() / 2)},
    };
    for (const Case& c : cases) {
        const TempFile bankFile(c.bank);
        const TempFile graphFile(c.graph);
        std::unique_ptr<FaceGraph> model;
        std::unique_ptr<FaceGraph> graphTemplate;
        std::unique_ptr<GaborFilterBank> filters;
        EXPECT_EQ(LoadFaceGraphModel(&model, &graphTemplate, &filters, bankFile.Path(), graphFile.Path()), -1)
            << c.name;
        // A refusal hands over nothing at all, even if one of the two files was good.
        EXPECT_FALSE(model || graphTemplate || filters) << c.name;
    }
    std::unique_ptr<FaceGraph> model;
    std::unique_ptr<FaceGraph> graphTemplate;
    std::unique_ptr<GaborFilterBank> filters;
    EXPECT_EQ(
        LoadFaceGraphModel(&model, &graphTemplate, &filters, "/nonexistent/w.raw", ModelFile("m.txt").c_str()), -1);
    EXPECT_EQ(
        LoadFaceGraphModel(&model, &graphTemplate, &filters, ModelFile("w.raw").c_str(), "/nonexistent/m.txt"), -1);
    // The same call with both real files succeeds, which shows that the refusals above came from
    // the files and not from the arguments.
    EXPECT_EQ(
        LoadFaceGraphModel(&model, &graphTemplate, &filters, ModelFile("w.raw").c_str(), ModelFile("m.txt").c_str()),
        0);
    FreeFaceGraphModel(&model, &graphTemplate, &filters);
    EXPECT_FALSE(model || graphTemplate || filters);
}

// A model with its mouth line at row 93 and three telling vertices.
FaceGraph ScalingModel()
{
    // The remaining vertices sit at row 40, above the eyes, where scaling does not reach. Vertex 0
    // lies below the eyes near the middle, 1 further out, 2 just above the eye line, and 3 outside
    // the face.
    FaceGraph model;
    model.vertices.assign(25, Vert{64, 40});
    for (int v : kMouthLineVertices)
        model.vertices[v] = Vert{64, 93};
    model.vertices[0] = Vert{60, 80};
    model.vertices[1] = Vert{40, 80};
    model.vertices[2] = Vert{80, 62};
    model.vertices[3] = Vert{200, 130};
    return model;
}

TEST(SearchFaceLandmarks, TheMeanGraphIsScaledBelowTheEyesToTheMouth)
{
    const FaceGraph model = ScalingModel();
    const DoubleMatrix flat(128, 128);
    struct Case {
        double mouthY;
        Vert v0, v1;
    };
    // The expected values follow from an eye line at row 63: a mouth at 99 gives (99 - 63) / (93 -
    // 63) = 1.2, and row 80 moves to 63 + 17 x 1.2 = 83.4. Column 40 moves out from column 51 by
    // the same factor, 51 - 11 x 1.2 = 37.8, while column 60 stays. A mouth at 123 would give 2.0,
    // so 1.5 is used and the row becomes 88.5.
    const Case cases[] = {
        {93.7, {60, 80}, {40, 80}}, // truncated to 93: the model's own line, scale 1
        {99, {60, 83.4}, {37.8, 83.4}}, // scale 1.2
        {123, {60, 88.5}, {34.5, 88.5}}, // 2.0, held at 1.5
    };
    for (const Case& c : cases) {
        std::vector<Vert> vertices;
        SearchFaceLandmarks(vertices, model, flat, FacePoint{50, c.mouthY});
        EXPECT_NEAR(vertices[0].x, c.v0.x, 1e-9) << c.mouthY;
        EXPECT_NEAR(vertices[0].y, c.v0.y, 1e-9) << c.mouthY;
        EXPECT_NEAR(vertices[1].x, c.v1.x, 1e-9) << c.mouthY;
        EXPECT_NEAR(vertices[1].y, c.v1.y, 1e-9) << c.mouthY;
        EXPECT_EQ(vertices[2].x, 80); // above the eye line
        EXPECT_EQ(vertices[2].y, 62);
        EXPECT_EQ(vertices[3].x, 127); // clamped to the face
        EXPECT_EQ(vertices[3].y, 127);
        // A flat face has no brightness step: no landmark.
        EXPECT_EQ(vertices[kForeheadLandmark].x, -1);
        EXPECT_EQ(vertices[kLeftLandmark].y, -1);
    }
}

// Column `column` brightens by one step at `row`: -1 above, 0 on it, +1 below (times `height`).
void AddStep(DoubleMatrix& face, int column, int row, double height)
{
    // Adds to what is there, so steps in one column pile up and a later call can strengthen an
    // earlier one.
    for (int y = 0; y < face.Rows(); ++y)
        face(column, y) += y < row ? -height : y == row ? 0 : height;
}

TEST(SearchFaceLandmarks, EachLandmarkIsTheLowestBrightnessStepAboveTheEyes)
{
    DoubleMatrix face(128, 128);
    AddStep(face, 48, 50, 1);
    AddStep(face, 48, 30, 1);
    AddStep(face, 64, 20, 2); // above the searched rows
    AddStep(face, 79, 40, 0.7); // too weak: 3 x 1.4 = 4.2
    std::vector<Vert> vertices;
    SearchFaceLandmarks(vertices, ScalingModel(), face, FacePoint{50, 93});
    // Column 48 has steps at rows 50 and 30, and the lower one is taken.
    EXPECT_EQ(vertices[kLeftLandmark].x, 48);
    EXPECT_EQ(vertices[kLeftLandmark].y, 50);
    EXPECT_EQ(vertices[kForeheadLandmark].x, -1);
    EXPECT_EQ(vertices[kRightLandmark].x, -1);
    // The step now runs from -0.9 to 0.9, and 3 x 1.8 = 5.4 is enough where 4.2 was not. The
    // search reuses the same vector, so it must also overwrite the -1 left by the first run.
    AddStep(face, 79, 40, 0.2);
    SearchFaceLandmarks(vertices, ScalingModel(), face, FacePoint{50, 93});
    EXPECT_EQ(vertices[kRightLandmark].x, 79);
    EXPECT_EQ(vertices[kRightLandmark].y, 40);
}

// The aligned face together with its mouth point, the two inputs SearchFaceLandmarks needs besides
// the model.
struct AlignedFace {
    DoubleMatrix face;
    FacePoint mouth;
};

// The pipeline up to the aligned face, on the widest face of the picture.
std::optional<AlignedFace> AlignLargestFace(cv::Mat& picture)
{
    const ImageBuffer image = BufferOf(picture);
    FaceDetectResult result;
    // Detection that fails and detection that finds nobody both give an empty optional, which the
    // calling test reports with the picture's name.
    if (DetectFaces(&image, &result, 0, 0) != 0 || result.count == 0)
        return std::nullopt;
    FacePoint mouth = MouthPointOf(result.mouths[0]);
    // PrepareFaceImage needs a crop buffer of this size and a histogram to write to; neither is
    // used afterwards.
    std::vector<std::uint8_t> crop(kFaceCropPixelBytes);
    RegionHistogram histogram;
    std::optional<DoubleMatrix> face
        = PrepareFaceImage(image, result.faces[0], EyePointsOf(result.leftEyes[0], kSearchEyePointOffset),
            EyePointsOf(result.rightEyes[0], kSearchEyePointOffset), mouth, crop.data(), histogram);
    if (!face)
        return std::nullopt;
    return AlignedFace{std::move(*face), mouth};
}

// Extracts the jet at one point and returns its best match among the bunch's jets, since the bunch
// holds variants and one good match is enough. An empty bunch gives 0.
double BestSimilarity(const Vert& at, const JetBunch& bunch, const DoubleMatrix& face)
{
    const GaborJet jet = ExtractGaborJet(at.x, at.y, face, *g_gaborFilterBank);
    double best = 0;
    for (const GaborJet& model : bunch.jets)
        best = std::max(best, JetSimilarityWithDisplacement(model, jet).similarity);
    return best;
}

TEST(FitFaceGraph, RefinementConvergesOnTheModelsFacesAndNotOnANonFace)
{
    LoadFaceModel();
    const FaceGraph& model = *g_faceGraphModel;
    for (const char* name : {"astronaut.png", "officer.png"}) {
        cv::Mat picture = LoadTestPicture(name);
        const std::optional<AlignedFace> aligned = AlignLargestFace(picture);
        ASSERT_TRUE(aligned) << name;
        std::vector<Vert> start;
        SearchFaceLandmarks(start, model, aligned->face, aligned->mouth);
        for (int v = kFirstRefinedVertex; v <= kLastRefinedVertex; ++v) {
            // Pushed off by 2.8 pixels, one step brings the vertex back most of the way to where its bunch was
            // taken.
            Vert moved{start[v].x + 2, start[v].y - 2};
            // Refinement moves the vertex in place. The start is off by 2 in each direction, about
            // 2.8 pixels, and a single step must bring it within 1.7.
            RefineVertexWithBunch(moved, model.bunches[v], aligned->face, *g_gaborFilterBank);
            EXPECT_LT(std::hypot(moved.x - start[v].x, moved.y - start[v].y), 1.7) << name << " vertex " << v;
            EXPECT_GT(BestSimilarity(start[v], model.bunches[v], aligned->face), 0.95) << name << " vertex " << v;
        }
    }

    // A cat, aligned by where a face's eyes would be: the bunches find nothing alike.
    cv::Mat cat = LoadTestPicture("cat.png");
    const ImageBuffer image = BufferOf(cat);
    FacePoint mouth{100, 150};
    std::vector<std::uint8_t> crop(kFaceCropPixelBytes);
    RegionHistogram histogram;
    const std::optional<DoubleMatrix> face = PrepareFaceImage(image, FaceBox{50, 50, 150, 150},
        EyePoints{{80, 90}, {81, 91}}, EyePoints{{120, 90}, {121, 91}}, mouth, crop.data(), histogram);
    // Alignment works on the cat as well, because it relies on the eye points given by hand. That
    // this is no face shows only in the similarities.
    ASSERT_TRUE(face);
    std::vector<Vert> start;
    SearchFaceLandmarks(start, model, *face, mouth);
    double total = 0;
    for (int v = kFirstRefinedVertex; v <= kLastRefinedVertex; ++v)
        total += BestSimilarity(start[v], model.bunches[v], *face);
    // The mean over the five refined vertices stays below 0.8, while on the faces above each
    // vertex alone exceeds 0.95.
    EXPECT_LT(total / 5, 0.8);
}

} // namespace
