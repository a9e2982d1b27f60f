// The mouth cascade was trained on smiles: on a closed, neutral mouth it may find nothing, and the mouth then
// becomes a square estimated from the face box. These tests count how often that happens on the faces the
// model was made from, and show what such a face goes through: the skin test around the square, and the
// graph scaled to the square's centre.

#include "FaceDetector.h"
#include "FaceFeatureExtraction.h"
#include "FaceFeatureRecord.h"
#include "FaceImagePreparation.h"
#include "FaceParts.h"
#include "FaceSkin.h"
#include "TestFaceModel.h"
#include "TestPictures.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace faces_test;

namespace {

// The square that stands in for a mouth the cascade did not find.
FaceBox EstimatedMouth(const FaceBox& face)
{
    DetectedFace record{};
    record.face = CvRect{face.left, face.top, face.right - face.left, face.bottom - face.top};
    ChooseMouth({}, record);
    const CvRect& m = record.mouth;
    return FaceBox{m.x, m.y, m.x + m.width, m.y + m.height};
}

bool SameBox(const FaceBox& a, const FaceBox& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The photograph, mirrored, and both at 0.9 and 1.1 times their size, as the model maker takes them.
std::vector<cv::Mat> Variants(const cv::Mat& photograph)
{
    cv::Mat mirrored;
    cv::flip(photograph, mirrored, 1);
    std::vector<cv::Mat> variants{photograph, mirrored};
    for (double factor : {0.9, 1.1}) {
        for (int i = 0; i < 2; ++i) {
            cv::Mat scaled;
            cv::resize(variants[i], scaled, cv::Size(), factor, factor, factor < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
            variants.push_back(scaled);
        }
    }
    return variants;
}

struct MouthCount {
    int faces = 0;
    int estimated = 0;
    // Faces whose mouth, put in the estimated square instead, still pass the skin test and get a record.
    int keptWithEstimate = 0;
    // The largest distance between the found and the estimated mouth point in the aligned face.
    double largestShift = 0;
};

// The mouth point in the aligned face and the record of face i with the given mouth box.
struct Features {
    bool complete = false;
    FacePoint mouth{0, 0};
};

Features FeaturesWithMouth(const ImageBuffer& image, FaceDetectResult result, int i, const FaceBox& mouth)
{
    result.mouths[i] = mouth;
    std::vector<std::uint8_t> crop(kFaceCropPixelBytes);
    std::vector<std::uint8_t> record(kFeatureRecordCapacity);
    RecordCursor cursor{0, record.data()};
    int cropLength = 0;
    const ExifTexts noExif;
    Features features;
    features.complete = ExtractFaceFeatures(image, result, i, kSearchEyePointOffset, noExif, *LoadedFaceModel(),
                            crop.data(), cropLength, cursor)
        && cursor.length == kFeatureRecordLength;
    // Where the mouth point lands in the aligned face, which scales the graph below the eyes.
    const EyePoints left = EyePointsOf(result.leftEyes[i], kSearchEyePointOffset);
    const EyePoints right = EyePointsOf(result.rightEyes[i], kSearchEyePointOffset);
    const auto t = EyeAlignmentTransform({(left.a.x + left.b.x) / 2, (left.a.y + left.b.y) / 2},
        {(right.a.x + right.b.x) / 2, (right.a.y + right.b.y) / 2}, kReferenceLeftEye, kReferenceRightEye);
    features.mouth = ApplyAffine(*t, MouthPointOf(mouth));
    return features;
}

DetectedFace RecordOf(const FaceDetectResult& result, int i, const FaceBox& mouth)
{
    const auto rect = [](const FaceBox& b) { return CvRect{b.left, b.top, b.right - b.left, b.bottom - b.top}; };
    return DetectedFace{rect(result.faces[i]), rect(result.leftEyes[i]), rect(result.rightEyes[i]), rect(mouth)};
}

MouthCount CountEstimatedMouths(const char* name)
{
    LoadFaceModel();
    MouthCount count;
    for (cv::Mat& picture : Variants(LoadTestPicture(name))) {
        const ImageBuffer image = BufferOf(picture);
        FaceDetectResult result;
        if (DetectFaces(&image, &result, 0, 0) != 0)
            continue;
        for (int i = 0; i < result.count; ++i) {
            ++count.faces;
            const FaceBox estimate = EstimatedMouth(result.faces[i]);
            if (SameBox(result.mouths[i], estimate))
                ++count.estimated;
            const Features found = FeaturesWithMouth(image, result, i, result.mouths[i]);
            const Features estimated = FeaturesWithMouth(image, result, i, estimate);
            if (CheckFaceSkin(image, RecordOf(result, i, estimate)) && estimated.complete)
                ++count.keptWithEstimate;
            count.largestShift = std::max(
                count.largestShift, std::hypot(found.mouth.x - estimated.mouth.x, found.mouth.y - estimated.mouth.y));
        }
    }
    return count;
}

TEST(NeutralMouth, HowOftenTheMouthIsEstimatedAndWhatAnEstimatedMouthGivesThen)
{
    const MouthCount closed = CountEstimatedMouths("officer.png");
    const MouthCount smiling = CountEstimatedMouths("astronaut.png");
    std::printf("closed mouth: %d of %d faces estimated, %d kept with the estimate, mouth moved up to %.1f pixels; "
                "smiling: %d of %d, %d kept, %.1f pixels\n",
        closed.estimated, closed.faces, closed.keptWithEstimate, closed.largestShift, smiling.estimated, smiling.faces,
        smiling.keptWithEstimate, smiling.largestShift);
    ASSERT_GT(closed.faces, 0);
    ASSERT_GT(smiling.faces, 0);
    // With the estimated square in place of the mouth, every face still passes the skin test and gets its
    // record; its mouth point, which scales the graph, moves by a few pixels of the aligned face at most.
    EXPECT_EQ(closed.keptWithEstimate, closed.faces);
    EXPECT_EQ(smiling.keptWithEstimate, smiling.faces);
    EXPECT_LT(closed.largestShift, 8);
    EXPECT_LT(smiling.largestShift, 8);
}

} // namespace
