// CMltImageEntity: the red boxes over the faces found in the picture, their name strips, the hit tests that
// let the user name a face, and the face the user marks by hand.

#include "MltImageEntity.h"
#include "Truncate.h"

#include "CatalogCaches.h"
#include "DC.h"
#include "FaceGraphModel.h"
#include "Gdi.h"
#include "ManualFace.h"
#include "MessageDlg.h"
#include "StringTable.h"
#include "UiFont.h"

#include <optional>
#include <vector>

namespace {

constexpr COLORREF kBoxColour = RGB(255, 0, 0);
constexpr int kBoxPenWidth = 2;
// The name strip under each box.
constexpr int kStripHeight = 16;
// Keeps the veil and the text clear of the box's left line.
constexpr int kStripTextInset = 2;
constexpr COLORREF kLabelVeil = RGB(249, 249, 249);
// About half of 255, so the picture stays visible under the strip.
constexpr BYTE kLabelVeilAlpha = 0x7F;
constexpr UINT kUnnamedFaceText = 41266;
constexpr UINT kNoFaceModelText = 41209;
constexpr UINT kOkBox = 0;

// A face box on the window: its picture pixels scaled to the shown size, moved to the drawing's origin and
// by the scroll offsets.
struct FaceOnWindow {
    int x1, y1, x2, y2;
};

// The scaled coordinate is cut to whole pixels before the offsets are added, then the sum is cut
// again. With x1 = 101, scale 0.5, left 4 and scroll 10.5 this gives 50 + 4 - 10.5 = 43.5, so 43;
// a single cut would give 44. Drawing and hit tests both come through here, so a click meets the
// box as it was drawn.
FaceOnWindow PlaceFace(
    const FaceRecord& face, double left, double top, double scaleX, double scaleY, double scrollX, double scrollY)
{
    return FaceOnWindow{Truncate(Truncate(face.x1 * scaleX) + left - scrollX),
        Truncate(Truncate(face.y1 * scaleY) + top - scrollY), Truncate(Truncate(face.x2 * scaleX) + left - scrollX),
        Truncate(Truncate(face.y2 * scaleY) + top - scrollY)};
}

// A face of the picture with its person's name, none when unnamed.
struct NamedFace {
    FaceRecord face;
    std::optional<CString> name;
};

// The faces of the picture as the caches hold them now. Workers change the face caches while the window draws
// and hit-tests: they are read under the cache lock, and used once it is released.
std::vector<NamedFace> FacesOfPicture(int pictureId)
{
    // Records and names are copied by value, because the cache entries may change as soon as the
    // lock is released on return.
    std::vector<NamedFace> faces;
    CCacheReadLock lock;
    // A picture can have several faces; one without any gives an empty range and so an empty list.
    const auto [first, last] = g_facesByPicture.equal_range(pictureId);
    for (auto entry = first; entry != last; ++entry) {
        const FaceRecord& face = *entry->second;
        const auto name = g_personNameById.find(face.personId);
        // A person id without an entry in the name cache makes the face an unnamed one rather than
        // dropping it.
        faces.push_back({face, name == g_personNameById.end() ? std::nullopt : std::optional<CString>(name->second)});
    }
    return faces;
}

} // namespace

void CMltImageEntity::DrawFaces(HDC dc, const Placement& placement) const
{
    CDC* target = CDC::FromHandle(dc);
    // The size is divided by just below, so an empty entity must leave here.
    if (!target || m_width <= 0 || m_height <= 0)
        return;
    const double scaleX = placement.width / m_width;
    const double scaleY = placement.height / m_height;
    for (const auto& [face, name] : FacesOfPicture(m_pictureId)) {
        const FaceOnWindow box
            = PlaceFace(face, placement.left, placement.top, scaleX, scaleY, placement.scrollX, placement.scrollY);
        {
            // The inner block makes the pen end after the old one is selected back; a GDI pen must
            // not be deleted while a device context still uses it.
            CPen pen(PS_SOLID, kBoxPenWidth, kBoxColour);
            CPen* old = target->SelectObject(&pen);
            target->MoveTo(box.x1, box.y1 + 1);
            target->LineTo(box.x2, box.y1);
            // The outline runs down past the face to enclose the name strip; the separate line at
            // y2 then divides the two.
            target->LineTo(box.x2, box.y2 + kStripHeight);
            target->LineTo(box.x1, box.y2 + kStripHeight);
            target->LineTo(box.x1, box.y1);
            target->MoveTo(box.x1, box.y2);
            target->LineTo(box.x2, box.y2);
            target->SelectObject(old);
        }
        CString text;
        // The spaces set the name off from the strip's ends.
        if (name)
            text.Format(u" %s ", name->GetString());
        else
            text = LoadStringResource(kUnnamedFaceText);
        DrawFaceLabel(dc, box.x1 + kStripTextInset, box.y2, box.x2, box.y2 + kStripHeight, text);
    }
}

