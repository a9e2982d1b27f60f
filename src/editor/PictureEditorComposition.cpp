// The composition tool: a blank canvas the size of the chosen frame, the edited picture and imported pictures
// placed on it and moved or sized with the mouse, and Apply copying them into the canvas, framed, as one
// undoable step.

#include "PictureEditor.h"

#include "DC.h"
#include "EditToolPanel.h"
#include "FaceList.h"
#include "FileSystem.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "StringTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr UINT kDeleteCanvasPictureQuestion = 42256;
// Where a picture lands on the canvas before the user moves it: a small portrait slot near the top-left corner.
constexpr RECT kFirstPlace{4, 4, 100, 132};

// Adds a half and truncates, so 2.5 becomes 3 and 2.4 becomes 2. This rounds properly only for
// values from zero up, such as the sizes it is used for.
long RoundedPixels(float value)
{
    return static_cast<long>(value + 0.5f);
}

} // namespace

// A frame source, when one is set, takes precedence over the chosen frame. The result can be null
// or an invalid image, so callers check both before using it.
const CxImage* CPictureEditor::CompositionFrame() const
{
    return m_frameSource ? m_frameSource() : ChosenFrame();
}

// Needs a valid frame and a loaded picture; without them the tool falls back to none. Otherwise it
// makes the blank canvas and puts the edited picture on it as the first, selected, canvas picture.
void CPictureEditor::StartComposition()
{
    const CxImage* frame = CompositionFrame();
    const CxImage* picture = m_base.GetImage();
    if (!frame || !frame->IsValid() || !picture) {
        // Without a chosen frame there is nothing to compose into.
        m_tool = kEditToolNone;
        return;
    }
    m_usesPreview = TRUE;
    // Canvas pictures keep their places in screen coordinates, and these can be turned into canvas
    // pixels on Apply only while the zoom they were placed at still holds.
    m_host.LockZoom(TRUE);
    MakeCompositionCanvas(*frame);
    auto placed = std::make_unique<CCanvasPicture>();
    placed->SetPicture(*picture);
    placed->m_screenRect = kFirstPlace;
    placed->FitToRect();
    placed->SetSelected(1);
    m_canvasPictures.clear();
    m_canvasPictures.push_back(std::move(placed));
    RedrawView();
}

// The preview takes over the base picture's state but not its pixels: its image becomes an empty
// 24-bit one of the frame's size, which is then fitted into the view.
void CPictureEditor::MakeCompositionCanvas(const CxImage& frame)
{
    m_preview = std::make_unique<CMltImageEntity>(FALSE);
    // The state comes first and the image after it, so that the blank canvas is what remains as
    // the preview's image.
    m_preview->CopyStateFrom(m_base);
    const CxImage canvas(frame.GetWidth(), frame.GetHeight(), 24, m_base.GetImageType());
    m_preview->SetImage(&canvas);
    const CRect view = m_host.EditorViewRect();
    const RECT area{0, 0, view.Width(), view.Height()};
    m_preview->FitToRect(&area);
    m_rescale = TRUE;
}

void CPictureEditor::FinishComposition(BOOL apply)
{
    FinishWith(apply, [this] {
        CMltImageEntity& canvas = *GetEditImageEntity();
        CxImage* picture = canvas.GetImage();
        if (!picture)
            return;
        // Without a panel the ground is black, the value of an empty RGBQUAD.
        const RGBQUAD ground = m_panel ? m_panel->m_editColor : RGBQUAD{};
        for (long y = 0; y < static_cast<long>(picture->GetHeight()); ++y)
            for (long x = 0; x < static_cast<long>(picture->GetWidth()); ++x)
                picture->SetPixelColor(x, y, ground);
        // From the bottom of the list to its top, so that later pictures cover earlier ones as
        // they do on the screen; the frame follows and covers them all.
        for (const auto& placed : m_canvasPictures)
            PlaceCanvasPicture(*placed, canvas);
        if (const CxImage* frame = CompositionFrame(); frame && frame->IsValid())
            picture->FrameIn(*frame);
        canvas.ImageChangedInPlace();
    });
    // The pictures are dropped only after FinishWith, whose step reads them. They could not serve
    // again anyway, since placing a picture resizes it for good.
    m_canvasPictures.clear();
}

