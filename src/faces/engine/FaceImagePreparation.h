#pragma once
// Turns one detected face into what the features are computed from: the 128 x 128 colour crop that the user
// sees, the eye-aligned, contrast-normalised grey face that the face graph is fitted to, and the colour
// histogram of the clothing below the face.

#include "DoubleMatrix.h"
#include "FaceAlignment.h"
#include "FaceDetector.h"
#include "RegionHistogram.h"

#include <cstdint>
#include <optional>

constexpr int kAlignedFaceSide = 128;
constexpr int kFaceCropSide = 128;
constexpr int kFaceCropPixelBytes = kFaceCropSide * kFaceCropSide * 3;
// Where the eye centres land in the aligned face.
constexpr FacePoint kReferenceLeftEye{51.589, 63.94};
constexpr FacePoint kReferenceRightEye{75.154, 63.8357};

// Two points of one eye, whose mean is the eye's centre.
struct EyePoints {
    FacePoint a;
    FacePoint b;
};

// The picture is the detector's (rows from the top) and the face box its result (right and bottom one past).
// Writes the crop (kFaceCropPixelBytes, rows from the top) and the histogram, maps the mouth point into the
// aligned face, and returns the aligned grey face; none when the box is a pixel wide or less, the eye centres
// coincide or lie above one another, or the crop square is empty. The crop and the histogram may be written
// before a failure.
std::optional<DoubleMatrix> PrepareFaceImage(const ImageBuffer& picture, const FaceBox& face, const EyePoints& leftEye,
    const EyePoints& rightEye, FacePoint& mouth, std::uint8_t* crop, RegionHistogram& histogram);

// z-scores against the mean and deviation of the face's middle (rows 35 to 70 %, columns 35 to 65 %), with
// values beyond two deviations compressed tenfold.
void NormalizeFaceContrast(DoubleMatrix& face);

// Scales the outer `width` rows and columns down linearly to 0 at the edge.
void FadeFaceBorder(DoubleMatrix& face, int width);
