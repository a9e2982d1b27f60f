/*
 * Takes a detected or hand-marked face through to its JPEG crop and its feature record. The
 * overload with an index turns the detector's boxes into eye and mouth points and hands over to
 * the one with ready points, which prepares the face, encodes the crop and builds the record in
 * that order. Any failure before the record is begun returns false and leaves the cursor
 * untouched.
 */
#include "FaceFeatureExtraction.h"

#include "FaceGraphFit.h"

#include "xImage.h"

std::optional<FaceModelView> LoadedFaceModel()
{
    // The flag is read with acquire ordering before the three pointers are dereferenced, so a
    // release store made after filling them makes the objects visible here. The view holds
    // references only and must not outlive the model.
    if (g_faceModelLoaded.load(std::memory_order_acquire) == 0)
        return std::nullopt;
    return FaceModelView{*g_faceGraphTemplate, *g_faceGraphModel, *g_gaborFilterBank};
}

namespace {

int Width(const FaceBox& box)
{
    return box.right - box.left + 1;
}

int Height(const FaceBox& box)
{
    return box.bottom - box.top + 1;
}

} // namespace

EyePoints EyePointsOf(const FaceBox& eye, double offset)
{
    const int halfWidth = Width(eye) / 2; // whole pixels
    // For a box from (10, 20) to (30, 30) and offset -1, Width is 21 and Height 11, so the first
    // point is (10 + 10 - 1, 20 + 5.94 - 1) = (19, 24.94) and the second (20, 25.94).
    const FacePoint a{eye.left + halfWidth + offset, eye.top + 0.54 * Height(eye) + offset};
    return EyePoints{a, FacePoint{a.x + 1, a.y + 1}};
}

FacePoint MouthPointOf(const FaceBox& mouth)
{
    const int halfWidth = Width(mouth) / 2; // whole pixels
    return FacePoint{static_cast<double>(mouth.left + halfWidth), mouth.top + 0.55 * Height(mouth)};
}

bool ExtractFaceFeatures(const ImageBuffer& picture, const FaceDetectResult& result, int index, double eyePointOffset,
    const ExifTexts& exif, const FaceModelView& model, std::uint8_t* cropBuffer, int& cropLength, RecordCursor& cursor)
{
    const FaceBox& leftEye = result.leftEyes[index];
    const FaceBox& rightEye = result.rightEyes[index];
    // An eye that was not found is an all-zero box, for which Width gives 1 and not 0.
    if (Width(leftEye) <= 1 || Width(rightEye) <= 1)
        return false;
    const FaceLandmarkPoints points{EyePointsOf(leftEye, eyePointOffset), EyePointsOf(rightEye, eyePointOffset),
        MouthPointOf(result.mouths[index])};
    return ExtractFaceFeatures(picture, result.faces[index], points, exif, model, cropBuffer, cropLength, cursor);
}

bool ExtractFaceFeatures(const ImageBuffer& picture, const FaceBox& faceBox, FaceLandmarkPoints points,
    const ExifTexts& exif, const FaceModelView& model, std::uint8_t* cropBuffer, int& cropLength, RecordCursor& cursor)
{
    // The preparation and the graph fit share this variable. The fit reads it as a point of the
    // aligned face, so the preparation must come first.
    FacePoint& mouth = points.mouth;
    RegionHistogram histogram;
    const std::optional<DoubleMatrix> face
        = PrepareFaceImage(picture, faceBox, points.leftEye, points.rightEye, mouth, cropBuffer, histogram);
    if (!face)
        return false;
    if (!CxImage().IppEncode(cropBuffer, kFaceCropSide, kFaceCropSide, 3, &cropLength))
        return false;
    cursor.length = 0;
    // The record has no gaps to fill in later, so the order of these calls sets its layout: 2
    // constant bytes, 40 bytes of Exif text, then the graph from offset 42.
    BeginFeatureRecord(cursor);
    AppendExifToFeatureRecord(cursor, exif.cameraModel, exif.dateTime);
    FitFaceGraph(*face, model.graphTemplate, model.model, model.bank, cursor, mouth, histogram);
    return true;
}
