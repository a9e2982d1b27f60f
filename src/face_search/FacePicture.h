#pragma once
// CFacePicture: the picture half of the face search object. It fetches the picture a page names (through the
// download cache), keeps it loaded, and extracts its faces: every face's box and, for a face with two eyes, its
// JPEG crop and feature record. It loads its own copy of the face-graph model from the library's folder.
//
// LoadPicture runs on the page's thread, DetectFaces on the object's worker; the object never runs them at once.

#include "CString.h"
#include "FaceFeatureExtraction.h"
#include "FaceGraphModel.h"
#include "PictureFile.h"
#include "UrlCache.h"
#include "xImage.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class WorkingPicture;

class CFacePicture {
public:
    // Loads the model files "w.raw" and "m.txt" of the folder; without them every detection finds nothing.
    // serviceHost is the host of the service's face search, the one host on this machine or its local networks
    // whose pictures may be fetched.
    CFacePicture(const CString& modelFolder, CUrlCache cache, std::string serviceHost);
    CFacePicture(const CFacePicture&) = delete;
    CFacePicture& operator=(const CFacePicture&) = delete;
    virtual ~CFacePicture();

    // What a page's picture may cost (its size, the time its download may take) and where it may come from:
    // not from this machine or its local networks, unless from the service's host.
    static UrlDownloadLimits DownloadLimits(const std::string& serviceHost);

    // 1 when the picture of the http or https address is loaded (or already was), else 0. The cache's copy is
    // used when there is one; otherwise the address is downloaded into the cache, on a thread of its own while
    // the calling (page's) thread keeps its window painting. Addresses of other schemes, and so local files,
    // are refused: the page must not have the library read the user's files.
    int LoadPicture(const CString& address);
    // The same for a local file.
    int LoadPictureFile(const CString& path);

    void ClearFaces();
    // Fills the faces from the loaded picture; a picture that did not load, is not 24-bit or has no face
    // leaves none. Between faces it ends early once stop is raised, leaving no faces.
    void DetectFaces(const std::atomic<bool>& stop);

    // "%04d,%04d" of the point in permyriad of the picture's size; empty while no picture has a size.
    CString FormatPointPermyriad(unsigned x, unsigned y) const;

    bool IsModelLoaded() const { return m_model != nullptr; }
    const CString& GetPicturePath() const { return m_picturePath; }
    unsigned GetWidth() const { return m_width; }
    unsigned GetHeight() const { return m_height; }
    int GetFaceCount() const { return m_faceCount; }
    // Boxes in pixels of the picture, inclusive; slots of length 0 hold nothing for their face.
    const RECT* GetFaceBoxes() const { return m_faceBoxes.get(); }
    const FaceFeatureSlot* GetFeatureSlots() const { return m_featureSlots.get(); }
    const FaceCropSlot* GetCropSlots() const { return m_cropSlots.get(); }

private:
    struct FaceModel;

    void LoadFaceModel(const CString& folder);
    // Lets the held picture go: nothing is searched until another one loads.
    void ReleasePicture();
    // The address downloaded into the cache on a thread of its own; the calling thread waits as the
    // user-interface thread does, delivering what its window needs.
    std::optional<CCachedFile> DownloadPumping(const std::string& url) const;
    // Detects at the pass's width; false when the picture cannot be searched.
    bool DetectAtWidth(int maxWidth, CxImage& decoded, std::unique_ptr<WorkingPicture>& working,
        FaceDetectResult& result, float& factor);
    void KeepFaces(const FaceDetectResult& result, const ImageBuffer& buffer, const ExifTexts& exif,
        const std::atomic<bool>& stop);

    CUrlCache m_cache;
    std::string m_serviceHost;
    CxImage m_picture{kImageTypeNone};
    std::unique_ptr<FaceModel> m_model;
    // The work buffers of one face: its record under construction and its crop.
    std::unique_ptr<BYTE[]> m_featureBuffer;
    std::unique_ptr<BYTE[]> m_cropBuffer;
    int m_faceCount = 0;
    std::unique_ptr<RECT[]> m_faceBoxes;
    std::unique_ptr<FaceFeatureSlot[]> m_featureSlots;
    std::unique_ptr<FaceCropSlot[]> m_cropSlots;
    CString m_picturePath;
    // The cache's copy the picture was loaded from, in use while the picture is held.
    std::optional<CCachedFile> m_pictureFile;
    unsigned m_width = 0;
    unsigned m_height = 0;
};

// Where the two points of each eye and the mouth point of a face lie, from its detected eye and mouth boxes.
FaceLandmarkPoints FaceSearchLandmarks(const FaceDetectResult& result, int index);
