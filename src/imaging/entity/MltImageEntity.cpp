// CMltImageEntity: loading, fitted and zoomed drawing, the navigator, the zoom slider, centre and scrolling,
// and the conversions between window and picture pixels.

#include "MltImageEntity.h"
#include "Truncate.h"

#include "AppState.h"
#include "DC.h"
#include "DrawingGlobals.h"
#include "FileBytes.h"
#include "FileSystem.h"
#include "Gdi.h"
#include "PictureAtSize.h"
#include "Unicode.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// Positions of g_zoomSliderPos. Between 10 and 20 the zoom goes from the fitted size to 1:1 for a
// picture larger than its area, or from 1 to 2 for one that fits; position 30 gives 4 in both
// cases.
constexpr int kSliderFit = 10;
constexpr int kSliderNatural = 20;
constexpr int kSliderMax = 30;
constexpr std::u16string_view kTemporaryExtension = u"mltmp"; // the editor's own temporary files

// Margins of the miniature inside the navigator panel, in pixels. A wide picture uses only the
// side margin; a tall one starts at kNavigatorTop and ends kNavigatorSide above the bottom.
constexpr int kNavigatorSide = 12;
constexpr int kNavigatorTop = 25;
constexpr COLORREF kMarkerOutline = RGB(255, 0, 0);
constexpr COLORREF kMarkerVeil = RGB(249, 249, 249);
// Out of 255, so the veil covers the picture at about a quarter strength.
constexpr BYTE kMarkerVeilAlpha = 64;

// A function-local static is built on its first use, so the query can be set or asked even while
// other globals are still being initialised.
PictureShownQuery& ShownQuery()
{
    static PictureShownQuery query;
    return query;
}

// The inset is taken off both sides, so all fitting, centring and scrolling is measured against
// this smaller width.
int AreaWidth(const RECT* area)
{
    return area->right - area->left - 2 * CMltImageEntity::kAreaInset;
}

int AreaHeight(const RECT* area)
{
    return area->bottom - area->top - 2 * CMltImageEntity::kAreaInset;
}

// A picture of the given size centred in the area's usable part: its unrounded left and top edges, and the
// rectangle it is drawn into.
struct CentredPlace {
    // Kept unrounded for placing the face boxes, which would otherwise take over the rounding of
    // rect.
    double left;
    double top;
    RECT rect;
};

CentredPlace CentreInArea(const RECT* area, float width, float height)
{
    const double left = (AreaWidth(area) - width) * 0.5 + area->left + CMltImageEntity::kAreaInset;
    const double top = (AreaHeight(area) - height) * 0.5 + area->top + CMltImageEntity::kAreaInset;
    // The far edges are counted from the already truncated near edges, which keeps the rectangle
    // as wide as Truncate(width). With 100 usable pixels and a width of 74.5, left is 12.75: the
    // rectangle runs from 12 to 86, 74 pixels, where the unrounded left would have given 87.
    return CentredPlace{left, top,
        RECT{Truncate(left), Truncate(top), Truncate(Truncate(left) + width), Truncate(Truncate(top) + height)}};
}

// Every DrawDib call of the program is made under the paint lock.
BOOL DrawPicture(HDC dc, CxImage& picture, int x, int y, int width, int height, int sourceX, int sourceY,
    int sourceWidth, int sourceHeight)
{
    // The lock covers both calls, because the palette realised by the first belongs to the same
    // shared DrawDib handle that the second draws with.
    std::lock_guard hold(g_paintLock);
    DrawDibRealize(g_drawDibHandle, dc, TRUE);
    return DrawDibDraw(g_drawDibHandle, dc, x, y, width, height, picture.GetDIB(), picture.GetBits(0), sourceX, sourceY,
        sourceWidth, sourceHeight, DDF_BACKGROUNDPAL);
}

// Moves a source span back inside [0, limit) when it runs past the far edge.
int KeepInside(int start, int length, int limit)
{
    // With start 95, length 10 and limit 100 the span begins at 90. A span longer than the limit
    // begins at 0.
    return std::max(0, std::min(start, limit - length));
}

// The zoomed picture's offset that puts the centre in the middle of the visible part; 0 at the least, and at
// the far edge once the centre lies at or past it.
double ScrollOffset(double zoomedCentre, double visible, double zoomedSize)
{
    // For a zoomed size of 1000 with 400 visible, a centre at 500 gives 300, and one at 100 gives
    // -100, which becomes 0.
    const double offset = zoomedCentre - visible * 0.5;
    if (offset < 0)
        return 0;
    return offset + visible * 0.5 >= zoomedSize ? zoomedSize - visible : offset;
}

