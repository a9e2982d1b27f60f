/*
 * Turns a hand-marked rectangle into a crop and a feature record by running the detector on that
 * rectangle alone. The outer function turns away unusable input first; the inner one wraps the
 * bitmap, passes the rectangle in as a ready-made result and hands what the detector leaves there
 * to the feature extraction. Failures along this path, including short memory, come back as 0.
 */
#include "ManualFace.h"

#include "FaceDetector.h"
#include "FaceFeatureExtraction.h"
#include "FaceImageOps.h"

#include "xImage.h"

#include <opencv2/core.hpp>

#include <new>

namespace {

bool InsidePicture(int left, int top, int right, int bottom, int width, int height)
{
    if (left < 0 || top < 0 || right < 0 || bottom < 0)
        return false;
    return right - left <= width && bottom - top <= height && right <= width && left <= width && top <= height
        && bottom <= height;
}

int ExtractFrom(CxImage& picture, int left, int top, int right, int bottom, const FaceModelView& model,
    std::uint8_t* cropBuffer, int& cropLength, RecordCursor& cursor)
{
    const auto width = static_cast<int>(picture.GetWidth());
    const auto height = static_cast<int>(picture.GetHeight());
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
    // step of 16.
    const WorkingPicture working(
        BottomUpPixels{picture.GetBits(0), width, height, (3 * width + 3) / 4 * 4}, width, height);

    // The result carries the marked box in and the findings out, so its count is read again after
    // the call.
    FaceDetectResult result;
    result.count = 1;
    result.faces = {FaceBox{left, top, right, bottom}};
    result.leftEyes = result.rightEyes = result.mouths = {FaceBox{}};
    if (DetectFaces(&working.Buffer(), &result, 1, 0) != 0 || result.count == 0)
        return 0;
    const ExifTexts noExif;
    return ExtractFaceFeatures(
               working.Buffer(), result, 0, kMarkedEyePointOffset, noExif, model, cropBuffer, cropLength, cursor)
        ? 1
        : 0;
}

} // namespace

int ExtractMarkedFace(CxImage& picture, int left, int top, int right, int bottom, std::uint8_t* cropBuffer,
    int& cropLength, RecordCursor& cursor)
{
    const std::optional<FaceModelView> model = LoadedFaceModel();
    if (!model || !picture.IsValid())
        return 0;
    if (!InsidePicture(
            left, top, right, bottom, static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight())))
        return 0;
    // The row step worked out in ExtractFrom assumes three bytes per pixel.
    if (picture.GetBpp() != 24)
        return 0;
    try {
        return ExtractFrom(picture, left, top, right, bottom, *model, cropBuffer, cropLength, cursor);
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const cv::Exception&) {
        // The detector's library reports running out of memory this way.
        return 0;
    }
}
