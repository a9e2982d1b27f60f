// The angle tool's preview: the picture turned by the panel's angle and fitted into the view, drawn from a copy
// at the fitted scale so that every step of the angle turns only a few hundred thousand pixels.

#include "PictureEditor.h"

#include "DC.h"
#include "EditToolPanel.h"
#include "TurnedPicture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF kTurnViewGround = RGB(249, 249, 249);

// The picture at the fitted scale, from the entity's shrunken copy of the view when that is large enough. The
// zoom stays at fit while the tool runs, so the copy holds the whole picture.
CxImage ScaledForTurn(CMltImageEntity& entity, double scale)
{
    CxImage* picture = entity.GetImage();
    const long width = std::max(1L, std::lround(picture->GetWidth() * scale));
    const long height = std::max(1L, std::lround(picture->GetHeight() * scale));
    CxImage* shrunken = entity.GetPreviewImage();
    const bool largeEnough = shrunken && static_cast<long>(shrunken->GetWidth()) >= width
        && static_cast<long>(shrunken->GetHeight()) >= height;
    CxImage* source = largeEnough ? shrunken : picture;
    CxImage scaled;
    if (static_cast<long>(source->GetWidth()) == width && static_cast<long>(source->GetHeight()) == height)
        scaled.Copy(*source);
    else
        source->IppResize(width, height, kResampleSuperSampling, &scaled);
    return scaled;
}

} // namespace

void CPictureEditor::PaintTurnedPicture(CDC& dc)
{
    CMltImageEntity& entity = *GetEditImageEntity();
    const CxImage* picture = entity.GetImage();
    if (!picture || !m_panel)
        return;
    RECT drawn{};
    entity.GetDrawRect(&drawn);
    dc.FillSolidRect(&drawn, kTurnViewGround);
    const float angle = m_panel->m_angle;
    const CRect view = m_host.EditorViewRect();
    const TurnedOutline outline
        = FitTurnedPicture(SIZE{static_cast<LONG>(picture->GetWidth()), static_cast<LONG>(picture->GetHeight())}, angle,
            SIZE{view.Width(), view.Height()});
    m_toolRect = outline.inner;

    CxImage turned;
    // What the turn uncovers takes the view's ground: the replacement colour leaves it transparent.
    const RGBQUAD uncovered{GetBValue(kTurnViewGround), GetGValue(kTurnViewGround), GetRValue(kTurnViewGround), 0};
    if (!ScaledForTurn(entity, outline.scale)
             .Rotate2(angle, &turned, kInterpolationBilinear, kOverflowBackground, &uncovered, true, false))
        return;
    // The turned copy is centred where the corners lie; beyond the upright picture its corners show the ground.
    const auto [minX, maxX]
        = std::minmax({outline.corners[0].x, outline.corners[1].x, outline.corners[2].x, outline.corners[3].x});
    const auto [minY, maxY]
        = std::minmax({outline.corners[0].y, outline.corners[1].y, outline.corners[2].y, outline.corners[3].y});
    const auto turnedWidth = static_cast<LONG>(turned.GetWidth());
    const auto turnedHeight = static_cast<LONG>(turned.GetHeight());
    const CRect shown(CPoint((minX + maxX + 1 - turnedWidth) / 2, (minY + maxY + 1 - turnedHeight) / 2),
        CSize(turnedWidth, turnedHeight));
    const CRect area(std::min(shown.left, minX), std::min(shown.top, minY), std::max(shown.right, maxX + 1),
        std::max(shown.bottom, maxY + 1));
    dc.FillSolidRect(&area, kTurnViewGround);
    turned.Draw(dc.GetSafeHdc(), shown.left, shown.top);
    if (!m_panel->IsCropEdgesChecked())
        return;
    // Only what a crop to the inside keeps stays visible.
    const CRect inner(outline.inner);
    const CRect bands[] = {
        CRect(area.left, area.top, area.right, inner.top),
        CRect(area.left, inner.bottom, area.right, area.bottom),
        CRect(area.left, inner.top, inner.left, inner.bottom),
        CRect(inner.right, inner.top, area.right, inner.bottom),
    };
    for (const CRect& band : bands) {
        if (!band.IsRectEmpty())
            dc.FillSolidRect(&band, kTurnViewGround);
    }
}