// Scales the picture to its size in canvas pixels and copies the part lying over the canvas. At
// zoom 0.5, a picture shown from 4 to 100 becomes 192 pixels wide; over a canvas drawn from 10,
// its first 12 columns are skipped and 180 are copied from column 0 on.
void CPictureEditor::PlaceCanvasPicture(CCanvasPicture& placed, CMltImageEntity& canvas)
{
    CxImage* target = canvas.GetImage();
    CxImage& source = placed.Picture();
    if (!target || !source.IsValid())
        return;
    const float zoom = canvas.GetZoom();
    RECT drawn{};
    canvas.GetDrawRect(&drawn);
    const CRect shown(placed.m_screenRect);
    const long width = RoundedPixels(static_cast<float>(shown.Width()) / zoom);
    const long height = RoundedPixels(static_cast<float>(shown.Height()) / zoom);
    // A picture sized down to nothing has no pixels to place and would ask the resize for an empty
    // image.
    if (width <= 0 || height <= 0)
        return;
    // Shrinking takes the smoother resampling.
    const bool shrinks
        = width < static_cast<long>(target->GetWidth()) || height < static_cast<long>(target->GetHeight());
    if (!source.IppResize(width, height, shrinks ? 8 : 2))
        return;
    CRect visible;
    // A picture dragged wholly off the canvas has no common part with it and leaves no trace.
    if (!visible.IntersectRect(shown, CRect(drawn)))
        return;
    const auto toPixels = [zoom](long view) { return static_cast<long>(static_cast<float>(view) / zoom); };
    const long targetLeft = toPixels(visible.left - drawn.left);
    const long targetTop = toPixels(visible.top - drawn.top);
    const long sourceLeft = toPixels(visible.left - shown.left);
    const long sourceTop = toPixels(visible.top - shown.top);
    // The count is the difference of two positions measured from the same edge, so both are
    // truncated alike. The loops still check both images' borders, as rounding can leave a pixel
    // too many.
    const long columns = toPixels(visible.right - shown.left) - sourceLeft;
    const long rows = toPixels(visible.bottom - shown.top) - sourceTop;
    const long targetHeight = static_cast<long>(target->GetHeight());
    const long sourceHeight = static_cast<long>(source.GetHeight());
    // Rows count from the top in both rectangles; the pictures keep theirs from the bottom.
    for (long k = 0; k < rows && targetTop + k < targetHeight && sourceTop + k < sourceHeight; ++k)
        for (long j = 0; j < columns && targetLeft + j < static_cast<long>(target->GetWidth())
             && sourceLeft + j < static_cast<long>(source.GetWidth());
             ++j)
            target->SetPixelColor(targetLeft + j, targetHeight - 1 - (targetTop + k),
                source.GetPixelColor(sourceLeft + j, sourceHeight - 1 - (sourceTop + k)), false);
}

// --- The mouse on canvas pictures.

CCanvasPicture* CPictureEditor::CanvasPictureAt(POINT point)
{
    // The selected picture first, then the others from the topmost down.
    const auto selected = std::find_if(
        m_canvasPictures.begin(), m_canvasPictures.end(), [](const auto& placed) { return placed->IsSelected(); });
    // The selected picture wins even where another covers it, and the order stays as it is. Any
    // other picture that is hit gets selected and goes on top.
    if (selected != m_canvasPictures.end() && (*selected)->HitTest(point.x, point.y))
        return selected->get();
    for (auto it = m_canvasPictures.rbegin(); it != m_canvasPictures.rend(); ++it) {
        if (!(*it)->HitTest(point.x, point.y))
            continue;
        // The pointer is taken before the splice, because a reverse iterator refers to its element
        // through the neighbour and may name another one once the node has moved.
        CCanvasPicture* hit = it->get();
        SelectCanvasPicture(hit);
        // The base of a reverse iterator lies one element further on, so the next one's base is
        // the very element that was hit.
        m_canvasPictures.splice(m_canvasPictures.end(), m_canvasPictures, std::next(it).base());
        return hit;
    }
    return nullptr;
}

