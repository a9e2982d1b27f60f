// The editor's canvas: the rectangle of the crop, red-eye and background tools, the cut-outs of the background
// tool (cut on their worker, selected, moved and sized with the mouse, stamped into the picture on Apply) and
// the background they are placed on.

#include "PictureEditor.h"

#include "DC.h"
#include "EditToolPanel.h"
#include "ForegroundEditDlg.h"
#include "MessageDlg.h"
#include "StringTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr UINT kDeleteForegroundQuestion = 41395;
constexpr UINT kInvalidBackgroundText = 41422;
// The view keeps this much room beside the largest cut-out, across and down, when the zoom grows.
constexpr int kForegroundViewMargin = 100;
// Zooms at or below this show nothing: cut-outs are not rebuilt for them.
constexpr float kSmallestZoom = 0.000001f;
// The cut takes the region around the selection with twice its area: the engine learns the background from the
// border between the two.
const float kRegionGrowth = std::sqrt(2.0f);
// A red-eye rectangle this narrow or low is a click, not an eye.
constexpr LONG kLargestRedEyeClick = 2;
// A new rectangle drawn this far leftwards or upwards turns the cursor's diagonal.
constexpr LONG kCursorTurnSlack = 5;

// The conversion drops the fraction towards zero: 3.9 becomes 3 and -3.9 becomes -3. The canvas
// positions, region borders and zoom limits below all go through it.
int TruncToInt(float value)
{
    return static_cast<int>(value);
}

} // namespace

RECT CPictureEditor::EditedDrawRect()
{
    RECT drawn{};
    GetEditImageEntity()->GetDrawRect(&drawn);
    return drawn;
}

// The tool opens with a rectangle already drawn, inset by a quarter of the picture on every side.
// A picture shown from 100 to 500 across gets a rectangle from 200 to 400, so a cut can start
// without any dragging.
void CPictureEditor::StartBackgroundTool()
{
    m_usesPreview = TRUE;
    const RECT drawn = m_base.m_drawRect;
    const LONG quarterWidth = (drawn.right - drawn.left) / 4;
    const LONG quarterHeight = (drawn.bottom - drawn.top) / 4;
    m_toolRect = RECT{
        drawn.left + quarterWidth, drawn.top + quarterHeight, drawn.right - quarterWidth, drawn.bottom - quarterHeight};
    m_rectDrawn = TRUE;
    BeginPreview();
}

// A cut still running is given up first, since only cut-outs already in the list are stamped. The
// stamping itself is handed to FinishWith together with the user's choice.
void CPictureEditor::FinishBackground(BOOL apply)
{
    m_cutWorker.Cancel();
    // Oldest first: a later cut-out covers an earlier one.
    FinishWith(apply, [this] {
        for (const auto& object : m_foregrounds)
            CombineForeground(*object, *GetEditImageEntity());
    });
}

// --- The mouse.

BOOL CPictureEditor::PressOnCanvas(POINT point)
{
    // Every press starts without a drag. m_dragPart tells MoveOnCanvas and ReleaseOnCanvas whether
    // there is one, and m_draggingObject whether it moves an object or the tool's rectangle.
    m_dragPart = kDragNone;
    m_draggingObject = FALSE;
    if (m_tool == kEditToolComposition)
        return PressOnCanvasPicture(point);
    if (m_tool == kEditToolWatermark)
        return PressOnWatermark(point);
    if (m_tool == kEditToolBackground) {
        // Cut-outs are tried before the rectangle, so a press where both lie takes the cut-out.
        // SelectForeground reorders the list but moves no object in memory, so the pointer stays
        // good.
        if (CForegroundObject* hit = ForegroundAt(point)) {
            SelectForeground(hit);
            m_selectedRect = hit->Frame();
            m_dragPart = DragPartOfHit(CForegroundObject::HitTest(m_selectedRect, point.x, point.y));
            m_draggingObject = m_dragPart != kDragNone;
            m_anchor = point;
            RedrawView();
            return m_draggingObject;
        }
    } else if (m_tool != kEditToolCrop && m_tool != kEditToolRedEye) {
        return FALSE;
    }
    const RECT bounds = EditedDrawRect();
    // Without a drawn rectangle the point counts as outside, because m_toolRect may still hold the
    // coordinates of an earlier one.
    const int hit
        = m_rectDrawn ? CForegroundObject::HitTest(NormalizedRect(m_toolRect), point.x, point.y) : kHitOutside;
    if (hit != kHitOutside) {
        // m_draggingObject stays FALSE here, which makes MoveOnCanvas track m_toolRect instead of
        // a cut-out.
        m_dragPart = DragPartOfHit(hit);
        m_anchor = point;
    } else if (m_rectDrawn || CRect(bounds).PtInRect(point)) {
        // A press beside the rectangle, or on the picture without one, draws a new rectangle from there; the cut
        // of the old one is given up.
        m_cutWorker.Cancel();
        m_dragPart = kDragNewRect;
        // The rectangle starts with no size at the pressed point. If the mouse comes up without a
        // drag, ReleaseOnCanvas finds two equal sides and withdraws it.
        m_toolRect = RECT{point.x, point.y, point.x, point.y};
        m_rectDrawn = TRUE;
    }
    return m_dragPart != kDragNone;
}

