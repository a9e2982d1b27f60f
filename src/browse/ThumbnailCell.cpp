/*
 * Draws one browser cell and manages the life of its decoded picture. Draw decodes the stored blob
 * when needed, then paints in layers from the drop-target background and the picture up to the
 * selection frames and face boxes, so later layers lie over earlier ones. A picture can also
 * arrive through LoadEmbedded, LoadLarge or the Adopt methods, which end in AdoptImage. The loaded
 * flag, the source size and m_thumbLength together decide whether Draw decodes, shows the
 * placeholder or returns early. FreeImage and Trim clear flags so that a picture can be fetched
 * again.
 */
#include "ThumbnailCell.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogCaches.h"
#include "DC.h"
#include "PictureCatalog.h"
#include "StatusSettings.h"
#include "UiFont.h"
#include "WorkQueues.h"

#include <array>
#include <vector>

namespace {

constexpr int kCaptionHeight = 16;
constexpr int kMarkHeight = 11;
constexpr COLORREF kPictureFrame = RGB(204, 204, 204);
constexpr COLORREF kSelectedText = RGB(255, 102, 0);
constexpr COLORREF kSelectedCaptionBack = RGB(251, 239, 225);
constexpr COLORREF kCaptionText = RGB(120, 120, 120);
constexpr COLORREF kSelectionFrame = RGB(255, 156, 0);
constexpr COLORREF kPickedFrame = RGB(0, 228, 254);
constexpr COLORREF kPinnedDot = RGB(0, 153, 0);
constexpr COLORREF kFaceBox = RGB(255, 0, 0);
constexpr COLORREF kHighlightFill = RGB(128, 128, 128);
// A constant alpha of 128 mixes the fill about half and half with what lies below: white 255 under
// grey 128 becomes about 191.
constexpr BLENDFUNCTION kHighlightBlend{AC_SRC_OVER, 0, 128, 0};
// The side of the face thumbnails the highlight is made for.
constexpr int kHighlightSide = 128;
// What the computer's root is called when a folder listing shows drives.
constexpr const char16_t* kComputerFolder = u"我的电脑";

// The mark pictures, loaded into memory device contexts on first use and kept for the run.
class CMarkPicture {
public:
    // A width of 0 records that the bitmap or its device context could not be made; DrawAtCorner
    // then draws nothing.
    CMarkPicture(UINT bitmapId, int width) : m_width(width)
    {
        if (m_bitmap.LoadBitmap(bitmapId) && m_dc.CreateCompatibleDC(nullptr))
            m_dc.SelectObject(&m_bitmap);
        else
            m_width = 0;
    }