// A centre no nearer the far edge than half the visible part (in picture pixels), and not below 0.
int CentreInside(double centre, double halfVisible, int size)
{
    // With size 1000 and half the visible part 200, a centre of 900 becomes 800 and 700 stays. A
    // centre near the start, such as 50, is kept as it is; ScrollOffset and VisibleStart bring the
    // visible part to 0 for it.
    const int kept = Truncate(centre);
    if (kept < 0)
        return 0;
    return std::floor(size + 0.5) < kept + halfVisible ? Truncate(size - halfVisible) : kept;
}

// The first picture pixel of the visible part around the centre, kept inside the picture.
double VisibleStart(int centre, double visible, int size)
{
    // Centre 900 with 400 visible of 1000 would start at 700 and end at 1100, so the start becomes
    // 600.
    const double start = centre - visible * 0.5;
    if (start < 0)
        return 0;
    return start + visible >= size ? size - visible : start;
}

// The file decoded at the size wanted of it, which for a JPEG reads only part of its coefficients.
bool DecodeFileAtSize(const std::string& path, DWORD type, const WantedPictureSize& wanted, CxImage& picture)
{
    std::vector<BYTE> bytes;
    std::size_t fileSize = 0;
    // The decoder reports success as 0. Reading is tried first, so a file that cannot be read is
    // never handed to the decoder.
    return ReadFileBytes(path.c_str(), bytes, kMaxPictureFileBytes, fileSize)
        && DecodePictureAtSize(bytes, type, wanted, picture) == 0;
}

// The size of a JPEG file as it is seen, its data checked by a decode at the decoder's smallest scale; none when
// the file cannot be read as a picture.
std::optional<SIZE> CheckedJpegSize(const std::string& path)
{
    SIZE seen{};
    // The decoder calls this with the picture's own size and gets back the size wanted. Noting the
    // former is the real purpose; asking for 1 by 1 keeps the decode small.
    const auto smallest = [&seen](int width, int height) {
        seen = SIZE{width, height};
        return SIZE{1, 1};
    };
    CxImage dot;
    if (!DecodeFileAtSize(path, kImageTypeJpg, smallest, dot))
        return std::nullopt;
    // Only reached after a successful decode, so a size noted from a file with unreadable data is
    // not passed on. The decoded dot itself is dropped.
    return seen;
}

} // namespace

void SetPictureShownQuery(PictureShownQuery query)
{
    ShownQuery() = std::move(query);
}

bool IsPictureShown(int pictureId)
{
    const PictureShownQuery& query = ShownQuery();
    // Until a query has been set, every picture counts as shown.
    return !query || query(pictureId);
}

// Buffers are allocated here only when they are not shared. The raw pointers are what the other
// methods use; the owning pointers just keep the memory alive as long as the object.
CMltImageEntity::CMltImageEntity(BOOL sharedBuffers)
{
    if (!sharedBuffers) {
        m_ownedFeatureBuffer = std::make_unique<BYTE[]>(kFeatureBufferSize);
        m_ownedCropBuffer = std::make_unique<BYTE[]>(kCropBufferSize);
        m_featureBuffer = m_ownedFeatureBuffer.get();
        m_cropBuffer = m_ownedCropBuffer.get();
    }
}

CMltImageEntity::~CMltImageEntity() = default;

// Copies the contents of the two buffers, not the pointers, so each object goes on using its own
// memory. m_letsGoWhenFitted is not taken over either: how an object treats its whole picture
// stays its own setting.
void CMltImageEntity::CopyStateFrom(const CMltImageEntity& other)
{
    if (&other == this)
        return;
    BYTE* const featureBuffer = m_featureBuffer;
    BYTE* const cropBuffer = m_cropBuffer;
    m_fitScale = other.m_fitScale;
    m_needsHorizontalScroll = other.m_needsHorizontalScroll;
    m_needsVerticalScroll = other.m_needsVerticalScroll;
    m_pictureId = other.m_pictureId;
    m_path = other.m_path;
    m_drawRect = other.m_drawRect;
    // Stays 0 unless both objects have a feature buffer, so the length never describes features
    // that were not copied.
    m_featureLength = 0;
    if (featureBuffer && other.m_featureBuffer) {
        std::copy_n(other.m_featureBuffer, kFeatureBufferSize, featureBuffer);
        m_featureLength = other.m_featureLength;
    }
    if (cropBuffer && other.m_cropBuffer)
        std::copy_n(other.m_cropBuffer, kCropBufferSize, cropBuffer);
    m_edited = other.m_edited;
    m_zoom = other.m_zoom;
    m_navigatorScale = other.m_navigatorScale;
    m_centreX = other.m_centreX;
    m_centreY = other.m_centreY;
    m_aspect = other.m_aspect;
    m_height = other.m_height;
    m_width = other.m_width;
    m_zoomedWidth = other.m_zoomedWidth;
    m_zoomedHeight = other.m_zoomedHeight;
    m_scrollX = other.m_scrollX;
    m_scrollY = other.m_scrollY;
    m_visibleWidth = other.m_visibleWidth;
    m_visibleHeight = other.m_visibleHeight;
    m_image = other.m_image;
    m_zoomCache = other.m_zoomCache;
    m_readFromFile = other.m_readFromFile;
    m_fileType = other.m_fileType;
    m_fullPictureLetGo = other.m_fullPictureLetGo;
    m_labelX = other.m_labelX;
    m_labelY = other.m_labelY;
    m_labelWidth = other.m_labelWidth;
    m_labelName = other.m_labelName;
}

