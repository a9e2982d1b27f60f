#pragma once
// CMltImageEntity: one picture file held for display and editing by the viewers, the editor and the capture
// and composition views. It draws the picture fitted or zoomed (with a cached shrunken copy below 100 %), draws
// the navigator, maps the zoom slider, converts between window and picture pixels, edits the picture in place
// and marks the faces found in it. User-interface thread only.
//
// A viewer may let the entity keep only the shrunken copy while a picture read from its file is shown fitted
// (SetLetsGoWhenFitted): a large photograph then holds a few megabytes instead of its whole pixels beside them,
// and a JPEG is decoded at the size it is shown, never whole. The whole picture is read from the file again when
// a zoom, an edit or a caller needs it.

#include "CString.h"
#include "Rect.h"
#include "WinUser.h"
#include "xImage.h"

#include <functional>
#include <memory>

struct PictureRef {
    CString path;
    int pictureId = 0;
    BOOL force = FALSE; // load even when the thumbnail panel does not show the picture
    BOOL check = FALSE; // ask the thumbnail panel whether the picture is shown
};

// Whether the thumbnail panel shows a picture; the panel installs its answer. Until then every picture counts
// as shown.
using PictureShownQuery = std::function<bool(int pictureId)>;
void SetPictureShownQuery(PictureShownQuery query);
bool IsPictureShown(int pictureId);

class CMltImageEntity {
public:
    static constexpr int kFeatureBufferSize = 11000;
    static constexpr int kCropBufferSize = 0xC000;
    // The usable part of every drawing area starts this far inside it.
    static constexpr int kAreaInset = 4;

    // With sharedBuffers FALSE the entity owns the manual face mark's buffers.
    explicit CMltImageEntity(BOOL sharedBuffers);
    CMltImageEntity(const CMltImageEntity&) = delete;
    CMltImageEntity& operator=(const CMltImageEntity&) = delete;
    virtual ~CMltImageEntity();

    // Takes over the other entity's whole state (pictures, zoom, centre, placement, name, id, face data), but not
    // its buffers: the face data is copied into this entity's own.
    void CopyStateFrom(const CMltImageEntity& other);

    BOOL LoadPicture(const PictureRef& ref);
    void Clear();
    BOOL IsValid() const { return m_image.IsValid() || m_fullPictureLetGo; }
    // The whole picture, read again when it was let go; null when there is none (or its file can no longer be
    // read). The caller may change it: the entity no longer takes it for its file's.
    CxImage* GetImage();
    CxImage* GetPreviewImage() { return m_zoomCache.IsValid() ? &m_zoomCache : nullptr; }
    int GetImageType() const;
    // Whether a picture as read from its file, drawn zoomed at the fit position of the slider, keeps only the
    // zoomed copy; the zoomed copy is then also let go at 100 % and above, where the whole picture is drawn.
    void SetLetsGoWhenFitted(bool letsGo) { m_letsGoWhenFitted = letsGo; }
    // Whether the whole picture is held now, for the viewers' tests.
    bool HoldsFullPicture() const { return m_image.IsValid(); }
    void GetImageSize(SIZE* size) const;
    BOOL RefreshSize();
    void GetDrawRect(RECT* rect) const;
    float GetZoom() const { return m_zoom; }

    BOOL FitToRect(const RECT* area);
    int DrawFitted(HDC dc, const RECT* area, BOOL drawFaces);
    // Replaces a picture larger than the area by the copy DrawFitted draws of it, so that drawing it fitted into
    // the same area again copies it 1:1 instead of shrinking it anew. For pictures drawn only fitted: face marks
    // keep the former scale. FALSE when there is no picture or the copy could not be made.
    BOOL ShrinkToFit(const RECT* area);
    int DrawZoomed(HDC dc, const RECT* area, BOOL drawFaces, BOOL rescale);
    int DrawNavigator(HDC dc, const RECT* panel, RECT* outPicture);

    // The zoom slider (g_zoomSliderPos, 10..30; 10 is fit).
    BOOL ZoomToSliderPos(float zoom, const RECT* area);
    BOOL ZoomFromSliderPos(const RECT* area);

    BOOL ScrollBy(int dx, int dy, BOOL navigatorUnits);
    BOOL CentreOnNavigatorPoint(int x, int y);
    void SetCentre(double x, double y);

    // src is measured from the view's centre in screen pixels.
    BOOL ViewRectToImage(const RECT* src, RECT* dst) const;
    // Window pixels of the last zoomed drawing to that measure: from where the view's centre pixel was drawn.
    void WindowRectToView(RECT* rect) const;
    // Window pixels to picture pixels of the last zoomed drawing.
    void WindowRectToImage(RECT* rect) const;

