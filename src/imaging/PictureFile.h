#pragma once
// CPictureFile: one picture file as a catalogue worker thread touches it: its thumbnail (compressed bytes for
// the thumbnail blob file, with the source picture's size), and the buffers and result arrays of the face
// search on one file. Each catalogue connection object and the picture scanner own one, so every thread has
// its own and nothing here is shared.

#include "CString.h"
#include "WinTypes.h"
#include "xImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CExifReader;
struct ExifTexts;
struct FaceDetectResult;
struct ImageBuffer;
class WorkingPicture;

// One face-feature record (FaceFeatureRecord) at most.
constexpr int kFaceFeatureBytes = 11000;
// One 128 × 128 face crop: first 3-byte pixels, then the JPEG file made of them.
constexpr int kFaceCropBytes = 0xC000;

struct FaceFeatureSlot {
    // 0: no feature was computed for this face.
    std::int32_t length = 0;
    BYTE data[kFaceFeatureBytes];
};

struct FaceCropSlot {
    std::int32_t length = 0;
    BYTE data[kFaceCropBytes];
};

static_assert(sizeof(FaceFeatureSlot) == 11004);
static_assert(sizeof(FaceCropSlot) == 49156);

class CPictureFile {
public:
    // With faceBuffers the feature work buffer and the crop buffer are allocated at once.
    explicit CPictureFile(BOOL faceBuffers);
    CPictureFile(const CPictureFile&) = delete;
    CPictureFile& operator=(const CPictureFile&) = delete;
    virtual ~CPictureFile();

    void SetPath(const CString& path);
    // Reads the thumbnail of the file set by SetPath; returns 0 in every case. A missing file or a path without
    // extension leaves every output and the previous thumbnail as they were; a picture that cannot be read
    // gives a thumbnail length of 0. With applyMinSize a picture below the settings' minimum width or height
    // keeps its bytes but a length of 0.
    int LoadThumbnail(int* width, int* height, BOOL applyMinSize);
    int GetThumbnailLength() const { return m_thumbnailLength; }
    const BYTE* GetThumbnailData() const { return m_thumbnail.data(); }

    // Allocates the face buffers once; see the definition for the results.
    BOOL EnableFaceBuffers(BOOL enable);

    // The text after the last '.' of the whole path (a dot in a folder name counts), empty without a dot.
    static void ExtensionOf(const CString& path, CString* out);
    // The image library's type number of a lower-case extension, 0 for any other.
    static int ImageTypeFromExtension(const CString& extension);

    // Finds the faces of one picture file and fills the face result below: every face's box in pixels of the
    // full-size picture and, for each face with two eyes, its JPEG crop and feature record (a face is complete
    // when its feature length is above 0). yieldOnSingleCpu: the picture scanner runs in the background, so on
    // a one-processor machine the detector leaves time to the user. A picture that cannot be read, is not
    // 24-bit or has no face leaves no faces. False when memory ran short: the picture was not searched, no
    // faces are left, and the caller should not take it as searched.
    bool SearchFaces(int pictureId, const CString& path, BOOL yieldOnSingleCpu);

    // The size at which a picture is searched: at most maxWidth wide (the factor in single precision) and
    // never above the detector's pixel limit, whatever the picture's shape.
    struct FaceSearchScale {
        float factor;
        int width;
        int height;
    };
    static FaceSearchScale FaceSearchSize(int width, int height, int maxWidth);
    // The widths of the face search's two passes, and whether a picture gets the second: many faces, the
    // narrowest of them small, found in a picture that the first pass reduced well below its size.
    static constexpr int kFirstFaceSearchWidth = 1280;
    static constexpr int kSecondFaceSearchWidth = 1800;
    static bool NeedsSecondFaceSearchPass(const FaceDetectResult& firstPass, float firstPassFactor);
    // The camera model and shooting time of a JPEG file's Exif block; zeros for any other file or one that
    // cannot be opened.
    static ExifTexts ReadExifTexts(const std::string& path);
    // The reader's ReadJpegSections over the picture file. Only a regular file is read: a named pipe or a device
    // with a picture's name would hold the reader until a writer came.
    static bool ReadExifSections(CExifReader& reader, const std::string& path, int flags);
    // Clears both histogram flags of the record of face k when another face lies close below it.
    static void CheckFaceBelow(BYTE* record, const FaceDetectResult& result, int k);
    // The picture of the file decoded (into `picture`, of the file's type) and brought to the scale's size,
    // top-down; null when it cannot be decoded or is not 24-bit. The face search library decodes through it
    // too, so that one picture gives one set of faces wherever it is searched.
    static std::unique_ptr<WorkingPicture> DecodeWorkingPicture(
        CxImage& picture, DWORD type, const std::string& path, const FaceSearchScale& scale);

    // The face result, read by the catalogue's face storage.
    int GetPictureId() const { return m_pictureId; }
    int GetFaceCount() const { return m_faceCount; }
    const RECT* GetFaceBoxes() const { return m_faceBoxes.get(); }
    const FaceFeatureSlot* GetFeatureSlots() const { return m_featureSlots.get(); }
    const FaceCropSlot* GetCropSlots() const { return m_cropSlots.get(); }
    int GetSourceWidth() const { return m_sourceWidth; }
    // The face search's work buffers, null without face buffers.
    const BYTE* GetFeatureBuffer() const { return m_featureBuffer.get(); }
    const BYTE* GetCropBuffer() const { return m_cropBuffer.get(); }

private:
    void AllocateFaceBuffers();
    void ReleaseFaces();
    // The search once the picture's size is known; throws std::bad_alloc or cv::Exception when memory is
    // short.
    void SearchPicture(CxImage& picture, DWORD type, const std::string& path, BOOL yieldOnSingleCpu);
    // Crops, records and full-size boxes of the faces found in the working picture.
    void KeepFaces(const FaceDetectResult& result, const ImageBuffer& buffer, const ExifTexts& exif);

    CString m_path;
    // The JPEG bytes of the thumbnail last read.
    std::vector<BYTE> m_thumbnail;
    // The size of the picture in the file last searched for faces (it may have been decoded reduced); the face
    // boxes are in its pixels.
    int m_sourceHeight = 0;
    int m_sourceWidth = 0;
    int m_thumbnailLength = 0;
    // The feature work buffer and the crop buffer; they exist when m_faceBuffersEnabled is set (unless memory
    // was short: the face search then finds no buffers to fill and reports the shortage).
    std::unique_ptr<BYTE[]> m_featureBuffer;
    std::unique_ptr<BYTE[]> m_cropBuffer;
    BOOL m_faceBuffersEnabled = FALSE;
    // The face result: arrays of m_faceCount entries, none while the count is 0.
    int m_pictureId = 0;
    int m_faceCount = 0;
    std::unique_ptr<RECT[]> m_faceBoxes;
    std::unique_ptr<FaceFeatureSlot[]> m_featureSlots;
    std::unique_ptr<FaceCropSlot[]> m_cropSlots;
};