// Replaces the held picture by the one at ref.path. On FALSE the object has been cleared and its
// path is empty, so asking for the same file again makes a new attempt.
BOOL CMltImageEntity::LoadPicture(const PictureRef& ref)
{
    if (ref.check && !ref.force && !IsPictureShown(ref.pictureId)) {
        Clear();
        return FALSE;
    }
    // An unedited picture with the same path is not read again, even when its pixels have been let
    // go. The test for an empty path matters because a cleared object has one too, and would
    // otherwise report success with no picture.
    if (!m_edited && !ref.path.IsEmpty() && ref.path == m_path)
        return TRUE;
    // Must be asked before the Destroy calls, after which the type is no longer known. It is
    // needed for temporary files, whose extension does not tell the format of the data.
    const auto heldType = static_cast<DWORD>(GetImageType());
    m_image.Destroy();
    m_zoomCache.Destroy();
    m_fullPictureLetGo = false;
    if (!IsRegularFile(ref.path)) {
        Clear();
        return FALSE;
    }
    const std::string path = WideToUtf8(ref.path);
    CString extension = PathExtension(ref.path);
    extension.MakeLower();
    DWORD type = kImageTypeNone;
    if (extension.View() == kTemporaryExtension)
        type = heldType;
    else if (!extension.IsEmpty())
        type = ImageTypeFromExtension(extension.View());
    m_image.Startup(type, path.c_str(), 0);
    // A JPEG that will be shown fitted is not decoded whole: its first drawing decodes it at the size it is shown.
    std::optional<SIZE> size;
    if (m_letsGoWhenFitted && type == kImageTypeJpg)
        size = CheckedJpegSize(path);
    else if (m_image.Load(path.c_str(), type) && m_image.IsValid())
        size = SIZE{static_cast<LONG>(m_image.GetWidth()), static_cast<LONG>(m_image.GetHeight())};
    if (!size) {
        Clear();
        return FALSE;
    }
    m_path = ref.path;
    m_pictureId = ref.pictureId;
    m_readFromFile = true;
    // True only on the JPEG path above, where the size is known but m_image is still empty.
    // HoldFullPicture then reads the file once somebody needs the pixels.
    m_fullPictureLetGo = !m_image.IsValid();
    // A decoded picture tells its own type, which ReadFile later uses when it loads the file
    // again.
    m_fileType = m_fullPictureLetGo ? type : m_image.GetType();
    // Placed by its first drawing: until then the mouse finds no picture where the one before was.
    m_drawRect = RECT{};
    TakeSize(size->cx, size->cy, true);
    return TRUE;
}

// Leaves the old width, height and centre in place, which is why the getters ask IsValid before
// giving them out. Emptying the path makes the next LoadPicture read its file even if it is the
// same one.
void CMltImageEntity::Clear()
{
    m_image.Destroy();
    m_fullPictureLetGo = false;
    m_readFromFile = false;
    m_path.Empty();
    m_drawRect = RECT{};
}

// Gives a pointer to the member itself, through which the caller can change the pixels; that is
// why the file is forgotten here just as in BeginEdit. The object keeps ownership, and the pixels
// go when the picture is cleared or replaced.
CxImage* CMltImageEntity::GetImage()
{
    if (!HoldFullPicture())
        return nullptr;
    ForgetFile();
    return &m_image;
}

int CMltImageEntity::GetImageType() const
{
    // While the pixels are let go, m_image has no type to give, so the one remembered at loading
    // answers. The result is -1 when there is no picture.
    if (m_fullPictureLetGo)
        return static_cast<int>(m_fileType);
    return m_image.IsValid() ? static_cast<int>(m_image.GetType()) : -1;
}

// Goes by the remembered type and not by the extension, since a temporary file's extension would
// not give one. The object's own state is left alone; the caller decides what a failure means.
bool CMltImageEntity::ReadFile(CxImage& picture) const
{
    const std::string path = WideToUtf8(m_path);
    return picture.Load(path.c_str(), m_fileType) && picture.IsValid();
}