    // Copied with white transparent so that its lower right corner meets the corner given.
    void DrawAtCorner(CDC& dc, int right, int bottom)
    {
        // For a mark 10 wide and a corner at (118, 118) the copy starts at (108, 107), the height
        // being fixed at 11.
        if (m_width > 0)
            dc.TransparentBlt(right - m_width, bottom - kMarkHeight, m_width, kMarkHeight, &m_dc, 0, 0, m_width,
                kMarkHeight, RGB(255, 255, 255));
    }

private:
    CBitmap m_bitmap;
    CDC m_dc;
    int m_width;
};

// Each mark is a function-local static, so its bitmap is loaded when that mark is first needed.
// Any other value gives null, which DrawMark takes as nothing to draw.
CMarkPicture* MarkPicture(int webMark)
{
    switch (webMark) {
    case CThumbnailCell::kUploaded: {
        static CMarkPicture uploaded(28, 10);
        return &uploaded;
    }
    case CThumbnailCell::kImported: {
        static CMarkPicture imported(26, 10);
        return &imported;
    }
    case CThumbnailCell::kUploadedAndImported: {
        static CMarkPicture both(848, 20);
        return &both;
    }
    default:
        return nullptr;
    }
}

// An outline of the given pen over the rectangle, leaving the inside as it is.
void Outline(CDC& dc, int width, COLORREF colour, int left, int top, int right, int bottom)
{
    CPen pen(PS_SOLID, width, colour);
    CPen* oldPen = dc.SelectObject(&pen);
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(left, top, right, bottom);
    // The old objects go back before the local pen is destroyed, as GDI cannot delete a pen that
    // is still selected.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// Needs at least one point, since the first is read without a check. The lines are not closed
// automatically: a closed outline has to repeat its first point at the end.
void Polyline(CDC& dc, int width, COLORREF colour, std::initializer_list<POINT> points)
{
    CPen pen(PS_SOLID, width, colour);
    CPen* oldPen = dc.SelectObject(&pen);
    const POINT* point = points.begin();
    dc.MoveTo(*point);
    for (++point; point != points.end(); ++point)
        dc.LineTo(*point);
    dc.SelectObject(oldPen);
}

// A soft shadow along the frame's bottom and right edges, four pixels deep, darkest at the frame. Each line
// keeps a share of what lies under it: black blended over it, one call a line rather than a read and a write
// a pixel.
void DrawShadow(CDC& dc, const RECT& frame)
{
    // Shares out of 255 that the background keeps. 200 turns into a black alpha of 55, so white
    // under the first line darkens to 200, and to 220 and 240 further out.
    static constexpr std::array<BYTE, 3> kKeep{200, 220, 240};
    CDC black;
    black.CreateCompatibleDC(&dc);
    CBitmap pixel;
    pixel.CreateCompatibleBitmap(&dc, 1, 1);
    CBitmap* const oldBitmap = black.SelectObject(&pixel);
    black.SetPixelV(0, 0, RGB(0, 0, 0));
    for (int k = 0; k < static_cast<int>(kKeep.size()); ++k) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(255 - kKeep[static_cast<size_t>(k)]), 0};
        // A grid frame includes the caption row, so the bottom shadow starts 16 pixels higher,
        // where the picture ends: with a frame bottom of 134 the first line is row 118.
        const int row = frame.bottom - kCaptionHeight + k;
        dc.AlphaBlend(frame.left + 2, row, frame.right + k - frame.left - 2, 1, &black, 0, 0, 1, 1, blend);
        const int column = frame.right + k;
        dc.AlphaBlend(column, frame.top + 2, 1, frame.bottom - 17 + k - frame.top - 2, &black, 0, 0, 1, 1, blend);
    }
    black.SelectObject(oldBitmap);
}

// The file name with the separator before it, or the separator and the whole text when it has none.
CString NameWithSeparator(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? CString(u"/") + path : path.Mid(slash);
}

RECT Shrunk(const RECT& rect, int by)
{
    return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

bool EndsWith(const CString& text, const CString& tail)
{
    return text.GetLength() >= tail.GetLength() && text.Right(tail.GetLength()) == tail;
}

} // namespace

