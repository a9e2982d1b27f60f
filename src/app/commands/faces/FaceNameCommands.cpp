/*
 * Handles the faces of the picture in the single-picture view. Pointer moves go to
 * TrackFaceNameBox, which commits and hides the open name box, then opens it over the next label.
 * The point and label saved at opening let later calls recognise the same label and find the face
 * to drop. A hand-drawn mark runs from BeginFaceMark through TrackFaceMark to EndFaceMark, which
 * resets the state before it stores the face. Changes to names or faces end in RepaintPicture.
 */
#include "FaceNameCommands.h"

#include "AppState.h"
#include "FaceActionPopupDlg.h"
#include "FaceNameBoxDlg.h"
#include "MainFrameView.h"
#include "MessageMap.h"
#include "MltImageEntity.h"
#include "PictureCatalog.h"
#include "WinUser.h"

#include <algorithm>

namespace {

// The name label under each face box.
constexpr int kFaceNameLabelHeight = 16;

} // namespace

BEGIN_MESSAGE_MAP(CFaceNameCommands, CCmdTarget)
ON_MESSAGE(CFaceNameBoxDlg::kDropFaceMessage, &CFaceNameCommands::OnDeleteFaceAtNameBox)
END_MESSAGE_MAP()

void CFaceNameCommands::TrackFaceNameBox(CPoint at)
{
    if (!m_nameBox.GetSafeHwnd())
        return;
    CRect label;
    // FaceNameLabelAt comes last, so label is filled only over a single picture with its face
    // boxes shown; it is read below only when onLabel is true.
    const bool onLabel = m_host.GetViewMode() == kSinglePictureView && g_showFaceBoxes && FaceNameLabelAt(at, &label);
    // Still over the same label: returning here keeps the text being typed, which reopening the
    // box would replace with the stored name.
    if (onLabel && m_nameBox.IsWindowVisible() && label == m_nameBoxLabel)
        return;
    if (m_nameBox.IsWindowVisible()) {
        // The name is committed while the box still belongs to the old face. A move straight from
        // one label to another commits, hides and reopens within this one call.
        CommitFaceName();
        m_nameBox.ShowWindow(SW_HIDE);
    }
    if (onLabel)
        OpenFaceNameBox(at, label);
}

void CFaceNameCommands::HideFaceNameBox()
{
    // Unlike the pointer leaving the label, this hides the box without committing what was typed.
    if (m_nameBox.GetSafeHwnd() && m_nameBox.IsWindowVisible())
        m_nameBox.ShowWindow(SW_HIDE);
}

BOOL CFaceNameCommands::FaceNameLabelAt(CPoint at, CRect* label)
{
    if (!m_picture.IsValid() || !m_picture.HitTestFaceLabel(at.x, at.y))
        return FALSE;
    POINT corner{};
    // The label getters take no point, so they are asked only after the hit test has succeeded.
    // With a corner at (40,100) and a width of 60, the label takes x 40 to 99 and y 100 to 115,
    // since PtInRect leaves out the right and bottom edges.
    m_picture.GetFaceLabelPos(&corner);
    *label = CRect(CPoint(corner), CSize(m_picture.GetFaceLabelWidth(), kFaceNameLabelHeight));
    // The face box itself is not the label.
    return label->PtInRect(at);
}

void CFaceNameCommands::OpenFaceNameBox(CPoint at, const CRect& label)
{
    m_nameBoxPoint = at;
    m_nameBoxLabel = label;
    CString name;
    m_picture.GetFaceLabelName(&name);
    CRect view;
    m_host.GetViewRect(&view);
    CRect box = label;
    // The label is relative to the view and the box to the window: a label at (40,100) in a view
    // at (200,50) puts the box at (240,150). m_nameBoxLabel stays unshifted, because
    // TrackFaceNameBox compares it with unshifted labels.
    box.OffsetRect(view.TopLeft());
    m_nameBox.Open(box, m_picture.FacePersonAt(at.x, at.y), name);
}

void CFaceNameCommands::CommitFaceName()
{
    if (!g_mainCatalog || !m_nameBox.CommitName(*g_mainCatalog))
        return;
    RepaintPicture();
}

