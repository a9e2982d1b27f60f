// The watermark and add-text tools: a mark picture or a text laid over the picture. Their previews draw the
// picture's region under the mark or text as Apply leaves it, at the view's zoom, so what the user sees is what
// the picture receives.

#include "PictureEditor.h"

#include "BatAddWordView.h"
#include "BatchStamp.h"
#include "DC.h"
#include "EditToolPanel.h"
#include "ForegroundObject.h"
#include "ViewAddText.h"
#include "ViewWaterMark.h"

#include <algorithm>
#include <cmath>

namespace {

// Outline and handles have separate colours so that the handles stand out where they sit on the
// outline.
constexpr COLORREF kMarkOutline = RGB(255, 0, 0);
constexpr COLORREF kMarkHandleOutline = RGB(0, 255, 255);
// Rectangle leaves out its right and bottom edges, so a handle covers at - 4 to at + 3, which is 8
// by 8 pixels.
constexpr int kHandleHalf = 4;
// The text box starts this far inside the picture's right and bottom edges.
constexpr int kTextBoxInset = 5;

void DrawHandle(CDC& dc, POINT at)
{
    CPen pen(PS_SOLID, 1, kMarkHandleOutline);
    CPen* oldPen = dc.SelectObject(&pen);
    CGdiObject* oldBrush = dc.SelectStockObject(GRAY_BRUSH);
    dc.Rectangle(at.x - kHandleHalf, at.y - kHandleHalf, at.x + kHandleHalf, at.y + kHandleHalf);
    // The old brush and pen go back before the pen goes out of scope, because GDI does not delete
    // an object that is still selected into a device context.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// Polygon joins the last point to the first by itself, so the callers pass each corner once. The
// hollow brush leaves the picture inside the outline visible.
void DrawOutline(CDC& dc, const POINT* points, int count)
{
    CPen pen(PS_SOLID, 1, kMarkOutline);
    CPen* oldPen = dc.SelectObject(&pen);
    CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
    dc.Polygon(points, count);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// Where the mark's lower-left corner lands in the picture: x from the left, y up from the bottom edge.
POINT MarkOrigin(const RECT& mark, const RECT& drawn, float zoom)
{
    // With the mark's left at 150 and bottom at 300, the picture drawn from left 50 to bottom 400
    // and a zoom of 0.5, the corner is 100 / 0.5 = 200 from the left and 200 up. The cast cuts
    // towards zero, and a mark hanging over the left or bottom edge gives negative values.
    return POINT{static_cast<LONG>(static_cast<float>(mark.left - drawn.left) / zoom),
        static_cast<LONG>(static_cast<float>(drawn.bottom - mark.bottom) / zoom)};
}

LONG RoundedLayerPixels(float value)
{
    return static_cast<LONG>(std::floor(value + 0.5f));
}

// The view's text as it lies in the entity's picture: its layer at the picture's resolution, the layer's top-left
// corner in picture pixels.
struct PlacedText {
    // Kept beside the layer because stamping still needs the colour and transparency of the very
    // style the layer was built from.
    TextStyle style;
    TextLayer layer;
    POINT origin{};
};

// Both PaintText and FinishText place the text through this function, which is what makes the
// preview and the applied result agree.
PlacedText PlaceText(const CAddWordView& view, CMltImageEntity& entity, const RECT& textBox)
{
    PlacedText placed{view.Style(), {}, {}};
    const float zoom = entity.GetZoom();
    // The text size counts in view pixels, so the layer is built larger by the inverse of the
    // zoom: at zoom 0.5 a size of 20 becomes 40 picture pixels and still looks 20 high in the
    // view. The shadow offset grows to 4 likewise, and taking it off the origin keeps the glyphs
    // themselves at the box's left edge.
    placed.layer = BuildTextLayer(placed.style, 1.0 / zoom);
    RECT drawn{};
    entity.GetDrawRect(&drawn);
    // The shadow reaches left of the text.
    placed.origin
        = POINT{RoundedLayerPixels(static_cast<float>(textBox.left - drawn.left) / zoom) - placed.layer.shadowOffset,
            RoundedLayerPixels(static_cast<float>(textBox.top - drawn.top) / zoom)};
    return placed;
}

} // namespace

// --- Shared by both previews.

void CPictureEditor::PaintPictureRegion(CDC& dc, RECT region, const std::function<void(CxImage&, POINT)>& change)
{
    CMltImageEntity* entity = GetEditImageEntity();
    CxImage* picture = entity->GetImage();
    if (!picture)
        return;
    // The region counts in picture pixels from the top-left corner, and may reach past the
    // picture. Only the part inside is copied, and nothing is drawn when no part is.
    const RECT whole{0, 0, static_cast<LONG>(picture->GetWidth()), static_cast<LONG>(picture->GetHeight())};
    CRect visible;
    if (!visible.IntersectRect(region, whole))
        return;
    CxImage copy;
    if (!picture->Crop(visible, &copy))
        return;
    // The callback learns where the copy really starts, not where the region does. A region
    // starting at x = -10 gives a copy starting at 0, so callers must subtract this point from
    // their own position to stay aligned.
    change(copy, visible.TopLeft());
    const RECT drawn = EditedDrawRect();
    // Each edge is scaled from the picture's own corner instead of scaling the width. At zoom 0.5
    // with the picture drawn from 50, edges 101 and 204 land on 100 and 152, whereas a scaled
    // width of 103 would end at 151 and shift against the picture around it.
    const float zoom = entity->GetZoom();
    const auto onView
        = [zoom](LONG origin, LONG pixels) { return origin + static_cast<LONG>(static_cast<float>(pixels) * zoom); };
    const RECT shown{onView(drawn.left, visible.left), onView(drawn.top, visible.top),
        onView(drawn.left, visible.right), onView(drawn.top, visible.bottom)};
    // The clip is narrowed for this one draw only, and restoring the saved state gives the caller
    // its own clip back for the outline and handles, which may lie outside the picture.
    dc.SaveDC();
    dc.IntersectClipRect(&drawn);
    copy.Draw(dc.GetSafeHdc(), shown);
    dc.RestoreDC(-1);
}

// --- Watermark.

void CPictureEditor::PaintWatermark(CDC& dc, CWaterMarkView* view, bool withHandles)
{
    CMltImageEntity* entity = GetEditImageEntity();
    if (!view || !view->HasMark() || !entity->GetImage())
        return;
    const CxImage& mark = view->PreparedMark();
    const RECT markRect = view->MarkRect();
    // The origin counts up from the bottom edge, as WaterMarking is given it, while
    // PaintPictureRegion wants rows from the top, so the top row is worked out here. A picture
    // 1000 high with the origin at 200 and a mark 150 high gives rows 650 to 800.
    const POINT origin = MarkOrigin(markRect, EditedDrawRect(), entity->GetZoom());
    const LONG height = static_cast<LONG>(entity->GetImage()->GetHeight());
    const LONG markTop = height - origin.y - static_cast<LONG>(mark.GetHeight());
    const RECT region{origin.x, markTop, origin.x + static_cast<LONG>(mark.GetWidth()),
        markTop + static_cast<LONG>(mark.GetHeight())};
    const int transparency = view->Transparency();
    const RGBQUAD key = view->KeyColour();
    PaintPictureRegion(dc, region, [&](CxImage& copy, POINT copyOrigin) {
        // The copy's bottom edge lies this many rows above the picture's.
        const LONG copyBottom = height - (copyOrigin.y + static_cast<LONG>(copy.GetHeight()));
        // Both offsets are relative to the copy's lower-left corner. A mark hanging 50 rows below
        // the picture has origin.y = -50 and copyBottom = 0, so it is stamped at -50 and its lower
        // rows fall outside, as they do on Apply.
        copy.WaterMarking(mark, origin.x - copyOrigin.x, origin.y - copyBottom, transparency, key);
    });
    const MarkShape shape = view->Shape();
    // A turned mark no longer fills its rectangle's corners, so the outline follows the four
    // turned corners and the handles sit there instead of at the middles of the edges.
    if (shape.turned) {
        const std::array<POINT, 4> corners = TurnedMarkCorners(shape, markRect);
        DrawOutline(dc, corners.data(), static_cast<int>(corners.size()));
        if (withHandles) {
            for (const POINT corner : corners)
                DrawHandle(dc, corner);
        }
        return;
    }
    const POINT outline[] = {{markRect.left, markRect.top}, {markRect.right, markRect.top},
        {markRect.right, markRect.bottom}, {markRect.left, markRect.bottom}};
    DrawOutline(dc, outline, 4);
    if (!withHandles)
        return;
    // An upright mark has its handles at the middles of its edges, matching the edge drags that
    // PressOnWatermark accepts.
    const LONG middleX = (markRect.left + markRect.right) / 2;
    const LONG middleY = (markRect.top + markRect.bottom) / 2;
    for (const POINT handle : {POINT{middleX, markRect.top}, POINT{middleX, markRect.bottom},
             POINT{markRect.left, middleY}, POINT{markRect.right, middleY}})
        DrawHandle(dc, handle);
}

void CPictureEditor::FinishWatermark(BOOL apply)
{
    FinishWith(apply, [this] {
        CWaterMarkView* view = m_panel ? m_panel->GetWatermarkView() : nullptr;
        CxImage* picture = m_preview ? m_preview->GetImage() : nullptr;
        if (!view || !view->HasMark() || !picture)
            return;
        // The same prepared mark, origin, transparency and key colour as in PaintWatermark go into
        // the whole picture here, so no shift for a copy is needed. Without a view, a mark or a
        // picture the step leaves the pixels alone.
        const CxImage& mark = view->PreparedMark();
        const POINT origin = MarkOrigin(view->MarkRect(), EditedDrawRect(), m_preview->GetZoom());
        picture->WaterMarking(mark, origin.x, origin.y, view->Transparency(), view->KeyColour());
        // Comes after the stamp, because the pixels changed inside the same CxImage and no new
        // picture was handed to the entity.
        m_preview->ImageChangedInPlace();
    });
}

// Starts a drag and returns TRUE only when the press lands on a part that can be dragged. The
// part, rectangle and anchor stored here are what DragWatermark works from, so it relies on an
// accepted press coming first.
BOOL CPictureEditor::PressOnWatermark(POINT point)
{
    CWaterMarkView* view = m_panel ? m_panel->GetWatermarkView() : nullptr;
    if (!view || !view->HasMark())
        return FALSE;
    const MarkShape shape = view->Shape();
    const RECT markRect = view->MarkRect();
    int hit = kHitOutside;
    // Results below kHitOutside are raised to it, so DragPartOfHit gets one value for them all.
    // The upright branch asks HitTest only for points inside the rectangle, and PtInRect counts
    // the right and bottom edges as outside.
    if (shape.turned)
        hit = std::max(static_cast<int>(kHitOutside), HitTestTurnedMark(shape, markRect, point));
    else if (CRect(markRect).PtInRect(point))
        hit = CForegroundObject::HitTest(markRect, point.x, point.y);
    const int part = DragPartOfHit(hit);
    // The mark moves, or is sized by an edge; its corners do nothing.
    if (part != kDragMove && part != kDragLeft && part != kDragRight && part != kDragTop && part != kDragBottom)
        return FALSE;
    m_dragPart = part;
    m_draggingObject = TRUE;
    m_selectedRect = markRect;
    m_anchor = point;
    return TRUE;
}

void CPictureEditor::DragWatermark(POINT point)
{
    CWaterMarkView* view = m_panel ? m_panel->GetWatermarkView() : nullptr;
    if (!view)
        return;
    const CRect area = m_host.EditorViewRect();
    // The mark's rectangle and the pointer are in view coordinates, so the limits start at 0, 0
    // and take only the size of the view's area.
    TrackRect(m_selectedRect, m_dragPart, point, m_anchor, RECT{0, 0, area.Width(), area.Height()});
    // Dragging an edge past the opposite one swaps the sides, and the size worked out below needs
    // them in order.
    m_selectedRect = NormalizedRect(m_selectedRect);
    if (m_dragPart == kDragMove) {
        view->MoveMark(m_selectedRect);
        RedrawView();
        return;
    }
    // An edge sizes the mark, keeping its shape: the dragged side gives the new size.
    const MarkShape shape = view->Shape();
    // Placing the mark at 100 per cent and a zoom factor of 1 gives the size it has before
    // scaling, turn included. A source 400 wide at zoom 0.5 shows as 200, so dragging it to 300
    // sets the scale to 150.
    const MarkPlacement unit
        = PlaceMark(MarkShape{shape.width, shape.height, 100, shape.angle, shape.turned, 1.0f}, RECT{}, POINT{}, true);
    const bool across = m_dragPart == kDragLeft || m_dragPart == kDragRight;
    const float shown = static_cast<float>(
        across ? m_selectedRect.right - m_selectedRect.left : m_selectedRect.bottom - m_selectedRect.top);
    const float natural
        = static_cast<float>(across ? unit.source.right : unit.source.bottom) * GetEditImageEntity()->GetZoom();
    // Guards the division when the mark has no size along the dragged side.
    if (natural > 0)
        view->SetScale(RoundedLayerPixels(shown / natural * 100));
    // The rectangle is read back because the scale was rounded to whole per cents and the other
    // side follows it, so the dragged rectangle is not exactly the one the view now has.
    m_selectedRect = view->MarkRect();
}

// --- Added text.

void CPictureEditor::StartAddText()
{
    StartZoomLockedPreview();
    // The box is in view coordinates: a picture drawn from 100 to 500 gets a box from 300 to 495.
    // PlaceText reads only its left and top, so the text's extent comes from its layer and not
    // from the box.
    const RECT drawn = EditedDrawRect();
    // The text starts in the picture's lower-right quarter.
    m_toolRect = RECT{drawn.left + (drawn.right - drawn.left) / 2, drawn.top + (drawn.bottom - drawn.top) / 2,
        drawn.right - kTextBoxInset, drawn.bottom - kTextBoxInset};
    RedrawView();
}

void CPictureEditor::PaintText(CDC& dc)
{
    CAddWordView* view = m_panel ? m_panel->GetAddTextView() : nullptr;
    CMltImageEntity* entity = GetEditImageEntity();
    if (!view || !entity->GetImage())
        return;
    const PlacedText text = PlaceText(*view, *entity, m_toolRect);
    if (text.layer.IsEmpty())
        return;
    const POINT at = text.origin;
    PaintPictureRegion(
        dc, RECT{at.x, at.y, at.x + text.layer.width, at.y + text.layer.height}, [&](CxImage& copy, POINT copyOrigin) {
            // The offsets turn negative when the text starts left of or above the picture, and
            // StampTextLayer then skips the rows and columns that were cut off.
            StampTextLayer(copy, text.layer, text.style, at.x - copyOrigin.x, at.y - copyOrigin.y);
        });
}

void CPictureEditor::FinishText(BOOL apply)
{
    FinishWith(apply, [this] {
        CAddWordView* view = m_panel ? m_panel->GetAddTextView() : nullptr;
        CxImage* picture = m_preview ? m_preview->GetImage() : nullptr;
        if (!view || !picture)
            return;
        // The preview's own zoom and rectangle are used, as its picture is the one written to. An
        // empty text gives an empty layer, which StampTextLayer ignores.
        const PlacedText text = PlaceText(*view, *m_preview, m_toolRect);
        StampTextLayer(*picture, text.layer, text.style, text.origin.x, text.origin.y);
        m_preview->ImageChangedInPlace();
    });
}

// --- Batch text.

void CPictureEditor::PaintBatchText(CDC& dc)
{
    CBatAddWordView* view = m_panel ? m_panel->GetBatchAddTextView() : nullptr;
    const CxImage* picture = GetEditImageEntity()->GetImage();
    if (!view || !picture)
        return;
    // The text at the pictures' own resolution, so that the preview shows the shown picture as the run writes it.
    m_textMask = TextMaskOf(BuildTextLayer(view->Style(), 1.0));
    // TextMaskOf returns an invalid image for an empty layer, so with no text there is nothing to
    // place.
    if (!m_textMask.IsValid())
        return;
    const SIZE maskSize{static_cast<LONG>(m_textMask.GetWidth()), static_cast<LONG>(m_textMask.GetHeight())};
    const POINT at = PlaceBatchItem(
        view->Placement(), {static_cast<LONG>(picture->GetWidth()), static_cast<LONG>(picture->GetHeight())}, maskSize);
    PaintPictureRegion(
        dc, RECT{at.x, at.y, at.x + maskSize.cx, at.y + maskSize.cy}, [&](CxImage& copy, POINT copyOrigin) {
            // The run's own stamp, placed in the copy where the text lies in the picture.
            const TextStyle style = view->Style();
            // The placement is replaced by a top-left one with explicit offsets, because the
            // view's own would be worked out against the small copy instead of the whole picture.
            const CBatchTextStamp stamp(m_textMask, style.colour,
                {kBatchTopLeft, at.x - copyOrigin.x, at.y - copyOrigin.y}, style.transparent, style.transparency);
            stamp.Stamp(copy, CString());
        });
}