// Makes sure the pixels of the whole picture are in m_image, reading the file again if they were
// let go. Methods that use those pixels call it first. A failed read clears the object, so the
// caller must stop on false.
bool CMltImageEntity::HoldFullPicture()
{
    if (!m_fullPictureLetGo)
        return m_image.IsValid();
    m_fullPictureLetGo = false;
    if (!ReadFile(m_image)) {
        Clear();
        return false;
    }
    // The file may have changed since it was shown.
    if (static_cast<int>(m_image.GetWidth()) != m_width || static_cast<int>(m_image.GetHeight()) != m_height) {
        // A zoomed copy made from the earlier contents no longer matches, and the centre may lie
        // outside the new size, so both are renewed.
        m_zoomCache.Destroy();
        RefreshAfterEdit(true);
    }
    return true;
}

bool CMltImageEntity::BeginEdit()
{
    if (!HoldFullPicture())
        return false;
    // The whole picture has to be in memory before this: while it is let go, its pixels exist only
    // in the file.
    ForgetFile();
    return true;
}

void CMltImageEntity::GetImageSize(SIZE* size) const
{
    *size = IsValid() ? SIZE{m_width, m_height} : SIZE{0, 0};
}

BOOL CMltImageEntity::RefreshSize()
{
    if (!HoldFullPicture())
        return FALSE;
    // Takes the size from m_image, so it belongs after a change to the pixels that altered their
    // dimensions. The centre moves back to the middle.
    RefreshAfterEdit(true);
    return TRUE;
}

void CMltImageEntity::RefreshAfterEdit(bool resetCentre)
{
    TakeSize(static_cast<int>(m_image.GetWidth()), static_cast<int>(m_image.GetHeight()), resetCentre);
}

// Sets the size together with what follows from it. ResetCentre reads the width and height, so
// they are stored first, and the height must not be 0 because the aspect divides by it.
void CMltImageEntity::TakeSize(int width, int height, bool resetCentre)
{
    m_width = width;
    m_height = height;
    if (resetCentre)
        ResetCentre();
    m_aspect = static_cast<float>(m_width) / static_cast<float>(m_height);
}

void CMltImageEntity::ResetCentre()
{
    // Whole picture pixels, rounded down: a width of 5 gives 2.
    m_centreX = m_width / 2;
    m_centreY = m_height / 2;
}

void CMltImageEntity::GetDrawRect(RECT* rect) const
{
    *rect = IsValid() ? m_drawRect : RECT{};
}

// One side too long is enough. A picture exactly as large as the usable area counts as fitting and
// is shown at its own size.
bool CMltImageEntity::IsLargerThan(const RECT* area) const
{
    return m_width > AreaWidth(area) || m_height > AreaHeight(area);
}

void CMltImageEntity::FittedSize(const RECT* area, float& width, float& height) const
{
    // A picture that fits keeps its own size: scaling it by 1 would only add the rounding of the division.
    if (!IsLargerThan(area)) {
        width = static_cast<float>(m_width);
        height = static_cast<float>(m_height);
        return;
    }
    const int areaWidth = AreaWidth(area);
    const int areaHeight = AreaHeight(area);
    // The full height is tried first, and the width limits the result only when that is too wide.
    // In a usable area of 800 by 600, a 4000 by 2000 picture would be 1200 wide, so it becomes 800
    // by 400; a 1000 by 2000 one becomes 300 by 600.
    width = m_aspect * static_cast<float>(areaHeight);
    height = static_cast<float>(areaHeight);
    if (width > static_cast<float>(areaWidth)) {
        width = static_cast<float>(areaWidth);
        height = static_cast<float>(areaWidth) / m_aspect;
    }
}

// Sets m_fitScale, which both slider conversions rely on, so it has to run for the same area
// before them. For a picture 4000 wide shown at 800 the scale is 0.2; for one that fits it is 1.
BOOL CMltImageEntity::FitToRect(const RECT* area)
{
    if (!IsValid())
        return FALSE;
    float width = 0;
    float height = 0;
    FittedSize(area, width, height);
    m_fitScale = width / static_cast<float>(m_width);
    m_drawRect = CentreInArea(area, width, height).rect;
    return TRUE;
}

// Draws at the fitted size whatever the slider says, and changes neither the zoom nor the scroll
// offsets. Returns 0 when the picture cannot be read, resized or drawn.
int CMltImageEntity::DrawFitted(HDC dc, const RECT* area, BOOL drawFaces)
{
    if (!HoldFullPicture())
        return 0;
    float width = 0;
    float height = 0;
    FittedSize(area, width, height);
    const CentredPlace place = CentreInArea(area, width, height);
    m_drawRect = place.rect;
    const int drawWidth = Truncate(width);
    const int drawHeight = Truncate(height);
    int drawn = 0;
    // A picture that fits has equal sizes here and takes the other branch, which draws it
    // unscaled.
    if (m_width > drawWidth && m_height > drawHeight) {
        // DrawDib would stretch the large picture down coarsely: a super-sampled copy is drawn 1:1.
        CxImage shrunk;
        if (m_image.IppResize(drawWidth, drawHeight, kResampleSuperSampling, &shrunk))
            drawn = DrawPicture(
                dc, shrunk, m_drawRect.left, m_drawRect.top, drawWidth, drawHeight, 0, 0, drawWidth, drawHeight);
    } else {
        drawn
            = DrawPicture(dc, m_image, m_drawRect.left, m_drawRect.top, drawWidth, drawHeight, 0, 0, m_width, m_height);
    }
    if (g_showFaceBoxes && drawFaces)
        DrawFaces(dc, Placement{place.left, place.top, width, height, 0, 0});
    return drawn;
}

