/*
 * Turns one 24-bit picture into boxes for faces, eyes and mouths. DetectFaces first checks the
 * buffer, then wraps the caller's pixels in an image header and collects face records, either from
 * the cascade search and its pruning or from the rectangle the caller marked. From there both
 * modes share one path: each record gets its eyes, then its mouth, and the skin test decides which
 * records reach the result. Refusals return before the result is written. The face cascade
 * outlives the call, one per thread.
 */
#include "FaceDetector.h"

#include "BuiltInCascades.h"
#include "DetectedFace.h"
#include "FaceCandidates.h"
#include "FaceParts.h"
#include "FaceSkin.h"
#include "HaarDetect.h"
#include "KeptMatrix.h"
#include "OpenCvHandles.h"

#include <opencv2/imgproc/imgproc_c.h>

#include <algorithm>

namespace {

constexpr int kMinPictureSide = 30; // pictures this narrow or low are not searched
constexpr int kMinGivenFaceSide = 30; // a marked rectangle must be larger than this
constexpr double kFaceScaleFactor = 1.1;
constexpr int kFaceMinNeighbours = 2;
constexpr int kFaceMinWindow = 28;

bool IsSearchable(const ImageBuffer* image)
{
    if (!image || !image->pixels || image->bytesPerPixel != 3)
        return false;
    if (image->width <= kMinPictureSide || image->height <= kMinPictureSide)
        return false;
    // The factors are widened to 64 bits before multiplying, so a huge width cannot wrap round and
    // pass. The limit works out at 8421504 pixels: 4000 x 2000 is accepted, 4000 x 2200 is not. A
    // negative stride fails here too.
    return image->stride >= 3 * static_cast<long long>(image->width)
        && static_cast<long long>(image->width) * image->height <= kMaxDetectionPixels;
}

ImageHeaderPtr WrapPixels(const ImageBuffer& image)
{
    ImageHeaderPtr picture(cvCreateImageHeader(CvSize{image.width, image.height}, IPL_DEPTH_8U, 3));
    // The header only points at the caller's pixels, so they must stay valid for as long as the
    // returned picture is used.
    cvSetData(picture.get(), image.pixels, image.stride);
    return picture;
}

// The marked rectangle as a face record, when it lies inside the picture (off its last column and row) and is
// larger than the smallest face.
std::optional<DetectedFace> GivenFace(const ImageBuffer& image, const FaceDetectResult& result)
{
    if (result.faces.empty())
        return std::nullopt;
    const FaceBox& box = result.faces.front();
    const auto within = [](int value, int limit) { return 0 <= value && value < limit - 1; };
    if (!within(box.left, image.width) || !within(box.right, image.width) || !within(box.top, image.height)
        || !within(box.bottom, image.height) || box.right - box.left <= kMinGivenFaceSide
        || box.bottom - box.top <= kMinGivenFaceSide)
        return std::nullopt;
    DetectedFace face{};
    // The marked right and bottom are the last column and row, hence the + 1: left 10 and right 50
    // give a width of 41, which ToFaceBox later writes back as right 51.
    face.face = CvRect{box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1};
    return face;
}

// The face cascade of this thread, kept from picture to picture: the stages it bound at each scale serve the next
// picture of the same size.
CvHaarClassifierCascade* ThreadFaceCascade()
{
    // Built on the thread's first search. The search binds stages into the cascade, so two threads
    // must not work with the same one.
    thread_local const HaarCascadePtr cascade = BuildFaceCascade();
    return cascade.get();
}

std::vector<DetectedFace> SearchFaces(const IplImage* picture, int sleepMs)
{
    CvHaarClassifierCascade* cascade = ThreadFaceCascade();
    CKeptMatrix grey(KeptBlockKind::GreyPicture, picture->height, picture->width, CV_8UC1);
    cvCvtColor(picture, grey.Get(), CV_BGR2GRAY);
    MemStoragePtr storage(cvCreateMemStorage(0));
    const CvSeq* detections = cvHaarDetectObjects(picture, grey.Get(), cascade, storage.get(), kFaceScaleFactor,
        kFaceMinNeighbours, CV_HAAR_DO_CANNY_PRUNING, kFaceMinWindow, kFaceMinWindow, sleepMs);
    // The detected sequence lives in `storage` and goes with it, so the candidates are copied out
    // before the function returns.
    std::vector<CvAvgComp> candidates(detections->total);
    if (!candidates.empty())
        cvCvtSeqToArray(detections, candidates.data());

    std::vector<DetectedFace> faces;
    for (const CvAvgComp& candidate : PruneFaceCandidates(candidates)) {
        DetectedFace face{};
        face.face = candidate.rect;
        faces.push_back(face);
    }
    return faces;
}

FaceBox ToFaceBox(const CvRect& r)
{
    return FaceBox{r.x, r.y, r.x + r.width, r.y + r.height};
}

void ClearEntries(std::vector<FaceBox>& boxes, int count)
{
    // The array grows when it is too short but is not shrunk, so entries from `count` on keep what
    // the caller had there.
    if (static_cast<int>(boxes.size()) < count)
        boxes.resize(count);
    std::fill_n(boxes.begin(), count, FaceBox{});
}

// Every face must pass the skin test; the survivors are written from entry 0 on and the rest stay zero.
void WriteFaceDetectResult(const ImageBuffer& image, const std::vector<DetectedFace>& faces, FaceDetectResult& result)
{
    result.count = static_cast<int>(faces.size());
    if (result.count == 0)
        return;
    // In given-rectangle mode this wipes the marked rectangle, which is why GivenFace has to copy
    // it into a face record beforehand.
    for (auto* boxes : {&result.faces, &result.leftEyes, &result.rightEyes, &result.mouths})
        ClearEntries(*boxes, result.count);
    int written = 0;
    for (const DetectedFace& face : faces) {
        // A rejected face leaves no gap, since `written` advances for survivors only. With three
        // faces and the second rejected, entries 0 and 1 hold the first and third, entry 2 stays
        // zero and count ends at 2.
        if (!CheckFaceSkin(image, face)) {
            --result.count;
            continue;
        }
        result.faces[written] = ToFaceBox(face.face);
        result.leftEyes[written] = ToFaceBox(face.leftEye);
        result.rightEyes[written] = ToFaceBox(face.rightEye);
        result.mouths[written] = ToFaceBox(face.mouth);
        ++written;
    }
}

} // namespace

int DetectFaces(const ImageBuffer* image, FaceDetectResult* result, int useGivenRectangle, int sleepMs)
{
    if (!IsSearchable(image) || !result)
        return -1;
    const ImageHeaderPtr picture = WrapPixels(*image);

    std::vector<DetectedFace> faces;
    if (useGivenRectangle) {
        const std::optional<DetectedFace> given = GivenFace(*image, *result);
        if (!given)
            return 1;
        faces.push_back(*given);
    } else {
        faces = SearchFaces(picture.get(), sleepMs);
    }
    for (DetectedFace& face : faces) {
        LocateEyes(picture.get(), face, useGivenRectangle);
        LocateMouth(picture.get(), face);
    }
    WriteFaceDetectResult(*image, faces, *result);
    return 0;
}
