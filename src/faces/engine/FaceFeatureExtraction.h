#pragma once
// The chain from one detected face to what the catalogue stores: the eye and mouth points, the prepared face,
// the JPEG crop and the feature record. The face search on a picture and the manual face share it.

#include "FaceDetector.h"
#include "FaceFeatureRecord.h"
#include "FaceGraphModel.h"
#include "FaceImagePreparation.h"

#include <cstdint>
#include <optional>

struct FaceModelView {
    const FaceGraph& graphTemplate;
    const FaceGraph& model;
    const GaborFilterBank& bank;
};

// The program's model once start-up has loaded it.
std::optional<FaceModelView> LoadedFaceModel();

// The picture's camera model and shooting time as its Exif block gives them; all zero when it has none.
struct ExifTexts {
    char cameraModel[40] = {};
    char dateTime[20] = {};
};

// Where the two points of each eye lie against the eye box's centre (left + width / 2, top + 0.54 x height):
// the face search takes them half a pixel further up and left than the manual face.
constexpr double kSearchEyePointOffset = -1;
constexpr double kMarkedEyePointOffset = -0.5;

// The two points of an eye box with the given offset, and the mouth point of a mouth box, in picture pixels.
EyePoints EyePointsOf(const FaceBox& eye, double offset);
FacePoint MouthPointOf(const FaceBox& mouth);

// Face `index` of the detector's result on `picture`: writes the JPEG crop into cropBuffer (which holds the
// crop's pixels first, kFaceCropPixelBytes) and its length into cropLength, and builds the record under the
// cursor. False, with the face left out, when an eye is missing, the face cannot be prepared or the crop
// cannot be encoded; the buffers may then hold partial data.
bool ExtractFaceFeatures(const ImageBuffer& picture, const FaceDetectResult& result, int index, double eyePointOffset,
    const ExifTexts& exif, const FaceModelView& model, std::uint8_t* cropBuffer, int& cropLength, RecordCursor& cursor);

// Where the face's eyes and mouth are, in picture pixels.
struct FaceLandmarkPoints {
    EyePoints leftEye;
    EyePoints rightEye;
    FacePoint mouth;
};

// The same chain for a face whose points the caller placed itself: false when the face cannot be prepared or the
// crop cannot be encoded.
bool ExtractFaceFeatures(const ImageBuffer& picture, const FaceBox& face, FaceLandmarkPoints points,
    const ExifTexts& exif, const FaceModelView& model, std::uint8_t* cropBuffer, int& cropLength, RecordCursor& cursor);