// Replaces the picture itself by its fitted copy, so the larger original is gone from memory
// afterwards. One that already fits is left as it is and counts as success; if the resize fails,
// the picture is unchanged.
BOOL CMltImageEntity::ShrinkToFit(const RECT* area)
{
    if (!HoldFullPicture())
        return FALSE;
    if (!IsLargerThan(area))
        return TRUE;
    float width = 0;
    float height = 0;
    FittedSize(area, width, height);
    // The copy DrawFitted would draw.
    CxImage shrunk;
    if (!m_image.IppResize(Truncate(width), Truncate(height), kResampleSuperSampling, &shrunk))
        return FALSE;
    ExchangeImage(shrunk);
    return TRUE;
}

// Draws at the zoom given by the slider and records the placement, scroll offsets and visible size
// that scrolling, the navigator and the coordinate conversions read. Those therefore describe the
// last call of this method.
int CMltImageEntity::DrawZoomed(HDC dc, const RECT* area, BOOL drawFaces, BOOL rescale)
{
    if (!IsPictureShown(m_pictureId)) {
        Clear();
        return 0;
    }
    if (!IsValid())
        return 0;
    // The order matters: the zoom is computed from m_fitScale, and all sizes below from the zoom.
    // A zoom set through ZoomToSliderPos is thus replaced by the one its slider position stands
    // for.
    FitToRect(area);
    ZoomFromSliderPos(area);
    const int areaWidth = AreaWidth(area);
    const int areaHeight = AreaHeight(area);
    m_zoomedWidth = m_width * static_cast<double>(m_zoom);
    m_zoomedHeight = m_height * static_cast<double>(m_zoom);
    double left = area->left + kAreaInset;
    double top = area->top + kAreaInset;
    // Along each axis separately, a picture smaller than the area is centred and wholly visible,
    // while a larger one fills the area and is scrolled.
    if (m_zoomedWidth <= areaWidth) {
        m_visibleWidth = m_zoomedWidth;
        left += (areaWidth - m_zoomedWidth) * 0.5;
    } else {
        m_visibleWidth = areaWidth;
    }
    if (m_zoomedHeight <= areaHeight) {
        m_visibleHeight = m_zoomedHeight;
        top += (areaHeight - m_zoomedHeight) * 0.5;
    } else {
        m_visibleHeight = areaHeight;
    }
    m_drawRect = RECT{Truncate(left), Truncate(top), Truncate(left + m_visibleWidth), Truncate(top + m_visibleHeight)};

    // For a 4000 by 2000 picture at zoom 0.6 in a usable 800 by 600, the zoomed size is 2400 by
    // 1200. The centre 2000, 1000 lies at 1200, 600 in it, so the offsets are 800 and 300.
    m_scrollX = ScrollOffset(m_centreX * static_cast<double>(m_zoom), m_visibleWidth, m_zoomedWidth);
    m_scrollY = ScrollOffset(m_centreY * static_cast<double>(m_zoom), m_visibleHeight, m_zoomedHeight);

    const int visibleWidth = Truncate(m_visibleWidth);
    const int visibleHeight = Truncate(m_visibleHeight);
    int drawn = 0;
    // Below 1:1 the picture is drawn from a resampled copy. From 1:1 upwards the source is the
    // whole picture, and DrawDib does the enlarging.
    if (m_zoom < 1.0F) {
        drawn = DrawFromCache(dc, rescale);
    } else {
        int sourceX = Truncate(m_scrollX);
        int sourceY = Truncate(m_scrollY);
        int sourceWidth = visibleWidth;
        int sourceHeight = visibleHeight;
        if (m_zoom > 1.0F) {
            // Offsets and visible sizes are in zoomed pixels, the source in picture pixels. At
            // zoom 2 an offset of 500 with 800 visible reads 400 pixels from 250 on.
            sourceX = Truncate(m_scrollX / m_zoom);
            sourceY = Truncate(m_scrollY / m_zoom);
            sourceWidth = Truncate(m_visibleWidth / m_zoom);
            sourceHeight = Truncate(m_visibleHeight / m_zoom);
        }
        // A centre set near an edge before the zoom changed must not make the source leave the picture.
        sourceX = KeepInside(sourceX, sourceWidth, m_width);
        sourceY = KeepInside(sourceY, sourceHeight, m_height);
        // Nothing is drawn from the zoomed copy here: it goes before the whole picture may be read again.
        if (m_letsGoWhenFitted)
            m_zoomCache.Destroy();
        if (!HoldFullPicture())
            return 0;
        drawn = DrawPicture(dc, m_image, m_drawRect.left, m_drawRect.top, visibleWidth, visibleHeight, sourceX, sourceY,
            sourceWidth, sourceHeight);
    }
    // Compared after truncation, so that a fitted picture whose size comes out as 800.0001 in an
    // area of 800 does not ask for a scroll bar.
    m_needsHorizontalScroll = areaWidth < Truncate(m_zoomedWidth);
    m_needsVerticalScroll = areaHeight < Truncate(m_zoomedHeight);
    if (g_showFaceBoxes && drawFaces)
        DrawFaces(dc, Placement{left, top, m_zoomedWidth, m_zoomedHeight, m_scrollX, m_scrollY});
    // Comes after the drawing, because the picture may go only once the zoomed copy that stands in
    // for it exists.
    LetGoOfWholePictureWhenFitted();
    return drawn;
}

