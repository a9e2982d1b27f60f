// The main window's face name box over the name labels of the shown picture, its drop button, the face action
// pop-up of the toolbar's face button, and the face folder settings command.

#include "AppState.h"
#include "CatalogWindows.h"
#include "FaceFolderSettingsDlg.h"
#include "MainFrame.h"
#include "PictureCatalog.h"
#include "WorkQueues.h"

namespace {

// The name label under each face box.
constexpr int kFaceNameLabelHeight = 16;

} // namespace

void CMainFrame::TrackFaceNameBox(CPoint at)
{
    if (!m_faceNameBox.GetSafeHwnd())
        return;
    CRect label;
    const bool onLabel = m_viewMode == kSinglePictureView && g_showFaceBoxes && FaceNameLabelAt(at, &label);
    if (onLabel && m_faceNameBox.IsWindowVisible() && label == m_faceNameBoxLabel)
        return;
    if (m_faceNameBox.IsWindowVisible()) {
        CommitFaceName();
        m_faceNameBox.ShowWindow(SW_HIDE);
    }
    if (onLabel)
        OpenFaceNameBox(at, label);
}

void CMainFrame::HideFaceNameBox()
{
    if (m_faceNameBox.GetSafeHwnd() && m_faceNameBox.IsWindowVisible())
        m_faceNameBox.ShowWindow(SW_HIDE);
}

// The box stands over the picture as the user saw it last: it goes when the window is hidden or shown again.
// The face search's end is handled again once nothing is queued, so that a progress window left over from a
// search that ended meanwhile goes too.
LRESULT CMainFrame::OnShowWindow(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    HideFaceNameBox();
    if (g_faceSearchQueue.GetCount() == 0)
        PostMessage(WM_FACE_SEARCH_ENDED, 0, 0);
    return result;
}

// The box goes when the keyboard leaves for another window; not when the box's own field takes it, as it does
// when the box opens.
LRESULT CMainFrame::OnKillFocus(WPARAM gaining, LPARAM)
{
    const LRESULT result = Default();
    const HWND next = reinterpret_cast<HWND>(gaining);
    const HWND box = m_faceNameBox.GetSafeHwnd();
    if (!next || !box || (next != box && ::GetParent(next) != box))
        HideFaceNameBox();
    return result;
}

BOOL CMainFrame::FaceNameLabelAt(CPoint at, CRect* label)
{
    if (!m_pictureEntity.IsValid() || !m_pictureEntity.HitTestFaceLabel(at.x, at.y))
        return FALSE;
    POINT corner{};
    m_pictureEntity.GetFaceLabelPos(&corner);
    *label = CRect(CPoint(corner), CSize(m_pictureEntity.GetFaceLabelWidth(), kFaceNameLabelHeight));
    // The face box itself is not the label.
    return label->PtInRect(at);
}

void CMainFrame::OpenFaceNameBox(CPoint at, const CRect& label)
{
    m_faceNameBoxPoint = at;
    m_faceNameBoxLabel = label;
    CString name;
    m_pictureEntity.GetFaceLabelName(&name);
    CRect view;
    GetViewRect(&view);
    CRect box = label;
    box.OffsetRect(view.TopLeft());
    m_faceNameBox.Open(box, m_pictureEntity.FacePersonAt(at.x, at.y), name);
}

void CMainFrame::CommitFaceName()
{
    if (!g_mainCatalog || !m_faceNameBox.CommitName(*g_mainCatalog))
        return;
    CRect view;
    InvalidateRect(GetViewRect(&view), FALSE);
}

LRESULT CMainFrame::OnDeleteFaceAtNameBox(WPARAM, LPARAM)
{
    // The box may have been hidden between the click and this message.
    if (!m_faceNameBox.GetSafeHwnd() || !m_faceNameBox.IsWindowVisible())
        return 0;
    const int faceId = m_pictureEntity.FacePersonAt(m_faceNameBoxPoint.x, m_faceNameBoxPoint.y);
    if (g_mainCatalog && faceId > 0) {
        FaceRecord face;
        face.faceId = faceId;
        face.pictureId = m_pictureEntity.m_pictureId;
        g_mainCatalog->DeleteFaces({face});
    }
    CRect view;
    InvalidateRect(GetViewRect(&view), FALSE);
    m_faceNameBox.ShowWindow(SW_HIDE);
    return 0;
}

void CMainFrame::ToggleFaceActionPopup(CPoint topLeft)
{
    if (!m_faceActionPopup.GetSafeHwnd())
        return;
    if (m_faceActionPopup.IsWindowVisible()) {
        m_faceActionPopup.ShowWindow(SW_HIDE);
        return;
    }
    CFaceActionPopupDlg::FaceCounts counts;
    if (g_mainCatalog) {
        counts.faces = g_mainCatalog->CountFaces();
        counts.recognised = g_mainCatalog->CountRecognizedFaces();
        counts.unnamed = g_mainCatalog->CountUnnamedFaces();
        counts.toTrain = g_mainCatalog->CountFacesToTrain();
    }
    m_faceActionPopup.Open(topLeft, counts);
}

void CMainFrame::HideFaceActionPopupOnPress(const MSG& msg)
{
    const bool press
        = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN;
    if (!press || !m_faceActionPopup.GetSafeHwnd() || !m_faceActionPopup.IsWindowVisible())
        return;
    if (msg.message == WM_LBUTTONDOWN && m_toolbarForm.IsFaceButton(msg.hwnd))
        return;
    m_faceActionPopup.ShowWindow(SW_HIDE);
}

void CMainFrame::OnFaceFolderSettings()
{
    CFaceFolderSettingsDlg dialog(this);
    dialog.DoModal();
}