void CPictureEditor::MoveOnCanvas(POINT point)
{
    if (m_dragPart == kDragNone)
        return;
    if (!m_draggingObject) {
        // The rectangle may be inside out while it is dragged: it is put in order only on release,
        // and until then CursorAt reads the direction of the drag from the sign of its width and
        // height.
        TrackRect(m_toolRect, m_dragPart, point, m_anchor, EditedDrawRect());
        RedrawView();
        return;
    }
    if (m_tool == kEditToolComposition) {
        DragCanvasPicture(point);
        return;
    }
    if (m_tool == kEditToolWatermark) {
        DragWatermark(point);
        return;
    }
    CForegroundObject* object = FindSelectedForeground();
    if (!object)
        return;
    const CRect view = m_host.EditorViewRect();
    // A cut-out is tracked against the whole view and not against the picture, so it can hang over
    // the picture's edge. CombineForeground leaves out what lies beyond.
    TrackRect(m_selectedRect, m_dragPart, point, m_anchor, RECT{0, 0, view.Width(), view.Height()});
    m_selectedRect = NormalizedRect(m_selectedRect);
    object->SetFrame(m_selectedRect);
    // The outline of a cut-out being sized is hidden until the release, when RebuildForeground has
    // made the cut-out anew and shows it again. A plain move keeps it visible.
    if (m_dragPart != kDragMove)
        m_showSelectedOutline = FALSE;
    RedrawView();
}

// The costly work waits for the end of the drag: moves only change rectangles, and the release
// renders the cut-out, settles the rectangle or removes the red eye.
void CPictureEditor::ReleaseOnCanvas()
{
    if (m_dragPart == kDragNone)
        return;
    if (m_draggingObject) {
        // Canvas pictures and watermarks are also dragged as objects but need no rebuilding here,
        // so the cut-out is looked up only for the background tool.
        if (CForegroundObject* object = m_tool == kEditToolBackground ? FindSelectedForeground() : nullptr)
            RebuildForeground(*object);
    } else {
        // A rectangle drawn from 300 back to 200 becomes 200 to 300. This has to come before
        // RemoveRedEyeInRect, whose size test would take a negative width for a click.
        m_toolRect = NormalizedRect(m_toolRect);
        // A click without a drag leaves no rectangle.
        if (m_toolRect.left == m_toolRect.right || m_toolRect.top == m_toolRect.bottom)
            m_rectDrawn = FALSE;
        // Apply follows the crop rectangle, so a click that leaves none also disables the button.
        // For red-eye the release itself does the work, and Apply is enabled once something was
        // removed.
        if (m_panel && m_tool == kEditToolCrop)
            m_panel->EnableApply(m_rectDrawn);
        else if (m_tool == kEditToolRedEye && m_rectDrawn)
            RemoveRedEyeInRect();
    }
    m_dragPart = kDragNone;
    m_draggingObject = FALSE;
    RedrawView();
}

void CPictureEditor::RemoveRedEyeInRect()
{
    // A side of 2 pixels still counts as a click and 3 is the smallest that is worked on. The test
    // is in view pixels, whatever the zoom.
    if (m_toolRect.right - m_toolRect.left <= kLargestRedEyeClick
        || m_toolRect.bottom - m_toolRect.top <= kLargestRedEyeClick)
        return;
    CMltImageEntity* entity = GetEditImageEntity();
    // The conversion changes the rectangle it is given, so it works on a copy and m_toolRect stays
    // in view coordinates for painting and hit tests.
    RECT fromCentre = m_toolRect;
    entity->WindowRectToView(&fromCentre);
    if (!entity->RemoveRedEye(&fromCentre))
        return;
    // The view's scaled copy still shows the red.
    m_rescale = TRUE;
    if (m_panel)
        m_panel->EnableApply(TRUE);
}

