// The face search on one picture file: CPictureFile::SearchFaces and its helpers.

#include "PictureFile.h"

#include "ExifReader.h"
#include "FaceDetector.h"
#include "FaceFeatureExtraction.h"
#include "FaceImageOps.h"
#include "FaceImagePreparation.h"
#include "FileBytes.h"
#include "FileSystem.h"
#include "RegionHistogram.h"
#include "Sync.h"
#include "Unicode.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <vector>

// KeepFaces hands both buffers to ExtractFaceFeatures without their sizes, so the sizes in the
// header have to match the extraction's own constants.
static_assert(kFaceFeatureBytes == kFeatureRecordCapacity && kFaceCropBytes == kFaceCropPixelBytes);

namespace {

constexpr int kSecondPassMinFaces = 5;
constexpr float kSecondPassMaxFactor = 0.9f;
constexpr int kSecondPassMaxFaceWidth = 50;
// On a one-processor machine while the scanner works in the background: the detector's wait per scale step,
// longer for pictures of 2 MB of pixels and more.
constexpr DWORD kLargeDecodedSize = 2097152;
constexpr int kLargePictureSleepMs = 100;
constexpr int kSmallPictureSleepMs = 20;

int PaddedStride(int width)
{
    return (3 * width + 3) / 4 * 4;
}

int NarrowestFace(const FaceDetectResult& result)
{
    int narrowest = 2000;
    for (int i = 0; i < result.count; ++i)
        narrowest = std::min(narrowest, result.faces[i].right - result.faces[i].left);
    return narrowest;
}

LONG ToFullSize(int value, int full, int working)
{
    // Widened before multiplying, then rounded toward zero: 333 in a working width of 1280 becomes
    // 333 * 4000 / 1280 = 1040 at a full width of 4000.
    return static_cast<LONG>(static_cast<long long>(value) * full / working);
}

} // namespace

ExifTexts CPictureFile::ReadExifTexts(const std::string& path)
{
    ExifTexts texts;
    ExifInfo info{};
    CExifReader reader(&info);
    // The result can be ignored: info starts as zeros, so a file that cannot be opened gives empty
    // texts.
    ReadExifSections(reader, path, 1);
    std::memcpy(texts.cameraModel, info.cameraModel, sizeof texts.cameraModel);
    std::memcpy(texts.dateTime, info.dateTime, sizeof texts.dateTime);
    return texts;
}

bool CPictureFile::ReadExifSections(CExifReader& reader, const std::string& path, int flags)
{
    CPictureFileHandle handle(path.c_str());
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        handle.IsOpen() ? ::fdopen(handle.Handle(), "rb") : nullptr, std::fclose);
    if (!file)
        return false;
    // The stream closes the descriptor now.
    handle.Release();
    return reader.ReadJpegSections(file.get(), flags);
}

CPictureFile::FaceSearchScale CPictureFile::FaceSearchSize(int width, int height, int maxWidth)
{
    float factor = 1.0f;
    if (width > maxWidth)
        factor = static_cast<float>(maxWidth) / static_cast<float>(width);
    // The single-precision factor times the side in double precision: 1281 pixels at 1280 / 1281 give 1279.
    const auto scaled = [&](int side) { return static_cast<int>(side * static_cast<double>(factor)); };
    const auto fits = [&] { return static_cast<long long>(scaled(width)) * scaled(height) <= kMaxDetectionPixels; };
    if (!fits()) {
        // Solves width * f * height * f = limit for the factor. Rounding to single precision may
        // land just above it, so the loop steps down one representable value at a time until the
        // product fits.
        const double limit = std::sqrt(static_cast<double>(kMaxDetectionPixels) / width / height);
        factor = std::min(factor, static_cast<float>(limit));
        while (!fits())
            factor = std::nextafter(factor, 0.0f);
    }
    return FaceSearchScale{factor, scaled(width), scaled(height)};
}

bool CPictureFile::NeedsSecondFaceSearchPass(const FaceDetectResult& firstPass, float firstPassFactor)
{
    // A picture 4000 pixels wide is reduced to 0.32 or less, so 5 faces with the narrowest 40 wide
    // ask for a second pass. A factor of 0.9 or more never does, whatever the faces.
    return firstPass.count >= kSecondPassMinFaces && firstPassFactor < kSecondPassMaxFactor
        && NarrowestFace(firstPass) < kSecondPassMaxFaceWidth;
}