int CThumbnailCell::Draw(HDC hdc, RECT* rect, int mosaic, int faceThumb, int strip)
{
    if (!hdc)
        return 0;
    // A picture is decoded only while it is not loaded and its source size is known; a face
    // thumbnail is decoded at every draw. Folders have no blob and skip this.
    if (((!m_loaded && m_kind != kFolderKind && m_sourceHeight != 0 && m_sourceWidth != 0) || faceThumb)
        && !DecodeStored(faceThumb)) {
        // A face view has no placeholder, and without a stored thumbnail there is nothing to
        // renew, so the draw ends before anything is painted.
        if (faceThumb || m_thumbLength == 0)
            return 0;
        RenewStoredThumbnail();
    }
    // Read after the possible renewal, which zeroes the size, so that a placeholder gets no
    // shadow.
    const bool sourceSizeKnown = m_sourceHeight != 0 && m_sourceWidth != 0;
    CDC& dc = *CDC::FromHandle(hdc);
    RECT& r = *rect;
    const bool grid = !mosaic && !faceThumb;
    if (grid) {
        // The caller's rectangle is changed through r. A cell of (0, 0, 120, 136) becomes (2, 2,
        // 118, 134), and below, outside the strip, its bottom moves up to 118, leaving rows 118 to
        // 134 for the caption.
        m_cellRect = r;
        r = Shrunk(r, 2);
    }
    const bool selected = g_selectedItems.contains(m_pictureId);
    if (m_pictureId == g_dropTargetId && !selected && g_dragOverGrid) {
        CBrush lightGrey;
        lightGrey.CreateStockObject(LTGRAY_BRUSH);
        dc.FillRect(&m_cellRect, &lightGrey);
    }
    if (grid && !strip)
        r.bottom -= kCaptionHeight;

    DrawPicture(dc, r, mosaic, faceThumb);

    // The grid frame is rebuilt from m_cellRect, because r may have lost its caption row by now
    // and the frame has to enclose it.
    const RECT frame = mosaic ? m_image.FrameRect() : faceThumb ? m_image.DrawnRect() : Shrunk(m_cellRect, 2);

    if (!strip && m_kind != kFolderKind && sourceSizeKnown)
        DrawShadow(dc, frame);
    // A mosaic square has no caption row: its caption would cover the square below.
    if (grid && !strip) {
        const RECT captionRow{r.left, r.bottom, r.right, r.bottom + kCaptionHeight};
        if (selected) {
            dc.SetTextColor(kSelectedText);
            dc.FillSolidRect(&captionRow, kSelectedCaptionBack);
        } else {
            dc.SetTextColor(kCaptionText);
        }
        DrawCaption(dc, captionRow);
    }
    if (m_highlighted)
        DrawHighlight(dc, r);
    if (selected && !mosaic) {
        // Rectangle leaves out its right and bottom edges, hence the extra pixel on both.
        Outline(dc, 3, kSelectionFrame, frame.left, frame.top, frame.right + 1, frame.bottom + 1);
        // The strip draws no caption, so m_captionRect would still hold the place from an earlier
        // draw.
        if (!strip)
            Polyline(dc, 3, kSelectionFrame, {{frame.left, m_captionRect.top}, {frame.right, m_captionRect.top}});
    }
    if (mosaic && g_mosaicPickedItems.contains(m_pictureId)) {
        Outline(dc, 1, RGB(255, 255, 255), frame.left + 1, frame.top + 2, frame.right - 2, frame.bottom - 2);
        Polyline(dc, 2, kPickedFrame,
            {{frame.left, frame.top + 1}, {frame.right, frame.top}, {frame.right, frame.bottom},
                {frame.left, frame.bottom}, {frame.left, frame.top}});
    }
    if (mosaic && m_pinned) {
        CPen pen(PS_SOLID, 1, kPinnedDot);
        CPen* oldPen = dc.SelectObject(&pen);
        CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
        dc.Ellipse(frame.left, frame.bottom - 8, frame.left + 8, frame.bottom);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
    }
    // A folder's id may equal a picture's: its cell must not show that picture's faces.
    if (g_showFaceBoxes && grid && m_kind != kFolderKind)
        DrawFaceBoxes(dc);
    return 1;
}

// Face and picture thumbnails share the offset and length fields; faceThumb picks the blob store
// they are read from. The flags change only after a successful decode, so a failure leaves
// m_loaded as it was.
bool CThumbnailCell::DecodeStored(int faceThumb)
{
    // The catalogue hands back exactly the bytes asked for, so a long blob needs no shared buffer to outgrow.
    const std::vector<BYTE> blob = faceThumb ? g_mainCatalog->ReadFaceBlob(m_thumbOffset, m_thumbLength)
                                             : g_mainCatalog->ReadThumbnailBlob(m_thumbOffset, m_thumbLength);
    if (blob.empty() || !m_image.LoadFromMemory(blob.data(), static_cast<int>(blob.size())))
        return false;
    m_loaded = 1;
    m_loadState = kFromBlob;
    return true;
}

void CThumbnailCell::RenewStoredThumbnail()
{
    // The cell now stands for a picture without a stored thumbnail: it shows the placeholder until the loader has
    // read the file's own thumbnail into it, and the catalogue stores a new one for the next list.
    g_thumbnailJobQueue.Append({m_pictureId, m_path, {}, 0});
    // The zero length lets LoadEmbedded pass its first check, and the zero size keeps Draw from
    // trying the unreadable blob again. AdoptFileImage later fills the size in from the file.
    m_thumbLength = 0;
    m_sourceHeight = 0;
    m_sourceWidth = 0;
}