void CPictureEditor::RebuildForeground(CForegroundObject& object)
{
    // The frame is read before anything is rebuilt, because it holds the size the user dragged to,
    // while GetImageRect still gives the size of the last rendering.
    const RECT frame = object.Frame();
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const RECT shown = object.GetImageRect();
    // A frame sized to something else renders the cut-out anew at its size; a frame moved keeps the rendering.
    if (width != shown.right - shown.left || height != shown.bottom - shown.top)
        object.Resize(width, height);
    object.RebuildCutout();
    // The frame is taken back from the rendered image, so that hit tests and the selection match
    // what is drawn even if the rendering differs from the size asked for.
    object.SetFrame(object.GetImageRect());
    m_selectedRect = object.Frame();
    m_showSelectedOutline = TRUE;
}

// Flips between the two outline patterns; PaintForegroundOutlines passes the phase on to each
// cut-out it outlines.
void CPictureEditor::AdvanceOutline()
{
    m_outlinePhase = !m_outlinePhase;
    RedrawView();
}

// To be called after each change in the number of cut-outs. The host hears of it only when the
// list goes from empty to filled or back, so adding a second cut-out does not start the timer
// again.
void CPictureEditor::FollowForegroundCount()
{
    const BOOL run = m_foregrounds.empty() ? FALSE : TRUE;
    if (run == m_outlineTimerRunning)
        return;
    m_outlineTimerRunning = run;
    m_host.RunOutlineTimer(run);
}

// Cut-outs have to be rendered at the zoom the picture is painted with. The new zoom is therefore
// worked out here, held back if a cut-out would outgrow the view, and then given to all cut-outs.
void CPictureEditor::ZoomChanged()
{
    CMltImageEntity* entity = GetEditImageEntity();
    if (m_foregrounds.empty() || !entity->IsValid())
        return;
    const CRect view = m_host.EditorViewRect();
    const RECT area{0, 0, view.Width(), view.Height()};
    entity->FitToRect(&area);
    entity->ZoomFromSliderPos(&area);
    // The zoom is read only after the fit and the slider have both been applied, as it follows
    // from the two together.
    const float zoom = entity->GetZoom();
    const float limited = LimitZoomToForegrounds(zoom);
    if (limited < zoom) {
        // The slider goes back as far as the limit asks; the zoom is then the slider's, as every paint takes it.
        entity->ZoomToSliderPos(limited, &area);
        entity->ZoomFromSliderPos(&area);
    }
    ScaleForegroundObjects(entity->GetZoom());
    RedrawView();
}

// Returns the given zoom, or the smaller one at which the largest cut-out still fits. In a view of
// 900 by 700 the room is 800 by 600; with a largest width of 500 and height of 300, zoom 2 gives
// 1000 across, which is too wide, and exactly 600 down, which fits. The limits are 1.6 and 2, so
// 1.6 is returned.
float CPictureEditor::LimitZoomToForegrounds(float zoom) const
{
    // The largest width and the largest height may come from different cut-outs; taking both
    // leaves room for every one of them.
    int largestWidth = 0;
    int largestHeight = 0;
    for (const auto& object : m_foregrounds) {
        largestWidth = std::max(largestWidth, object->Width());
        largestHeight = std::max(largestHeight, object->Height());
    }
    const CRect view = m_host.EditorViewRect();
    const int roomWidth = view.Width() - kForegroundViewMargin;
    const int roomHeight = view.Height() - kForegroundViewMargin;
    // With no cut-out there is nothing to limit, and a view no larger than the margin would give a
    // zoom of zero or less.
    if (largestWidth == 0 || largestHeight == 0 || roomWidth <= 0 || roomHeight <= 0)
        return zoom;
    const auto limitFor = [zoom](int largest, int room) {
        return TruncToInt(static_cast<float>(largest) * zoom) > room
            ? static_cast<float>(room) / static_cast<float>(largest)
            : zoom;
    };
    return std::min(limitFor(largestWidth, roomWidth), limitFor(largestHeight, roomHeight));
}