void CPictureFile::CheckFaceBelow(BYTE* record, const FaceDetectResult& result, int k)
{
    const FaceBox& f = result.faces[k];
    const int fw = f.right - f.left + 1;
    const int fh = f.bottom - f.top + 1;
    for (int i = 0; i < result.count; ++i) {
        if (i == k)
            continue;
        const FaceBox& g = result.faces[i];
        const int gw = g.right - g.left + 1;
        const int gh = g.bottom - g.top + 1;
        const double d = std::abs((f.left + f.right) / 2 - (g.left + g.right) / 2);
        // Both widths have to be cleared: with centres 50 apart and faces 100 and 40 wide, 50 is
        // below 0.8 * 100 = 80, so the pair is not side by side.
        if (d >= 0.8 * fw && d >= 0.8 * gw)
            continue; // side by side
        if (g.bottom < f.top)
            continue; // above
        // The gap is negative when the faces overlap, which passes too. Faces 100 and 60 high may
        // be up to 150 apart. One such face is enough, so the search ends.
        if (g.top - f.bottom <= 1.5 * std::max(fh, gh)) {
            ClearRecordHistogramFlags(std::span<BYTE>(record, kFeatureRecordLength));
            return;
        }
    }
}

// The count goes with the arrays, so the getters never offer entries that are gone. The picture's
// number and size stay.
void CPictureFile::ReleaseFaces()
{
    m_faceBoxes.reset();
    m_featureSlots.reset();
    m_cropSlots.reset();
    m_faceCount = 0;
}

namespace {

// The picture decoded with its longer side no shorter than `side` where it is longer: a JPEG through the
// decoder's own reduction, which costs a fraction of a whole decode (the working picture's linear resize does
// the rest); any other picture whole, once.
bool DecodeAtLeast(CxImage& picture, DWORD type, const std::string& path, int side)
{
    // A JPEG is decoded anew on each call, as the second pass may need more pixels than the first
    // reduction kept; another type reuses the whole picture that ReadPictureSize loaded.
    if (type == kImageTypeJpg)
        return picture.LoadReduced(path.c_str(), type, side);
    return picture.IsValid() || picture.Load(path.c_str(), type);
}

// The size of the picture in the file: a JPEG's from its head, any other's by decoding it.
bool ReadPictureSize(CxImage& picture, DWORD type, const std::string& path, int& width, int& height)
{
    picture.Startup(type, path.c_str(), 0);
    if (type == kImageTypeJpg) {
        int length = 0;
        picture.ReadIppThumb(&length);
    } else if (!picture.Load(path.c_str(), type)) {
        return false;
    }
    width = static_cast<int>(picture.GetSrcWidth());
    height = static_cast<int>(picture.GetSrcHeight());
    return width > 0 && height > 0;
}

} // namespace

bool CPictureFile::SearchFaces(int pictureId, const CString& path, BOOL yieldOnSingleCpu)
{
    // Returns before the old result is cleared: without a model or with face buffers off, the
    // previous picture's number and faces stay.
    if (!LoadedFaceModel() || m_faceBuffersEnabled == FALSE)
        return true;
    m_pictureId = pictureId;
    // Cleared before the checks that follow, so that an early return cannot leave the last
    // picture's faces under the new number.
    ReleaseFaces();
    if (!m_featureBuffer || !m_cropBuffer)
        return false;
    if (!PathExists(path))
        return true;
    CString extension;
    ExtensionOf(path, &extension);
    extension.MakeLower();
    if (extension.IsEmpty())
        return true;
    const auto type = static_cast<DWORD>(ImageTypeFromExtension(extension));
    const std::string narrowPath = WideToUtf8(path);

    try {
        CxImage picture(kImageTypeNone);
        if (!ReadPictureSize(picture, type, narrowPath, m_sourceWidth, m_sourceHeight))
            return true;
        SearchPicture(picture, type, narrowPath, yieldOnSingleCpu);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const cv::Exception&) {
        // The detector's library reports running out of memory this way.
    }
    ReleaseFaces();
    return false;
}

std::unique_ptr<WorkingPicture> CPictureFile::DecodeWorkingPicture(
    CxImage& picture, DWORD type, const std::string& path, const FaceSearchScale& scale)
{
    // An 8-bit picture ends here too, because the pixels are handed on as rows of 3 bytes each.
    if (!DecodeAtLeast(picture, type, path, std::max(scale.width, scale.height)) || picture.GetBpp() / 8 != 3)
        return nullptr;
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    return std::make_unique<WorkingPicture>(
        BottomUpPixels{picture.GetBits(0), width, height, PaddedStride(width)}, scale.width, scale.height);
}