void CMltImageEntity::LetGoOfWholePictureWhenFitted()
{
    // Each condition guards the pixels: the copy must be there to draw from, and m_readFromFile
    // must say that the file can supply the picture again. Otherwise the only full version would
    // be lost.
    if (m_letsGoWhenFitted && g_zoomSliderPos <= kSliderFit && m_zoom < 1.0F && m_readFromFile && m_zoomCache.IsValid()
        && m_image.IsValid()) {
        m_image.Destroy();
        m_fullPictureLetGo = true;
    }
}

bool CMltImageEntity::ResizeIntoCache(long width, long height)
{
    // Zoom steps between fit and 100 % each make a copy: they take it from the whole picture, read once.
    if (!m_fullPictureLetGo || g_zoomSliderPos > kSliderFit)
        return HoldFullPicture() && m_image.IppResize(width, height, kResampleSuperSampling, &m_zoomCache);
    // A fitted copy is decoded from the file straight at its size.
    const SIZE size{static_cast<LONG>(width), static_cast<LONG>(height)};
    // The picture's own size is ignored in the answer, since the zoomed size is already worked
    // out. m_image stays empty throughout.
    return DecodeFileAtSize(
        WideToUtf8(m_path), m_fileType, [size](int, int) { return size; }, m_zoomCache);
}

int CMltImageEntity::DrawFromCache(HDC dc, BOOL rescale)
{
    // Rounded to the nearest pixel, not truncated: a float zoom can turn 800 into 799.99997, which
    // would otherwise give a copy one pixel short.
    const auto cacheWidth = static_cast<long>(std::floor(m_zoomedWidth + 0.5));
    const auto cacheHeight = static_cast<long>(std::floor(m_zoomedHeight + 0.5));
    // Only the dimensions are compared. Changed pixels at the same size go unnoticed here, and the
    // caller must ask for them with rescale.
    const bool stale = !m_zoomCache.IsValid() || static_cast<long>(m_zoomCache.GetWidth()) != cacheWidth
        || static_cast<long>(m_zoomCache.GetHeight()) != cacheHeight;
    if ((stale || rescale) && !ResizeIntoCache(cacheWidth, cacheHeight))
        return 0;
    // Source and target get the same width and height, so the copy is drawn 1:1; the limits keep
    // the source within it.
    const int width = std::min(Truncate(m_visibleWidth), static_cast<int>(cacheWidth));
    const int height = std::min(Truncate(m_visibleHeight), static_cast<int>(cacheHeight));
    const int sourceX = KeepInside(Truncate(m_scrollX), width, static_cast<int>(cacheWidth));
    const int sourceY = KeepInside(Truncate(m_scrollY), height, static_cast<int>(cacheHeight));
    return DrawPicture(
        dc, m_zoomCache, m_drawRect.left, m_drawRect.top, width, height, sourceX, sourceY, width, height);
}