void CPictureEditor::ScaleForegroundObjects(float zoom)
{
    if (zoom <= kSmallestZoom)
        return;
    for (const auto& object : m_foregrounds) {
        // The order matters: the rebuild uses the new scale, and the frame is then read from the
        // rebuilt image. The selection rectangle follows as well, or the next drag would start
        // from the old size.
        object->SetScale(zoom);
        object->RebuildCutout();
        object->SetFrame(object->GetImageRect());
        if (object->IsSelected())
            m_selectedRect = object->Frame();
    }
}

// Looks at the running drag first, then at the cut-outs, then at the rectangle, the same
// precedence as a press has, so the cursor announces what a press would take hold of.
LPCTSTR CPictureEditor::CursorAt(POINT point)
{
    if (m_dragPart == kDragNewRect && !m_draggingObject) {
        // The diagonal the new rectangle opens along.
        const bool leftwards = m_toolRect.right - m_toolRect.left < -kCursorTurnSlack;
        const bool upwards = m_toolRect.bottom - m_toolRect.top < -kCursorTurnSlack;
        // One direction reversed means the other diagonal. Drawn from (100, 100) to (60, 150) the
        // width is -40 and the height 50, so only leftwards is true and the cursor is the
        // north-east to south-west one. With both or neither reversed it is the opposite one.
        return leftwards != upwards ? IDC_SIZENESW : IDC_SIZENWSE;
    }
    if (m_tool != kEditToolBackground)
        return IDC_ARROW;
    int hit = kHitOutside;
    // The first hit in list order counts, as in ForegroundAt. The loop still goes on after it,
    // because a later cut-out in touch-up has to turn the cursor into the plain arrow.
    for (const auto& object : m_foregrounds) {
        if (object->IsInTouchUp())
            return IDC_ARROW;
        if (hit == kHitOutside)
            hit = CForegroundObject::HitTest(object->Frame(), point.x, point.y);
    }
    if (hit == kHitOutside && m_rectDrawn)
        hit = CForegroundObject::HitTest(NormalizedRect(m_toolRect), point.x, point.y);
    switch (hit) {
    case kHitBody:
        return IDC_SIZEALL;
    case kHitLeft:
    case kHitRight:
        return IDC_SIZEWE;
    case kHitTop:
    case kHitBottom:
        return IDC_SIZENS;
    case kHitTopLeft:
    case kHitBottomRight:
        return IDC_SIZENWSE;
    case kHitTopRight:
    case kHitBottomLeft:
        return IDC_SIZENESW;
    default:
        return IDC_ARROW;
    }
}

// More than a query: a cut-out or canvas picture under the point is also selected, so that the
// command chosen from the menu finds it as the selected object.
CPictureEditor::CanvasMenu CPictureEditor::MenuAt(POINT point)
{
    if (m_tool == kEditToolComposition) {
        if (CCanvasPicture* hit = CanvasPictureAt(point)) {
            m_selectedRect = hit->m_screenRect;
            RedrawView();
            return CanvasMenu::CanvasPicture;
        }
    }
    if (m_tool == kEditToolBackground) {
        if (CForegroundObject* hit = ForegroundAt(point)) {
            SelectForeground(hit);
            m_selectedRect = hit->Frame();
            RedrawView();
            return CanvasMenu::Foreground;
        }
        // Beside a drawn rectangle the press offers nothing: the rectangle is what the user works on.
        if (m_rectDrawn) {
            // Only the inside of the rectangle offers its menu, not its edges and corners, and not
            // while a cut is running, so a second cut cannot be started from here.
            const bool onRectangle
                = CForegroundObject::HitTest(NormalizedRect(m_toolRect), point.x, point.y) == kHitBody;
            return onRectangle && !IsCutting() ? CanvasMenu::Rectangle : CanvasMenu::None;
        }
    }
    return CRect(EditedDrawRect()).PtInRect(point) ? CanvasMenu::Picture : CanvasMenu::None;
}

// --- Cut-outs.

CForegroundObject* CPictureEditor::ForegroundAt(POINT point)
{
    // The first in list order, not the topmost: the older of two overlapping cut-outs is found first.
    for (const auto& object : m_foregrounds)
        if (object->PtInFrame(point.x, point.y))
            return object.get();
    return nullptr;
}

