/*
 * Keeps one selected face for the import grid and hands faces to the editor by a message to the
 * main window. A press records the cell for a later drag and the face id for a double-click or for
 * the owning dialog. DrawFace paints one cell from that same selection.
 */
#include "FaceView.h"

#include "WinApp.h"

namespace {

// The page height is 444, exactly three rows of 148.
constexpr CFaceGridView::Geometry kImportGeometry{
    .rowHeight = 148, .hitBandBelowThumb = 10, .dragDistance = 4, .pageHeight = 3 * 128 + 60};
constexpr COLORREF kImportSelectionColour = RGB(255, 0, 0);
// The crop is drawn into its square grown by this on every side.
constexpr int kCropGrowth = 4;

} // namespace

IMPLEMENT_DYNCREATE(CFaceView, CFaceGridView)

BEGIN_MESSAGE_MAP(CFaceView, CFaceGridView)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CFaceView::CFaceView() : CFaceGridView(kImportGeometry, 0) {}

void ImportFaceIntoEditor(int faceId)
{
    if (CWnd* mainWindow = AfxGetMainWnd())
        mainWindow->SendMessage(WM_IMPORT_FACE, static_cast<WPARAM>(faceId), kImportFaceById);
}

void CFaceView::DrawFace(CDC& dc, int index, const FaceListRecord& face, int x, int y)
{
    DrawCrop(dc, face,
        CRect(x - kCropGrowth, y - kCropGrowth, x + m_thumbWidth + kCropGrowth, y + m_thumbHeight + kCropGrowth));
    if (IsSelected(index))
        DrawSelectionFrame(dc, x, y, kImportSelectionColour);
}

void CFaceView::OnLButtonDown(UINT flags, CPoint point)
{
    m_pressPoint = point;
    const int index = HitTest(point.x, point.y);
    if (index < 0) {
        // With no pressed cell, OnMouseMove starts no drag from empty ground.
        m_pressedIndex = -1;
        m_selectedFaceId = -1;
        ClearSelection();
    } else {
        m_pressedIndex = index;
        m_selectedFaceId = FaceIdAt(index);
        SelectOnly(index);
    }
    Repaint();
    CFaceGridView::OnLButtonDown(flags, point);
}

void CFaceView::OnMouseMove(UINT flags, CPoint point)
{
    if (m_pressedIndex >= 0)
        StartDragWhenFar(flags, point, m_pressedIndex);
}

void CFaceView::OnLButtonDblClk(UINT, CPoint)
{
    // Windows sends the second press as a double-click instead of a button-down, so the id is the
    // one the first press stored.
    if (m_selectedFaceId != -1)
        ImportFaceIntoEditor(m_selectedFaceId);
}