// Draws the miniature of the whole picture and, on top, a marker around the part seen in the
// zoomed view. outPicture receives the miniature's rectangle, and m_navigatorScale is set for the
// methods that turn navigator pixels into picture pixels.
int CMltImageEntity::DrawNavigator(HDC dc, const RECT* panel, RECT* outPicture)
{
    if (!HoldFullPicture())
        return 0;
    const int panelWidth = panel->right - panel->left;
    const int panelHeight = panel->bottom - panel->top;
    if (m_aspect >= 1.0F) {
        // A wide picture takes the panel's width. In a panel 224 wide and 175 high, aspect 2 gives
        // a height of 100; of the 75 pixels left over, two thirds go above it, so it starts 50
        // below the panel's top.
        const int height = Truncate((panelWidth - 2 * kNavigatorSide) / m_aspect);
        outPicture->left = panel->left + kNavigatorSide;
        outPicture->right = panel->right - kNavigatorSide;
        outPicture->top = Truncate(panel->top + (panelHeight - height) * 2.0 / 3.0);
        outPicture->bottom = outPicture->top + height;
    } else {
        // A tall picture takes the height between the margins: a panel height of 237 leaves 200,
        // and aspect 0.5 makes the miniature 100 wide.
        const int width = Truncate((panelHeight - kNavigatorTop - kNavigatorSide) * m_aspect);
        outPicture->top = panel->top + kNavigatorTop;
        outPicture->bottom = panel->bottom - kNavigatorSide;
        outPicture->left = panel->left + (panelWidth - width) / 2;
        outPicture->right = outPicture->left + width;
    }
    const int outWidth = outPicture->right - outPicture->left;
    const int outHeight = outPicture->bottom - outPicture->top;
    DrawPicture(dc, m_image, outPicture->left, outPicture->top, outWidth, outHeight, 0, 0, m_width, m_height);
    m_navigatorScale = static_cast<double>(outWidth) / m_width;

    // The last drawn rectangle divided by the zoom is the visible part in picture pixels: 800 at
    // zoom 2 is 400, which a navigator scale of 0.05 turns into a marker 20 wide.
    const double visibleWidth = (m_drawRect.right - m_drawRect.left) / static_cast<double>(m_zoom);
    const double visibleHeight = (m_drawRect.bottom - m_drawRect.top) / static_cast<double>(m_zoom);
    const double x0 = VisibleStart(m_centreX, visibleWidth, m_width);
    const double y0 = VisibleStart(m_centreY, visibleHeight, m_height);
    const int markerLeft = Truncate(outPicture->left + m_navigatorScale * x0);
    const int markerTop = Truncate(outPicture->top + m_navigatorScale * y0);
    const int markerWidth = Truncate(m_navigatorScale * visibleWidth);
    const int markerHeight = Truncate(m_navigatorScale * visibleHeight);

    CDC* target = CDC::FromHandle(dc);
    if (!target)
        return 1;
    CPen outline(PS_SOLID, 1, kMarkerOutline);
    CPen* oldPen = target->SelectObject(&outline);
    // The hollow brush leaves the inside of the rectangle undrawn, so the miniature shows through.
    CGdiObject* oldBrush = target->SelectStockObject(HOLLOW_BRUSH);
    target->Rectangle(markerLeft, markerTop, markerLeft + markerWidth, markerTop + markerHeight);
    // The former objects go back before the pen is destroyed at the end of the method, since a GDI
    // object must not be deleted while a device context has it selected.
    target->SelectObject(oldBrush);
    target->SelectObject(oldPen);

    CDC veil;
    CBitmap veilBitmap;
    // A marker that truncates to no width or height has nothing to blend. If the memory context or
    // bitmap cannot be made, the marker keeps just its outline.
    if (markerWidth > 0 && markerHeight > 0 && veil.CreateCompatibleDC(target)
        && veilBitmap.CreateCompatibleBitmap(target, markerWidth, markerHeight)) {
        CBitmap* oldBitmap = veil.SelectObject(&veilBitmap);
        veil.FillSolidRect(0, 0, markerWidth, markerHeight, kMarkerVeil);
        target->AlphaBlend(markerLeft, markerTop, markerWidth, markerHeight, &veil, 0, 0, markerWidth, markerHeight,
            BLENDFUNCTION{AC_SRC_OVER, 0, kMarkerVeilAlpha, 0});
        // Frees the veil's bitmap from its context before both are destroyed.
        veil.SelectObject(oldBitmap);
    }
    return 1;
}

// Sets m_zoom from the slider. With a fit scale of 0.2, position 15 gives 0.6 and 25 gives 2.5;
// for a picture that fits, the same positions give 1.5 and 3.
BOOL CMltImageEntity::ZoomFromSliderPos(const RECT* area)
{
    const int position = g_zoomSliderPos;
    const bool larger = IsLargerThan(area);
    if (position <= kSliderFit) {
        m_zoom = larger ? m_fitScale : 1.0F;
        // At the fit position any earlier scrolling is dropped, so zooming in again starts from
        // the middle.
        ResetCentre();
    } else if (position <= kSliderNatural) {
        const float steps = static_cast<float>(position - kSliderFit) * 0.1F;
        m_zoom = larger ? m_fitScale + (1.0F - m_fitScale) * steps : 1.0F + steps;
    } else {
        const auto steps = static_cast<float>(position - kSliderNatural);
        m_zoom = larger ? 1.0F + steps * 0.3F : 2.0F + steps * 0.2F;
    }
    return TRUE;
}