void CThumbnailCell::DrawPicture(CDC& dc, const RECT& area, int mosaic, int faceThumb)
{
    // Folder and drive cells need no picture data. They count as loaded once drawn, and which of
    // the two decorations they get depends on whether the computer's root is being listed.
    if (m_kind == kFolderKind) {
        m_loaded = 1;
        if (g_lastFolder == kComputerFolder)
            m_image.DrawDecoration1(dc.GetSafeHdc(), &area);
        else
            m_image.DrawDecoration2(dc.GetSafeHdc(), &area);
        return;
    }
    // A size of 0 by 0 stands for a picture with nothing to show yet. Face thumbnails pass, as
    // Draw has just decoded them from their own blob.
    if (m_sourceWidth == 0 && m_sourceHeight == 0 && !faceThumb) {
        m_image.DrawDecoration3(dc.GetSafeHdc(), &area);
        return;
    }
    m_image.Draw(dc.GetSafeHdc(), &area, mosaic);
    Polyline(dc, 1, kPictureFrame,
        {{area.left, area.top}, {area.right - 1, area.top}, {area.right - 1, area.bottom}, {area.left, area.bottom},
            {area.left, area.top}});
    DrawMark(dc, area);
}

void CThumbnailCell::DrawMark(CDC& dc, const RECT& area) const
{
    if (CMarkPicture* mark = MarkPicture(m_webMark))
        mark->DrawAtCorner(dc, area.right, area.bottom);
}

// Leaves the place of the text in m_captionRect, which the selection line and GetCaptionBand use
// afterwards. The text colour has to be set by the caller.
void CThumbnailCell::DrawCaption(CDC& dc, const RECT& captionRow)
{
    dc.SetBkMode(TRANSPARENT);
    if (m_captionIsText)
        m_captionCache = CString(u"/") + m_path;
    else if (m_captionCache.IsEmpty() || !EndsWith(m_path, m_captionCache))
        m_captionCache = NameWithSeparator(m_path);
    CFont* oldFont = dc.SelectObject(&g_uiFont);
    const CString text = m_captionCache.Mid(1);
    RECT measured = captionRow;
    dc.DrawText(text, &measured, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_CALCRECT);
    const int textWidth = measured.right - measured.left;
    const int rowWidth = captionRow.right - captionRow.left;
    // A text 60 wide in a row from 2 to 118 gets a left edge of 2 + (116 - 60) / 2 = 30 and a
    // right edge of 90. A wider text takes the full row and is cut with an ellipsis.
    if (textWidth > rowWidth) {
        m_captionRect = captionRow;
    } else {
        const int left = captionRow.left + (rowWidth - textWidth) / 2;
        m_captionRect = {left, captionRow.top, left + textWidth, captionRow.bottom};
    }
    dc.DrawText(text, &m_captionRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_WORD_ELLIPSIS);
    dc.SelectObject(oldFont);
}

void CThumbnailCell::DrawHighlight(CDC& dc, const RECT& area) const
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    CDC memory;
    CBitmap bitmap;
    // An empty area or a failed GDI object leaves the cell without its highlight; the rest of the
    // draw goes on.
    if (width <= 0 || height <= 0 || !memory.CreateCompatibleDC(&dc)
        || !bitmap.CreateCompatibleBitmap(&dc, width, height))
        return;
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, kHighlightSide, kHighlightSide, kHighlightFill);
    const auto band = [&](int x, int y, int bandWidth, int bandHeight) {
        dc.AlphaBlend(x, y, bandWidth, bandHeight, &memory, 0, 0, bandWidth, bandHeight, kHighlightBlend);
    };
    band(area.left, area.top, kHighlightSide, 15);
    band(area.left, area.bottom - 15, kHighlightSide, 14);
    band(area.left, area.top + 15, 20, width - 30);
    band(area.right - 20, area.top + 15, 20, width - 30);
    memory.SelectObject(oldBitmap);
    // The outline leaves margins of 20 and 15 pixels within a side of 128: 128 - 20 = 108 and 128
    // - 15 = 113.
    Outline(dc, 1, kHighlightFill, area.left + 20, area.top + 15, area.left + 108, area.top + 113);
}