LRESULT CFaceNameCommands::OnDeleteFaceAtNameBox(WPARAM, LPARAM)
{
    // The box may have been hidden between the click and this message.
    if (!m_nameBox.GetSafeHwnd() || !m_nameBox.IsWindowVisible())
        return 0;
    // The face is looked up at the point where the box opened, not where the pointer is now. The
    // box is then hidden without CommitFaceName, so text typed for the dropped face is not stored.
    const int faceId = m_picture.FacePersonAt(m_nameBoxPoint.x, m_nameBoxPoint.y);
    if (g_mainCatalog && faceId > 0) {
        FaceRecord face;
        face.faceId = faceId;
        face.pictureId = m_picture.m_pictureId;
        g_mainCatalog->DeleteFaces({face});
    }
    RepaintPicture();
    m_nameBox.ShowWindow(SW_HIDE);
    return 0;
}

void CFaceNameCommands::ToggleFaceActionPopup(CPoint topLeft)
{
    if (!m_actionPopup.GetSafeHwnd())
        return;
    if (m_actionPopup.IsWindowVisible()) {
        m_actionPopup.ShowWindow(SW_HIDE);
        return;
    }
    CFaceActionPopupDlg::FaceCounts counts;
    if (g_mainCatalog) {
        counts.faces = g_mainCatalog->CountFaces();
        counts.recognised = g_mainCatalog->CountRecognizedFaces();
        counts.unnamed = g_mainCatalog->CountUnnamedFaces();
        counts.toTrain = g_mainCatalog->CountFacesToTrain();
    }
    m_actionPopup.Open(topLeft, counts);
}

void CFaceNameCommands::HideFaceActionPopupOnPress(const MSG& msg, bool onFaceButton)
{
    const bool press
        = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN;
    if (!press || !m_actionPopup.GetSafeHwnd() || !m_actionPopup.IsWindowVisible())
        return;
    // Were the pop-up hidden on this press, the click that follows would find it hidden and
    // ToggleFaceActionPopup would open it again.
    if (msg.message == WM_LBUTTONDOWN && onFaceButton)
        return;
    m_actionPopup.ShowWindow(SW_HIDE);
}

void CFaceNameCommands::BeginFaceMark(CPoint at)
{
    m_faceMarkStart = at;
    m_faceMark = CRect(at, CSize(0, 0));
    m_markingFace = TRUE;
    // With the capture held, moves and the release reach the window even outside it; EndFaceMark
    // gives it back.
    m_window.SetCapture();
}

void CFaceNameCommands::TrackFaceMark(CPoint at)
{
    // Sorting the corners keeps the rectangle normal in every drawing direction: a start at
    // (10,20) and a pointer at (4,30) give (4,20,10,30).
    m_faceMark = CRect(std::min(m_faceMarkStart.x, at.x), std::min(m_faceMarkStart.y, at.y),
        std::max(m_faceMarkStart.x, at.x), std::max(m_faceMarkStart.y, at.y));
}

void CFaceNameCommands::EndFaceMark()
{
    // Copied first, because the member is emptied before the mark is stored.
    const CRect mark = m_faceMark;
    m_markingFace = FALSE;
    m_faceMark.SetRectEmpty();
    ReleaseCapture();
    // A press and release at one point marks nothing.
    if (!mark.IsRectEmpty())
        StoreHandDrawnFace(mark);
    RepaintPicture();
}

void CFaceNameCommands::StoreHandDrawnFace(CRect mark)
{
    // Finding the face in the mark runs the whole face chain on the user-interface thread: it takes a moment.
    const HCURSOR previous = ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Converts the by-value copy in place; the extraction and the stored face both use image
    // coordinates from here on.
    m_picture.WindowRectToImage(&mark);
    if (m_picture.ExtractFaceFeature(mark.left, mark.top, mark.right, mark.bottom)) {
        const FaceToStore face{mark, {m_picture.m_cropBuffer, static_cast<size_t>(m_picture.m_cropLength)},
            {m_picture.m_featureBuffer, static_cast<size_t>(m_picture.m_featureLength)}};
        g_mainCatalog->AddFace(m_picture.m_pictureId, face);
    }
    ::SetCursor(previous);
}

void CFaceNameCommands::RepaintPicture()
{
    CRect view;
    m_window.InvalidateRect(m_host.GetViewRect(&view), FALSE);
}