// Leaves at most one cut-out selected; null deselects all and keeps the order. The list's order is
// also the order of painting and stamping, so its end is the top.
void CPictureEditor::SelectForeground(CForegroundObject* object)
{
    for (const auto& other : m_foregrounds)
        other->SetSelected(other.get() == object);
    // The selected cut-out goes on top.
    const auto found = std::find_if(
        m_foregrounds.begin(), m_foregrounds.end(), [object](const auto& entry) { return entry.get() == object; });
    if (found != m_foregrounds.end())
        m_foregrounds.splice(m_foregrounds.end(), m_foregrounds, found);
}

CForegroundObject* CPictureEditor::FindSelectedForeground()
{
    for (const auto& object : m_foregrounds)
        if (object->IsSelected())
            return object.get();
    return nullptr;
}

// Turns the rectangle into picture pixels, crops a larger region around it and hands both to the
// worker. TRUE means only that the cut has started; its outcome arrives in ForegroundCut.
BOOL CPictureEditor::ExtractForeground()
{
    CMltImageEntity* entity = GetEditImageEntity();
    const CxImage* picture = entity->GetImage();
    if (m_tool != kEditToolBackground || !m_rectDrawn || !picture)
        return FALSE;
    const RECT selection = NormalizedRect(m_toolRect);
    const RECT drawn = EditedDrawRect();
    const float zoom = entity->GetZoom();
    // Takes off the picture's offset in the view, then the zoom. With the picture drawn from 50 at
    // zoom 0.5, a selection from 100 to 300 covers the picture's columns 100 to 500.
    const auto toPicture = [&](LONG view, LONG origin) { return TruncToInt(static_cast<float>(view - origin) / zoom); };
    const int left = toPicture(selection.left, drawn.left);
    const int top = toPicture(selection.top, drawn.top);
    const int right = toPicture(selection.right, drawn.left);
    const int bottom = toPicture(selection.bottom, drawn.top);
    const int width = static_cast<int>(picture->GetWidth());
    const int height = static_cast<int>(picture->GetHeight());
    // Each side grows by the root of two, which doubles the area. A selection from 100 to 500 is
    // 400 wide with its centre at 300; half the grown width is 282.8, so the region runs from 17
    // to 582. Near the picture's edge it is clamped and comes out smaller.
    const float halfWidth = static_cast<float>(right - left) * kRegionGrowth / 2;
    const float halfHeight = static_cast<float>(bottom - top) * kRegionGrowth / 2;
    const float centreX = static_cast<float>(left + right) / 2;
    const float centreY = static_cast<float>(top + bottom) / 2;
    const RECT region{std::max(0, TruncToInt(centreX - halfWidth)), std::max(0, TruncToInt(centreY - halfHeight)),
        std::min(width, TruncToInt(centreX + halfWidth)), std::min(height, TruncToInt(centreY + halfHeight))};
    if (region.right - region.left < 2 || region.bottom - region.top < 2)
        return FALSE;
    CxImage cropped;
    if (!const_cast<CxImage*>(picture)->Crop(region, &cropped)) {
        ShowMessageBox(CString(kCutOutOfMemoryText), kEditorBoxOk, false);
        return FALSE;
    }
    auto object = std::make_unique<CForegroundObject>();
    object->SetScale(zoom);
    // The worker sees only the cropped region, so the selection is given relative to its corner:
    // 100 to 500 in a region starting at 17 becomes 83 to 483.
    const RECT inRegion{left - region.left, top - region.top, right - region.left, bottom - region.top};
    // The cut-out appears where its region lies on the canvas.
    const RECT placed{drawn.left + TruncToInt(static_cast<float>(region.left) * zoom),
        drawn.top + TruncToInt(static_cast<float>(region.top) * zoom), 0, 0};
    // The worker takes over the object and the cropped pixels. The place is captured by value,
    // since the local variable is gone by the time the cut reports back.
    m_cutWorker.Start(std::move(object), std::move(cropped), inRegion,
        [this, placed](std::unique_ptr<CForegroundObject> cut, CutResult result) {
            ForegroundCut(std::move(cut), result, placed);
        });
    // Repaints at once, so that the rectangle takes the colour of a running cut.
    RedrawView();
    return TRUE;
}