// The inverse of ZoomFromSliderPos, segment by segment, and it needs the same m_fitScale. With a
// fit scale of 0.2, zoom 0.6 gives 0.4 * 10 / 0.8 + 10 = 15.
BOOL CMltImageEntity::ZoomToSliderPos(float zoom, const RECT* area)
{
    m_zoom = zoom;
    double position = 0;
    if (IsLargerThan(area)) {
        if (std::fabs(zoom - m_fitScale) < 1e-6)
            position = kSliderFit;
        else if (zoom <= 1.0F)
            position = (zoom - m_fitScale) * 10.0 / (1.0 - m_fitScale) + kSliderFit;
        else
            position = (zoom - 1.0) * 10.0 / 3.0 + kSliderNatural;
    } else {
        if (std::fabs(zoom - 1.0F) < 1e-6)
            position = kSliderFit;
        else if (zoom <= 2.0F)
            position = zoom * 10.0;
        else
            position = (zoom - 2.0) * 5.0 + kSliderNatural;
    }
    // The fraction is dropped, so the slider holds whole steps, and a zoom below the fitted or
    // above the largest one ends at the nearest limit.
    g_zoomSliderPos = std::clamp(Truncate(position), kSliderFit, kSliderMax);
    return TRUE;
}

void CMltImageEntity::SetCentre(double x, double y)
{
    // Half the visible part is converted to picture pixels, the unit of the centre. Both the
    // visible size and the zoom come from drawing, so the limits are meaningful only after
    // DrawZoomed.
    m_centreX = CentreInside(x, m_visibleWidth / m_zoom * 0.5, m_width);
    m_centreY = CentreInside(y, m_visibleHeight / m_zoom * 0.5, m_height);
}

BOOL CMltImageEntity::ScrollBy(int dx, int dy, BOOL navigatorUnits)
{
    // Dividing by the unit turns a distance on the screen into picture pixels: 30 at zoom 0.5
    // moves the centre by 60, and 10 in a navigator of scale 0.05 by 200.
    const double unit = navigatorUnits ? m_navigatorScale : static_cast<double>(m_zoom);
    SetCentre(m_centreX + dx / unit, m_centreY + dy / unit);
    return TRUE;
}

BOOL CMltImageEntity::CentreOnNavigatorPoint(int x, int y)
{
    // The point counts from the miniature's upper left corner, not the panel's. DrawNavigator must
    // have set the scale before.
    SetCentre(x / m_navigatorScale, y / m_navigatorScale);
    return TRUE;
}

// The source rectangle is in zoomed pixels counted from the picture's centre, as WindowRectToView
// gives it. At zoom 2 with the centre at 500, -100 to 100 becomes 450 to 550.
BOOL CMltImageEntity::ViewRectToImage(const RECT* src, RECT* dst) const
{
    if (!IsValid())
        return FALSE;
    const double zoom = m_zoom;
    dst->left = Truncate(src->left / zoom + m_centreX);
    dst->top = Truncate(src->top / zoom + m_centreY);
    // Measured from the truncated left, so the width depends only on the source's width and not on
    // where it lies.
    dst->right = Truncate(dst->left + (src->right - src->left) / zoom);
    dst->bottom = Truncate(dst->top + (src->bottom - src->top) / zoom);
    return TRUE;
}

void CMltImageEntity::WindowRectToView(RECT* rect) const
{
    const double zoom = m_zoom;
    // The window position of the picture's centre. With the picture drawn from 10, an offset of
    // 800 and the centre 2000 at zoom 0.6 it is 410, so window x 510 becomes 100.
    const double centreX = m_drawRect.left - m_scrollX + m_centreX * zoom;
    const double centreY = m_drawRect.top - m_scrollY + m_centreY * zoom;
    const auto fromX = [&](LONG x) { return static_cast<LONG>(std::lround(x - centreX)); };
    const auto fromY = [&](LONG y) { return static_cast<LONG>(std::lround(y - centreY)); };
    *rect = RECT{fromX(rect->left), fromY(rect->top), fromX(rect->right), fromY(rect->bottom)};
}

void CMltImageEntity::WindowRectToImage(RECT* rect) const
{
    // Goes straight from window to picture: with the picture drawn from 10, an offset of 800 and
    // 4000 pixels zoomed to 2400, x 510 gives 1300 * 4000 / 2400, truncated to 2166. It divides by
    // the zoomed size, so DrawZoomed must have run. Points outside the picture are not pulled back
    // into it.
    const auto toX = [&](LONG x) { return Truncate((x - m_drawRect.left + m_scrollX) * m_width / m_zoomedWidth); };
    const auto toY = [&](LONG y) { return Truncate((y - m_drawRect.top + m_scrollY) * m_height / m_zoomedHeight); };
    *rect = RECT{toX(rect->left), toY(rect->top), toX(rect->right), toY(rect->bottom)};
}