void CPictureEditor::SelectCanvasPicture(const CCanvasPicture* selected)
{
    for (const auto& placed : m_canvasPictures)
        placed->SetSelected(placed.get() == selected ? 1 : 0);
}

CCanvasPicture* CPictureEditor::FindSelectedCanvasPicture()
{
    for (const auto& placed : m_canvasPictures)
        if (placed->IsSelected())
            return placed.get();
    return nullptr;
}

// A hit selects the picture even when no drag follows: a press on a corner returns FALSE but
// leaves it selected and outlined.
BOOL CPictureEditor::PressOnCanvasPicture(POINT point)
{
    CCanvasPicture* hit = CanvasPictureAt(point);
    if (!hit)
        return FALSE;
    m_selectedRect = hit->m_screenRect;
    hit->m_dragStartRect = hit->m_screenRect;
    const int part = DragPartOfHit(CForegroundObject::HitTest(m_selectedRect, point.x, point.y));
    // A canvas picture is moved or sized by its edges; its corners stay put.
    const bool edgeOrBody
        = part == kDragMove || part == kDragLeft || part == kDragRight || part == kDragTop || part == kDragBottom;
    m_dragPart = edgeOrBody ? part : kDragNone;
    m_draggingObject = edgeOrBody;
    m_anchor = point;
    RedrawView();
    return m_draggingObject;
}

void CPictureEditor::DragCanvasPicture(POINT point)
{
    CCanvasPicture* placed = FindSelectedCanvasPicture();
    if (!placed)
        return;
    const CRect view = m_host.EditorViewRect();
    TrackRect(m_selectedRect, m_dragPart, point, m_anchor, RECT{0, 0, view.Width(), view.Height()});
    m_selectedRect = NormalizedRect(m_selectedRect);
    // The screen rectangle is changed with every move, while the pixels stay untouched until
    // Apply, so repeated sizing costs no quality.
    placed->m_screenRect = m_selectedRect;
    placed->m_canvasRect = m_selectedRect;
    RedrawView();
}

// Asks first, and answers FALSE when nothing is selected or the user says no. The selected pointer
// must not be used after the removal, which destroys the picture.
BOOL CPictureEditor::DeleteSelectedCanvasPicture()
{
    CCanvasPicture* selected = FindSelectedCanvasPicture();
    if (!selected)
        return FALSE;
    if (ShowMessageBox(LoadStringResource(kDeleteCanvasPictureQuestion), kEditorBoxYesNo, false) == kEditorAnswerNo)
        return FALSE;
    m_canvasPictures.remove_if([selected](const auto& placed) { return placed.get() == selected; });
    if (!m_canvasPictures.empty()) {
        // The topmost picture is the selected one now.
        CCanvasPicture* top = m_canvasPictures.back().get();
        SelectCanvasPicture(top);
        m_selectedRect = top->m_screenRect;
    }
    RedrawView();
    return TRUE;
}

// --- Imports.

BOOL CPictureEditor::ImportPictureToCanvas(const CString& path)
{
    if (m_tool != kEditToolComposition || !IsRegularFile(path))
        return FALSE;
    // A file already on the canvas is not loaded a second time; its picture is selected and
    // brought to the top, which counts as success.
    if (RaiseCanvasPicture([&path](const CCanvasPicture& placed) { return placed.GetPath() == path; }))
        return TRUE;
    auto picture = std::make_unique<CCanvasPicture>();
    // A file that is no picture still joins, empty, as the user can see and delete.
    picture->Load(path);
    AddImportedCanvasPicture(std::move(picture));
    return TRUE;
}