void CPictureEditor::ForegroundCut(std::unique_ptr<CForegroundObject> object, CutResult result, RECT placed)
{
    if (result != CutResult::Done) {
        // The canvas and the picture stay as they were.
        if (result == CutResult::OutOfMemory)
            ShowMessageBox(CString(kCutOutOfMemoryText), kEditorBoxOk, false);
        RedrawView();
        return;
    }
    object->SetId(static_cast<int>(m_foregrounds.size()) + 1);
    // Only the corner of the place is filled in, its right and bottom being zero; the size comes
    // from the cut-out's own image.
    object->SetPosition(placed.left, placed.top);
    object->SetFrame(object->GetImageRect());
    object->RebuildCutout();
    object->SetFrame(object->GetImageRect());
    // The plain pointer is taken before the object moves into the list, as the unique_ptr is empty
    // afterwards.
    CForegroundObject* added = object.get();
    m_foregrounds.push_back(std::move(object));
    FollowForegroundCount();
    SelectForeground(added);
    m_selectedRect = added->Frame();
    m_showSelectedOutline = TRUE;
    // The rectangle has done its work and goes, so the next press beside the cut-out draws a new
    // one.
    m_rectDrawn = FALSE;
    if (m_panel) {
        m_panel->ShowBackgroundButton(TRUE);
        m_panel->EnableApply(TRUE);
    }
    RedrawView();
}

void CPictureEditor::TouchUpSelectedForeground(CPoint viewOnScreen)
{
    CForegroundObject* selected = FindSelectedForeground();
    if (!selected)
        return;
    CRect frame(selected->Frame());
    frame.OffsetRect(viewOnScreen);
    // While the dialog is open the canvas leaves this cut-out and its outline unpainted, and
    // CursorAt keeps to the arrow. The flag is set before the redraw, so the cut-out is gone from
    // the canvas when the dialog appears over its place.
    selected->SetInTouchUp(true);
    RedrawView();
    CForegroundEditDlg dialog(selected, frame);
    dialog.DoModal();
    selected->SetInTouchUp(false);
    // The frame is read again, because the dialog works on the cut-out itself and may have changed
    // it.
    m_selectedRect = selected->Frame();
    RedrawView();
}

void CPictureEditor::CancelRectangle()
{
    m_cutWorker.Cancel();
    // A drag still under way ends here too; otherwise the next mouse move would go on tracking the
    // emptied rectangle.
    m_dragPart = kDragNone;
    m_rectDrawn = FALSE;
    m_toolRect = RECT{};
    RedrawView();
}

BOOL CPictureEditor::DeleteSelectedForeground()
{
    CForegroundObject* selected = FindSelectedForeground();
    if (!selected)
        return FALSE;
    if (ShowMessageBox(LoadStringResource(kDeleteForegroundQuestion), kEditorBoxYesNo, false) == kEditorAnswerNo)
        return FALSE;
    m_foregrounds.remove_if([selected](const auto& object) { return object.get() == selected; });
    FollowForegroundCount();
    if (!m_foregrounds.empty()) {
        // Selecting the front one also moves it to the end, which is why the frame is read from
        // the back. With A, B and C in the list and C deleted, A is selected and the order becomes
        // B, A.
        SelectForeground(m_foregrounds.front().get());
        m_selectedRect = m_foregrounds.back()->Frame();
    } else if (m_panel) {
        m_panel->ShowBackgroundButton(FALSE);
        m_panel->EnableApply(FALSE);
    }
    RedrawView();
    return TRUE;
}

void CPictureEditor::DeleteSelectedObject()
{
    if (m_tool == kEditToolBackground)
        DeleteSelectedForeground();
    else if (m_tool == kEditToolComposition)
        DeleteSelectedCanvasPicture();
}