void CThumbnailCell::DrawFaceBoxes(CDC& dc)
{
    m_personNames.Empty();
    const RECT& picture = m_image.DrawnRect();
    const int pictureWidth = picture.right - picture.left;
    const int pictureHeight = picture.bottom - picture.top;
    // Held until the end of the method, because the records, faces and names are used in place in
    // the shared caches rather than copied.
    CCacheReadLock cacheLock;
    const auto record = g_pictureInfoCache.find(m_pictureId);
    // Faces are drawn only for a picture whose cached record has a stored thumbnail; otherwise the
    // person names stay empty.
    if (record == g_pictureInfoCache.end() || record->second->thumbOffset < 0 || record->second->thumbLength == 0)
        return;
    // The source size divides the face coordinates below, so a zero has to stop here.
    if (m_sourceWidth == 0 || m_sourceHeight == 0)
        return;
    const auto [first, last] = g_facesByPicture.equal_range(m_pictureId);
    for (auto entry = first; entry != last; ++entry) {
        const FaceRecord& face = *entry->second;
        // Scales from source pixels to the drawn picture: x1 = 1000 in a source 4000 wide, drawn
        // 200 wide, lies 1000 * 200 / 4000 = 50 pixels from the left. Multiplying first keeps the
        // integer division from losing the fraction.
        Outline(dc, 1, kFaceBox, picture.left + face.x1 * pictureWidth / m_sourceWidth,
            picture.top + face.y1 * pictureHeight / m_sourceHeight,
            picture.left + face.x2 * pictureWidth / m_sourceWidth,
            picture.top + face.y2 * pictureHeight / m_sourceHeight);
        const auto name = g_personNameById.find(face.personId);
        if (name != g_personNameById.end())
            m_personNames.Format(u" %s ", name->second);
    }
}

RECT CThumbnailCell::GetMosaicRect() const
{
    return m_loaded ? m_image.FrameRect() : RECT{};
}

// The sides come from the last grid cell rectangle, top and bottom from the last drawn caption, so
// the result is meaningful only after a draw with a caption.
RECT CThumbnailCell::GetCaptionBand() const
{
    return {m_cellRect.left + 2, m_captionRect.top, m_cellRect.right - 2, m_captionRect.bottom};
}

int CThumbnailCell::SetHighlighted(int value)
{
    if (value == 1)
        m_highlighted = 1;
    return 1;
}

// Shared end of the Adopt methods: the holder's picture moves into the cell, and the passed holder
// should not be used afterwards.
void CThumbnailCell::AdoptImage(CThumbnailImage&& image, int state)
{
    m_image.TakePicture(std::move(image));
    m_loaded = 1;
    m_loadState = state;
}

void CThumbnailCell::AdoptFileImage(CThumbnailImage&& image, int state)
{
    AdoptImage(std::move(image), state);
    // The size is read from m_image, since the parameter has already been moved from. Once it is
    // not zero, DrawPicture leaves the placeholder branch.
    m_sourceHeight = m_image.SourceHeight();
    m_sourceWidth = m_image.SourceWidth();
}

void CThumbnailCell::AdoptEmbedded(CThumbnailImage&& image)
{
    AdoptFileImage(std::move(image), kEmbedded);
}

void CThumbnailCell::AdoptStored(CThumbnailImage&& image)
{
    // A stored thumbnail is smaller than its picture: the cell keeps the picture's size from the catalogue.
    AdoptImage(std::move(image), kFromBlob);
}

void CThumbnailCell::AdoptLarge(CThumbnailImage&& image)
{
    m_largeLoaded = 1;
    AdoptFileImage(std::move(image), kReduced);
}

// Returns 1 only when this call brought a picture in; a cell that has a stored thumbnail or is
// already loaded gives 0 without reading the file.
int CThumbnailCell::LoadEmbedded()
{
    if (m_thumbLength != 0 || m_loaded)
        return 0;
    CThumbnailImage image;
    if (!image.LoadThumbnail(m_path))
        return 0;
    AdoptEmbedded(std::move(image));
    return 1;
}

// Returns 1 also when an earlier large load is still recorded, whatever maxSide was used then. A
// failed read changes nothing, so a later call tries again.
int CThumbnailCell::LoadLarge(int maxSide)
{
    if (m_largeLoaded)
        return 1;
    CThumbnailImage image;
    if (!image.LoadReduced(m_path, maxSide))
        return 0;
    AdoptLarge(std::move(image));
    return 1;
}

// The source size and stored length stay, so the next Draw can decode a stored thumbnail again.
// The large-load flag stays too, and LoadLarge would return without reading until Trim clears it.
void CThumbnailCell::FreeImage()
{
    m_image.FreeBits();
    m_loaded = 0;
}

void CThumbnailCell::Trim()
{
    FreeImage();
    m_largeLoaded = 0;
}
