/*
 * Fetches a JPEG by its web address, from the cache or by download, finds the faces in it and
 * keeps a feature record, a crop and a box for each. LoadPicture settles which file is held;
 * DetectFaces then decodes that file again at a working size and hands the result to KeepFaces.
 * The face model is loaded once at construction, and without it no search takes place. Loading or
 * releasing a picture leaves the faces of the last search in place until DetectFaces or ClearFaces
 * removes them. The working buffers are shared by all faces, so one object can run only one search
 * at a time.
 */
#include "FacePicture.h"

#include "FaceDetector.h"
#include "FaceImageOps.h"
#include "FileSystem.h"
#include "Sync.h"
#include "Unicode.h"
#include "WebAddress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <opencv2/core.hpp>
#include <thread>

namespace {

constexpr std::size_t kMaxPictureBytes = std::size_t{32} << 20;
constexpr int kDownloadMilliseconds = 20000;
constexpr int kDownloadSilenceMilliseconds = 10000;

// Both edges belong to the box: left 10 and right 19 give 10. A box with equal edges therefore has
// width 1, which KeepFaces treats as no usable eye.
int BoxWidth(const FaceBox& box)
{
    return box.right - box.left + 1;
}

int BoxHeight(const FaceBox& box)
{
    return box.bottom - box.top + 1;
}

// heightShare runs from the top edge: for top 10, bottom 19 and a share of 0.54 the result is
// 15.4.
FacePoint BoxCentre(const FaceBox& box, double heightShare)
{
    return {box.left + BoxWidth(box) * 0.5, box.top + BoxHeight(box) * heightShare};
}

// Multiplies before dividing to keep precision, and rounds down: 100 in a working width of 320
// becomes 500 in a picture 1600 wide. The value must not be negative, the working size not zero,
// and the product must fit an unsigned int.
LONG ToPicturePixels(int value, unsigned picture, int working)
{
    return static_cast<LONG>(static_cast<unsigned>(value) * picture / static_cast<unsigned>(working));
}

} // namespace

// View dereferences all three parts, so only a completely loaded model may be stored. The view
// borrows them and must not outlive this object.
struct CFacePicture::FaceModel {
    std::unique_ptr<FaceGraph> model;
    std::unique_ptr<FaceGraph> graphTemplate;
    std::unique_ptr<GaborFilterBank> bank;

    FaceModelView View() const { return {*graphTemplate, *model, *bank}; }
};

// Each eye becomes two points one pixel apart in x and y: a left eye centred at 15, 15.4 gives 14,
// 14.4 and 15, 15.4. The right eye's pair extends to the right instead.
FaceLandmarkPoints FaceSearchLandmarks(const FaceDetectResult& result, int index)
{
    const FacePoint left = BoxCentre(result.leftEyes[index], 0.54);
    const FacePoint right = BoxCentre(result.rightEyes[index], 0.54);
    return FaceLandmarkPoints{EyePoints{{left.x - 1, left.y - 1}, {left.x, left.y}},
        EyePoints{{right.x, right.y - 1}, {right.x + 1, right.y}}, BoxCentre(result.mouths[index], 0.55)};
}

CFacePicture::CFacePicture(const CString& modelFolder, CUrlCache cache, std::string serviceHost)
    : m_cache(std::move(cache)),
      m_serviceHost(std::move(serviceHost))
{
    LoadFaceModel(modelFolder);
}

// Defined here because FaceModel is a complete type only in this file, which deleting it requires.
CFacePicture::~CFacePicture() = default;

UrlDownloadLimits CFacePicture::DownloadLimits(const std::string& serviceHost)
{
    UrlDownloadLimits limits;
    limits.silenceMilliseconds = kDownloadSilenceMilliseconds;
    limits.totalMilliseconds = kDownloadMilliseconds;
    limits.maxBytes = kMaxPictureBytes;
    limits.contentTypePrefix = "image/";
    limits.refuseLocalNetworks = true;
    limits.trustedLocalHost = serviceHost;
    return limits;
}