// The file is loaded into an entity of its own and replaces the preview only when that succeeds,
// so a file that cannot be read leaves the canvas as it was.
BOOL CPictureEditor::ChooseBackground(const CString& path)
{
    if (m_tool != kEditToolBackground || !m_preview)
        return FALSE;
    auto background = std::make_unique<CMltImageEntity>(FALSE);
    if (!background->LoadPicture(PictureRef{path, 0, TRUE, FALSE})) {
        ShowMessageBox(LoadStringResource(kInvalidBackgroundText), kEditorBoxOk, false);
        return FALSE;
    }
    // The new background takes the edited picture's place, and with it the picture's file and id.
    background->m_path = m_preview->m_path;
    // Path and id are copied before the assignment below destroys the old preview.
    background->m_pictureId = m_preview->m_pictureId;
    const CRect view = m_host.EditorViewRect();
    const RECT area{0, 0, view.Width(), view.Height()};
    background->FitToRect(&area);
    background->ZoomFromSliderPos(&area);
    m_preview = std::move(background);
    m_rescale = TRUE;
    // The cut-outs keep their place on the canvas and take the new picture's zoom.
    ScaleForegroundObjects(m_preview->GetZoom());
    RedrawView();
    return TRUE;
}

// Copies the pixels of one cut-out into the picture at its place on the canvas. It returns FALSE
// with the picture untouched when an image is missing or the mask does not match the cut-out's
// size.
BOOL CPictureEditor::CombineForeground(CForegroundObject& object, CMltImageEntity& entity)
{
    CxImage* picture = entity.GetImage();
    const PixelGrid<float>& mask = object.Source().Mask();
    CxImage& cut = object.Display();
    if (!picture || !cut.IsValid() || mask.Width() != static_cast<int>(cut.GetWidth())
        || mask.Height() != static_cast<int>(cut.GetHeight()))
        return FALSE;
    RECT drawn{};
    entity.GetDrawRect(&drawn);
    const float zoom = entity.GetZoom();
    // The place goes from view to picture pixels: a left edge at 150 over a picture drawn from 50
    // at zoom 0.5 lands in column 200. A negative result is allowed; at -3 the loop starts with
    // the cut-out's column 3, which falls on column 0.
    const int x0 = TruncToInt(static_cast<float>(object.Left() - drawn.left) / zoom);
    const int y0 = TruncToInt(static_cast<float>(object.Top() - drawn.top) / zoom);
    const int width = static_cast<int>(picture->GetWidth());
    const int height = static_cast<int>(picture->GetHeight());
    // The mask counts its rows from the top, CxImage from the bottom, so both pictures' rows are
    // turned round in the loop. Mask values up to 0.5 mark the pixels that are copied.
    const int cutHeight = mask.Height();
    // What lies beyond the picture is left out.
    for (int k = std::max(0, -y0); k < mask.Height() && y0 + k < height; ++k)
        for (int j = std::max(0, -x0); j < mask.Width() && x0 + j < width; ++j)
            if (mask(j, k) <= 0.5f)
                picture->SetPixelColor(x0 + j, height - 1 - (y0 + k), cut.GetPixelColor(j, cutHeight - 1 - k), false);
    entity.ImageChangedInPlace();
    return TRUE;
}

// --- Painting.

void CPictureEditor::PaintCanvas(CDC& dc)
{
    // The order of painting is the order of covering: canvas pictures, cut-outs from oldest to
    // newest, their outlines, and the tool's rectangle over everything.
    PaintCanvasPictures(dc);
    for (const auto& object : m_foregrounds)
        if (!object->IsInTouchUp())
            object->Draw(&dc);
    PaintForegroundOutlines(dc);
    if ((m_tool != kEditToolCrop && m_tool != kEditToolRedEye && m_tool != kEditToolBackground) || !m_rectDrawn)
        return;
    // Dots over a white line, which show on light and dark pictures alike; a cut under way shows its rectangle
    // in the colour of the running cut.
    CPen line(PS_SOLID, 1, RGB(255, 255, 255));
    // The width has to stay 1, because GDI draws the dotted style only with pens that thin.
    CPen dots(PS_DOT, 1, IsCutting() ? RGB(255, 0, 0) : RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&line);
    // The hollow brush keeps Rectangle from filling the inside and hiding the picture.
    CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
    const RECT shown = NormalizedRect(m_toolRect);
    dc.Rectangle(&shown);
    dc.SelectObject(&dots);
    dc.Rectangle(&shown);
    // The old brush and pen go back before the two pens are destroyed, since GDI must not delete a
    // pen still selected into a device context.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void CPictureEditor::PaintForegroundOutlines(CDC& dc) const
{
    for (const auto& object : m_foregrounds)
        if (!object->IsInTouchUp() && (!object->IsSelected() || m_showSelectedOutline))
            object->DrawOutline(dc, POINT{object->Left(), object->Top()}, m_outlinePhase != FALSE);
}