    // Edit operations: each works in place and re-reads the size.
    void SetImage(const CxImage* image);
    // The same without a copy: the entity and image swap pictures, so that the caller may reuse the former one's
    // memory; the scaled copy of the view is made again at the next zoomed drawing.
    void ExchangeImage(CxImage& image);
    // After the picture of GetImage was changed or read anew in its own memory.
    void ImageChangedInPlace();
    BOOL SaveAs(const CString& path, int type) const;
    BOOL Crop(const RECT* rect);
    BOOL Resize(int width, int height, BOOL fillAndCrop);
    // The picture shown, a quarter or half turn (90, -90, 180, -180); the file is the file commands' to turn.
    BOOL Rotate(int angle);
    BOOL RotateByAngle(float degrees, int mode);
    BOOL FrameIn(const CxImage* frame, int left, int top, int right, int bottom, RGBQUAD colour);
    BOOL RemoveRedEye(const RECT* rect);

    // Face boxes and their name strips.
    static void DrawFaceLabel(HDC dc, int left, int top, int right, int bottom, const CString& text);
    int HitTestFaceLabel(int x, int y);
    void GetFaceLabelPos(POINT* point) const;
    int GetFaceLabelWidth() const { return m_labelWidth; }
    void GetFaceLabelName(CString* name) const;
    int FacePersonAt(int x, int y) const;
    // The face the user marked by hand (picture pixels, right and bottom inside it): its JPEG crop into the crop
    // buffer (m_cropLength) and its feature record into the feature buffer (m_featureLength). 1 when both were
    // made; 0 otherwise, after telling the user when the face model is not loaded. Needs buffers of its own.
    int ExtractFaceFeature(int left, int top, int right, int bottom);

    // Read by the callers directly.
    float m_fitScale = 1.0F;
    int m_needsHorizontalScroll = 0;
    int m_needsVerticalScroll = 0;
    int m_pictureId = 0;
    CString m_path;
    RECT m_drawRect{};
    BYTE* m_featureBuffer = nullptr; // kFeatureBufferSize bytes, owned or the owner's
    int m_featureLength = 0;
    BYTE* m_cropBuffer = nullptr; // kCropBufferSize bytes, owned or the owner's
    int m_cropLength = 0;
    // Set by the callers after they changed the picture: the next LoadPicture reads even the same path.
    int m_edited = 0;

private:
    // Where a drawing put the picture: its unrounded left and top edges, its shown size, the scroll offsets.
    struct Placement {
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;
        double scrollX = 0;
        double scrollY = 0;
    };
    // The picture's size when drawn fitted into the area: the picture's own size unless it is larger than the
    // area.
    void FittedSize(const RECT* area, float& width, float& height) const;
    bool IsLargerThan(const RECT* area) const;
    void RefreshAfterEdit(bool resetCentre);
    // The picture's size, its aspect, and its centre when asked.
    void TakeSize(int width, int height, bool resetCentre);
    // The whole picture held, read again from its file when it was let go; false (and the entity empty) when the
    // file can no longer be read.
    bool HoldFullPicture();
    // HoldFullPicture for an edit: the picture then no longer is its file's.
    bool BeginEdit();
    // The picture no longer is the one read from the file, and is never let go.
    void ForgetFile() { m_readFromFile = false; }
    bool ReadFile(CxImage& picture) const;
    // After a zoomed drawing: lets go of the whole picture when it was drawn fitted and the entity may.
    void LetGoOfWholePictureWhenFitted();
    void ResetCentre();
    int DrawFromCache(HDC dc, BOOL rescale);
    // The zoom cache made anew at the size, from the whole picture or, when it was let go, from the file.
    bool ResizeIntoCache(long width, long height);
    void DrawFaces(HDC dc, const Placement& placement) const;
    // The face's box with its name strip under it, in window pixels of the last zoomed drawing.
    CRect FaceHitRect(int x1, int y1, int x2, int y2) const;

    float m_zoom = 1.0F;
    double m_navigatorScale = 1.0;
    int m_centreX = 0;
    int m_centreY = 0;
    float m_aspect = 0;
    int m_height = 0;
    int m_width = 0;
    double m_zoomedWidth = 0;
    double m_zoomedHeight = 0;
    double m_scrollX = 0;
    double m_scrollY = 0;
    double m_visibleWidth = 0;
    double m_visibleHeight = 0;
    CxImage m_image;
    CxImage m_zoomCache;
    bool m_letsGoWhenFitted = false;
    // m_image holds the file's pixels as read (by LoadPicture, from m_path as m_fileType).
    bool m_readFromFile = false;
    DWORD m_fileType = kImageTypeNone;
    // m_image was let go: the picture is m_path's file, read again when needed.
    bool m_fullPictureLetGo = false;
    int m_labelX = 0;
    int m_labelY = 0;
    int m_labelWidth = 0;
    CString m_labelName;
    std::unique_ptr<BYTE[]> m_ownedFeatureBuffer;
    std::unique_ptr<BYTE[]> m_ownedCropBuffer;
};