void CFacePicture::LoadFaceModel(const CString& folder)
{
    auto model = std::make_unique<FaceModel>();
    const std::string filters = WideToUtf8(PathJoin(folder, u"w.raw"));
    const std::string graph = WideToUtf8(PathJoin(folder, u"m.txt"));
    if (LoadFaceGraphModel(&model->model, &model->graphTemplate, &model->bank, filters.c_str(), graph.c_str()) != 0)
        return;
    // Reached only on success, so a null m_model means that the load failed; DetectFaces relies on
    // this.
    m_model = std::move(model);
    m_featureBuffer = std::make_unique<BYTE[]>(kFaceFeatureBytes);
    m_cropBuffer = std::make_unique<BYTE[]>(kFaceCropBytes);
}

// Returns 1 when the picture is held and 0 otherwise. An address without a web host is neither
// looked up nor downloaded, so it fails.
int CFacePicture::LoadPicture(const CString& address)
{
    const std::string url = WideToUtf8(address);
    std::optional<CCachedFile> file;
    if (!WebAddressHost(url).empty()) {
        file = m_cache.Lookup(url);
        if (!file)
            file = DownloadPumping(url);
    }
    if (!file) {
        // The picture held before must not be searched again in the name of this one.
        ReleasePicture();
        return 0;
    }
    // LoadPictureFile may release the file held before, so the new one stays in the local variable
    // until the load has succeeded.
    const int loaded = LoadPictureFile(file->Path());
    // The cache keeps the file while the picture loaded from it is searched.
    if (loaded == 1)
        m_pictureFile = std::move(file);
    return loaded;
}

int CFacePicture::LoadPictureFile(const CString& path)
{
    // The same file is not decoded twice.
    if (path == m_picturePath && m_picture.IsValid())
        return 1;
    // Released before the checks, so a failure leaves no picture rather than the previous one.
    ReleasePicture();
    if (!IsRegularFile(path))
        return 0;
    const std::string narrowPath = WideToUtf8(path);
    m_picture.Startup(kImageTypeJpg, narrowPath.c_str(), 0);
    if (!m_picture.Load(narrowPath.c_str(), kImageTypeJpg) || !m_picture.IsValid()) {
        ReleasePicture();
        return 0;
    }
    m_width = m_picture.GetWidth();
    m_height = m_picture.GetHeight();
    // Set only after a successful load, so the shortcut above cannot match a picture that failed.
    m_picturePath = path;
    return 1;
}

// The thread writes to locals of this call by reference, so the method must not return before the
// thread has ended.
std::optional<CCachedFile> CFacePicture::DownloadPumping(const std::string& url) const
{
    std::optional<CCachedFile> file;
    CEvent finished(true);
    std::thread download([&] {
        file = m_cache.DownloadToCacheFile(url, DownloadLimits(m_serviceHost));
        finished.SetEvent();
    });
    // The download ends within its own time limit.
    finished.Wait(INFINITE);
    // Still needed after the event: destroying a joinable std::thread ends the program.
    download.join();
    return file;
}

// Clears the path and the sizes along with the picture; a zero size tells FormatPointPermyriad
// that there is no picture.
void CFacePicture::ReleasePicture()
{
    if (m_picture.IsValid())
        m_picture.Destroy();
    m_picturePath.Empty();
    m_pictureFile.reset();
    m_width = 0;
    m_height = 0;
}

void CFacePicture::ClearFaces()
{
    m_faceBoxes.reset();
    m_featureSlots.reset();
    m_cropSlots.reset();
    m_faceCount = 0;
}

// Gives the point in ten-thousandths of the picture's sides, rounded down: x 400 of 1600 becomes
// 2500. The text is empty without a picture.
CString CFacePicture::FormatPointPermyriad(unsigned x, unsigned y) const
{
    CString text;
    if (m_width == 0 || m_height == 0)
        return text;
    text.Format(u"%04d,%04d", x * 10000 / m_width, y * 10000 / m_height);
    return text;
}

bool CFacePicture::DetectAtWidth(
    int maxWidth, CxImage& decoded, std::unique_ptr<WorkingPicture>& working, FaceDetectResult& result, float& factor)
{
    const CPictureFile::FaceSearchScale scale = CPictureFile::FaceSearchSize(
        static_cast<int>(m_picture.GetWidth()), static_cast<int>(m_picture.GetHeight()), maxWidth);
    factor = scale.factor;
    // Decoded as the catalogue decodes it for its own face search, which then finds the same faces.
    working = CPictureFile::DecodeWorkingPicture(decoded, m_picture.GetType(), WideToUtf8(m_picturePath), scale);
    // A second pass must not start from the boxes of the first.
    result = FaceDetectResult{};
    return working && ::DetectFaces(&working->Buffer(), &result, 0, 0) == 0;
}