// Finds the face's picture through the face list and the catalogue, loads it and crops it around
// the face. A face already on the canvas is only raised.
BOOL CPictureEditor::ImportFaceToCanvas(int faceId)
{
    if (m_tool != kEditToolComposition)
        return FALSE;
    if (RaiseCanvasPicture([faceId](const CCanvasPicture& placed) { return placed.m_faceId == faceId; }))
        return TRUE;
    int pictureId = 0;
    {
        // The lock covers just the lookup. The id is copied out, because the found entry may not
        // be used once the lock is released, and the slower catalogue and file work then runs
        // without holding it.
        const CFaceListReadLock reading;
        const auto found = g_faceListCache.find(faceId);
        if (found == g_faceListCache.end())
            return FALSE;
        pictureId = found->second->pictureId;
    }
    CString path;
    std::vector<int> faces;
    {
        // The catalogue object lives only for these two queries and is gone before the picture is
        // loaded.
        CPictureCatalog catalog;
        path = catalog.GetPicturePath(pictureId);
        catalog.GetFaceRects(pictureId, faces);
    }
    // One face takes four numbers, left, top, right and bottom, so fewer than four mean that there
    // is no face to crop to.
    if (!IsRegularFile(path) || faces.size() < 4)
        return FALSE;
    auto picture = std::make_unique<CCanvasPicture>();
    picture->Load(path);
    picture->m_faceId = faceId;
    // The first face with half its width and height again on every side, within the picture.
    const int halfWidth = (faces[2] - faces[0]) / 2;
    // A face from 100 to 200 has a half width of 50 and is cropped from 50 to 250. One from 20 to
    // 120 would start at -30, is held at 0 and ends at 170.
    const int halfHeight = (faces[3] - faces[1]) / 2;
    const auto pictureWidth = static_cast<int>(picture->Picture().GetWidth());
    const auto pictureHeight = static_cast<int>(picture->Picture().GetHeight());
    picture->Crop(RECT{std::max(0, faces[0] - halfWidth), std::max(0, faces[1] - halfHeight),
        std::min(pictureWidth, faces[2] + halfWidth), std::min(pictureHeight, faces[3] + halfHeight)});
    AddImportedCanvasPicture(std::move(picture));
    return TRUE;
}

// Returns FALSE when nothing matches, which tells the importing caller to go on and load the
// picture.
BOOL CPictureEditor::RaiseCanvasPicture(const std::function<bool(const CCanvasPicture&)>& matches)
{
    const auto found = std::find_if(
        m_canvasPictures.begin(), m_canvasPictures.end(), [&matches](const auto& placed) { return matches(*placed); });
    if (found == m_canvasPictures.end())
        return FALSE;
    m_canvasPictures.splice(m_canvasPictures.end(), m_canvasPictures, found);
    SelectCanvasPicture(m_canvasPictures.back().get());
    RedrawView();
    return TRUE;
}

void CPictureEditor::AddImportedCanvasPicture(std::unique_ptr<CCanvasPicture> picture)
{
    picture->m_screenRect = kFirstPlace;
    // The reference is taken before the pointer moves into the list; it stays valid there, as the
    // object itself does not move.
    CCanvasPicture& added = *picture;
    m_canvasPictures.push_back(std::move(picture));
    SelectCanvasPicture(&added);
    // The fit comes after the starting rectangle is set, since that rectangle is what the picture
    // is fitted into.
    added.FitToRect();
    if (m_panel)
        m_panel->EnableApply(TRUE);
    RedrawView();
}

void CPictureEditor::PaintCanvasPictures(CDC& dc)
{
    if (m_tool != kEditToolComposition)
        return;
    // The canvas as Apply composes it: the ground, the pictures, the frame over them; the outlines on top.
    RECT canvas{};
    GetEditImageEntity()->GetDrawRect(&canvas);
    dc.FillSolidRect(&canvas, EditColour());
    for (const auto& placed : m_canvasPictures)
        placed->Draw(dc);
    if (const CxImage* frame = CompositionFrame(); frame && frame->IsValid())
        DrawFrameOver(dc, *frame, canvas);
    DrawDottedOutline(dc, canvas);
    // The outlines need a loop of their own: drawn along with the pictures, they would disappear
    // under later pictures and the frame.
    for (const auto& placed : m_canvasPictures)
        placed->DrawFrame(dc);
}