void CMltImageEntity::DrawFaceLabel(HDC dc, int left, int top, int right, int bottom, const CString& text)
{
    CDC* target = CDC::FromHandle(dc);
    const int width = right - left;
    const int height = bottom - top;
    CDC veil;
    CBitmap bitmap;
    // A box scaled down to nothing, or a bitmap that cannot be made, simply leaves the face
    // without a label.
    if (!target || width <= 0 || height <= 0 || !veil.CreateCompatibleDC(target)
        || !bitmap.CreateCompatibleBitmap(target, width, height))
        return;
    CBitmap* oldBitmap = veil.SelectObject(&bitmap);
    veil.FillSolidRect(0, 0, width, height, kLabelVeil);
    // The veil is one flat colour blended at constant alpha: over black, 249 × 127 / 255 gives
    // about 124. The alpha format of 0 means the bitmap's own alpha is ignored.
    target->AlphaBlend(
        left, top, width, height, &veil, 0, 0, width, height, BLENDFUNCTION{AC_SRC_OVER, 0, kLabelVeilAlpha, 0});
    // The bitmap has to leave the memory context before both are destroyed at the end of the
    // method.
    veil.SelectObject(oldBitmap);

    // Opaque text would paint its background over the veil. The context stays transparent
    // afterwards.
    if (target->GetBkMode() != TRANSPARENT)
        target->SetBkMode(TRANSPARENT);
    CFont* oldFont = target->SelectObject(&g_uiFont);
    CRect rect(left, top, right, bottom);
    // DT_VCENTER works only together with DT_SINGLELINE; a name too long for the strip is clipped
    // at its right edge.
    target->DrawText(text, &rect, DT_SINGLELINE | DT_VCENTER);
    target->SelectObject(oldFont);
}

// Callers must have checked that m_width and m_height are above zero. The scale and offsets are
// those stored by the last drawing, so the result is only as current as that drawing.
CRect CMltImageEntity::FaceHitRect(int x1, int y1, int x2, int y2) const
{
    const FaceRecord face{0, 0, 0, x1, y1, x2, y2};
    const FaceOnWindow box = PlaceFace(face, m_drawRect.left, m_drawRect.top, m_zoomedWidth / m_width,
        m_zoomedHeight / m_height, m_scrollX, m_scrollY);
    return CRect(box.x1, box.y1, box.x2, box.y2 + kStripHeight);
}

// The first face containing the point wins where boxes overlap. A hit stores the strip's place,
// width and name for the getters; a miss clears the name but leaves the former place and width.
int CMltImageEntity::HitTestFaceLabel(int x, int y)
{
    m_labelName.Empty();
    if (m_width <= 0 || m_height <= 0)
        return 0;
    for (const auto& [face, name] : FacesOfPicture(m_pictureId)) {
        const CRect rect = FaceHitRect(face.x1, face.y1, face.x2, face.y2);
        // PtInRect leaves out the right and bottom edges.
        if (!rect.PtInRect(CPoint(x, y)))
            continue;
        m_labelX = rect.left;
        // The hit rectangle includes the strip, so going back by its height gives the strip's top.
        m_labelY = rect.bottom - kStripHeight;
        m_labelWidth = rect.Width();
        // An unnamed face is still a hit, with an empty name.
        m_labelName = name.value_or(CString());
        return 1;
    }
    return 0;
}

// Uses the same rectangles as HitTestFaceLabel but leaves the stored label alone. It gives the
// record's faceId, or 0 when no face lies there.
int CMltImageEntity::FacePersonAt(int x, int y) const
{
    if (m_width <= 0 || m_height <= 0)
        return 0;
    for (const auto& [face, name] : FacesOfPicture(m_pictureId))
        if (FaceHitRect(face.x1, face.y1, face.x2, face.y2).PtInRect(CPoint(x, y)))
            return face.faceId;
    return 0;
}

void CMltImageEntity::GetFaceLabelPos(POINT* point) const
{
    *point = POINT{m_labelX, m_labelY};
}

void CMltImageEntity::GetFaceLabelName(CString* name) const
{
    *name = m_labelName;
}

int CMltImageEntity::ExtractFaceFeature(int left, int top, int right, int bottom)
{
    if (!g_faceModelLoaded) {
        ShowMessageBox(LoadStringResource(kNoFaceModelText), kOkBox, false);
        return 0;
    }
    // Missing buffers or a file that can no longer be read end in 0 without a message. The whole
    // picture is needed because the marked rectangle is in its pixels, not those of the shrunken
    // copy.
    if (!m_featureBuffer || !m_cropBuffer || !HoldFullPicture())
        return 0;
    RecordCursor record{0, m_featureBuffer};
    const int made = ExtractMarkedFace(m_image, left, top, right, bottom, m_cropBuffer, m_cropLength, record);
    // The length is taken over whether or not the extraction succeeded, so callers must go by the
    // return value before using it.
    m_featureLength = record.length;
    return made;
}