// The stop flag is read after the detection passes and before each face; a pass that is running is
// not interrupted.
void CFacePicture::DetectFaces(const std::atomic<bool>& stop)
{
    if (!m_model)
        return;
    // Done before the checks, so every early return below leaves no faces.
    ClearFaces();
    // The file must still exist because it is decoded again from its path, and only pictures of
    // three bytes per pixel are searched.
    if (!m_picture.IsValid() || !IsRegularFile(m_picturePath) || m_picture.GetBpp() / 8 != 3)
        return;
    try {
        CxImage decoded(kImageTypeNone);
        std::unique_ptr<WorkingPicture> working;
        FaceDetectResult result;
        float factor = 1.0f;
        if (!DetectAtWidth(CPictureFile::kFirstFaceSearchWidth, decoded, working, result, factor))
            return;
        // The second pass replaces both the working picture and the result, so boxes and pixels
        // stay matched. If it fails, the first pass's faces are dropped too.
        if (CPictureFile::NeedsSecondFaceSearchPass(result, factor)
            && !DetectAtWidth(CPictureFile::kSecondFaceSearchWidth, decoded, working, result, factor))
            return;
        if (result.count > 0 && !stop.load(std::memory_order_relaxed))
            KeepFaces(result, working->Buffer(), CPictureFile::ReadExifTexts(WideToUtf8(m_picturePath)), stop);
    } catch (const std::bad_alloc&) {
        ClearFaces();
    } catch (const cv::Exception&) {
        // The detector's library reports running out of memory this way.
        ClearFaces();
    }
}

// Works on local arrays and moves them to the members at the end, so a stop or an exception leaves
// no partial set. A face that is skipped keeps its index with an unfilled slot.
void CFacePicture::KeepFaces(
    const FaceDetectResult& result, const ImageBuffer& buffer, const ExifTexts& exif, const std::atomic<bool>& stop)
{
    const int count = result.count;
    auto featureSlots = std::make_unique<FaceFeatureSlot[]>(count);
    auto cropSlots = std::make_unique<FaceCropSlot[]>(count);
    auto faceBoxes = std::make_unique<RECT[]>(count);
    const FaceModelView model = m_model->View();
    for (int i = 0; i < count; ++i) {
        if (stop.load(std::memory_order_relaxed))
            return;
        if (BoxWidth(result.leftEyes[i]) <= 1 || BoxWidth(result.rightEyes[i]) <= 1)
            continue;
        // A fresh cursor for each face starts again at the beginning of the shared buffer.
        RecordCursor cursor{0, m_featureBuffer.get()};
        int cropLength = 0;
        if (!ExtractFaceFeatures(buffer, result.faces[i], FaceSearchLandmarks(result, i), exif, model,
                m_cropBuffer.get(), cropLength, cursor))
            continue;
        cropSlots[i].length = cropLength;
        // The next face overwrites the shared buffer, hence the copy; the crop must fit the slot.
        std::memcpy(cropSlots[i].data, m_cropBuffer.get(), static_cast<std::size_t>(cropLength));
        // Has to run before the copy below, so that the slot receives the record as this call
        // leaves it.
        CPictureFile::CheckFaceBelow(cursor.buffer, result, i);
        featureSlots[i].length = cursor.length;
        // Copies the whole fixed size, not just the length recorded above.
        std::memcpy(featureSlots[i].data, cursor.buffer, kFaceFeatureBytes);
    }
    // Skipped faces get a box as well, so one index fits the boxes and both slot arrays.
    for (int i = 0; i < count; ++i) {
        const FaceBox& box = result.faces[i];
        faceBoxes[i] = RECT{ToPicturePixels(box.left, m_width, buffer.width),
            ToPicturePixels(box.top, m_height, buffer.height), ToPicturePixels(box.right, m_width, buffer.width),
            ToPicturePixels(box.bottom, m_height, buffer.height)};
    }
    m_featureSlots = std::move(featureSlots);
    m_cropSlots = std::move(cropSlots);
    m_faceBoxes = std::move(faceBoxes);
    m_faceCount = count;
}