void CPictureFile::SearchPicture(CxImage& picture, DWORD type, const std::string& path, BOOL yieldOnSingleCpu)
{
    int sleepMs = 0;
    // Compared in bytes of 24-bit pixels: 1000 × 700 makes 2,100,000 and waits 100 ms, 800 × 600
    // makes 1,440,000 and waits 20 ms.
    if (yieldOnSingleCpu != FALSE && GetProcessorCount() == 1)
        sleepMs
            = 3LL * m_sourceWidth * m_sourceHeight >= kLargeDecodedSize ? kLargePictureSleepMs : kSmallPictureSleepMs;

    FaceSearchScale scale = FaceSearchSize(m_sourceWidth, m_sourceHeight, kFirstFaceSearchWidth);
    std::unique_ptr<WorkingPicture> working = DecodeWorkingPicture(picture, type, path, scale);
    if (!working)
        return;
    FaceDetectResult result;
    if (DetectFaces(&working->Buffer(), &result, 0, sleepMs) != 0)
        return;
    if (NeedsSecondFaceSearchPass(result, scale.factor)) {
        // Freed before the larger one is made, so that both are not in memory at once. The first
        // faces go too: if the second pass fails, the picture ends with none.
        working.reset();
        result = FaceDetectResult{};
        scale = FaceSearchSize(m_sourceWidth, m_sourceHeight, kSecondFaceSearchWidth);
        working = DecodeWorkingPicture(picture, type, path, scale);
        if (!working || DetectFaces(&working->Buffer(), &result, 0, 0) != 0)
            return;
    }
    if (result.count > 0)
        KeepFaces(result, working->Buffer(), ReadExifTexts(path));
}

void CPictureFile::KeepFaces(const FaceDetectResult& result, const ImageBuffer& buffer, const ExifTexts& exif)
{
    const int count = result.count;
    auto featureSlots = std::make_unique<FaceFeatureSlot[]>(count);
    // The crop bytes are left unset, which saves clearing 48 KB a face; the lengths still start at
    // 0, and only that many bytes are valid.
    auto cropSlots = std::make_unique_for_overwrite<FaceCropSlot[]>(count);
    auto faceBoxes = std::make_unique<RECT[]>(count);
    const FaceModelView model = *LoadedFaceModel();
    for (int i = 0; i < count; ++i) {
        RecordCursor cursor{0, m_featureBuffer.get()};
        int cropLength = 0;
        // A face that gives no features keeps both lengths at 0 but still gets its box below.
        if (!ExtractFaceFeatures(
                buffer, result, i, kSearchEyePointOffset, exif, model, m_cropBuffer.get(), cropLength, cursor))
            continue;
        cropSlots[i].length = cropLength;
        std::memcpy(cropSlots[i].data, m_cropBuffer.get(), static_cast<std::size_t>(cropLength));
        // Works on the buffer, so it has to come before the copy into the slot.
        CheckFaceBelow(cursor.buffer, result, i);
        featureSlots[i].length = cursor.length;
        std::memcpy(featureSlots[i].data, cursor.buffer, kFaceFeatureBytes);
    }

    // One span per face, empty where there is no record, so that the indexes still match the
    // faces. The spans point into the slots, so what is written through them lands there.
    std::vector<std::span<std::uint8_t>> records(count);
    for (int i = 0; i < count; ++i) {
        if (featureSlots[i].length > 0)
            records[i]
                = std::span<std::uint8_t>(featureSlots[i].data, static_cast<std::size_t>(featureSlots[i].length));
    }
    MarkSimilarRegionHistograms(records);
    for (int i = 0; i < count; ++i) {
        // Each axis is scaled by its own ratio, because the two working sides were rounded down
        // separately.
        const FaceBox& box = result.faces[i];
        faceBoxes[i] = RECT{ToFullSize(box.left, m_sourceWidth, buffer.width),
            ToFullSize(box.top, m_sourceHeight, buffer.height), ToFullSize(box.right, m_sourceWidth, buffer.width),
            ToFullSize(box.bottom, m_sourceHeight, buffer.height)};
    }
    // The members change only after everything that can throw, so the result is there whole or not
    // at all.
    m_featureSlots = std::move(featureSlots);
    m_cropSlots = std::move(cropSlots);
    m_faceBoxes = std::move(faceBoxes);
    m_faceCount = count;
}
