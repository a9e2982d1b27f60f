// CEditToolPanel: the pages of the art-frame and composition tools: the frame chooser, its page list, the fill
// colour and, for the composition, the picture import.

#include "EditToolPanel.h"

#include "ColorDialog.h"
#include "FrameDownloadDlg.h"
#include "StringTable.h"
#include "ViewPhotoFrame.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr UINT kFrameCountText = 41429;
constexpr UINT kFramePageText = 41430;
// The editor colour of the frame tools: the light grey of the view's background.
constexpr BYTE kFrameToolGrey = 249;
constexpr int kFrameViewBottomGap = 40;
// The composition page keeps a second button row below the chooser.
constexpr int kCompositionViewBottomGap = 100;
constexpr int kFrameButtonGap = 20;

} // namespace

void CEditToolPanel::OnArtFrame()
{
    m_editColor = RGBQUAD{kFrameToolGrey, kFrameToolGrey, kFrameToolGrey, 0};
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolArtFrame, 0);
    BeginToolPage();
    SelectTool(kEditToolArtFrame);
    if (m_frameView)
        ShowFrameChooser();
}

void CEditToolPanel::OnCompose()
{
    m_editColor = RGBQUAD{kFrameToolGrey, kFrameToolGrey, kFrameToolGrey, 0};
    BeginToolPage();
    // The composition leaves the picture for a new canvas: nothing to save or undo until it is applied.
    constexpr int nothingToUndo[] = {0, 0};
    EnableActionButtons(nothingToUndo);
    ShowToolControls(FALSE);
    if (m_frameView)
        m_frameView->SetSelectedIndex(0);
    SelectTool(kEditToolComposition);
    if (m_frameView) {
        ShowFrameChooser();
        for (CWnd* button : std::initializer_list<CWnd*>{&m_importPictureButton, &m_importFaceButton, &m_takePhotoButton})
            button->ShowWindow(SW_SHOW);
        m_applyButton.EnableWindow(TRUE);
    }
    // Last, so that the editor finds the chooser's first frame to size its canvas by.
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolComposition, 0);
}

void CEditToolPanel::ShowFrameChooser()
{
    CRect client;
    GetClientRect(&client);
    LayoutFrameControls(client.Width(), client.Height());
    m_framePages.ShowWindow(SW_SHOW);
    m_fillColorButton.ShowWindow(SW_SHOW);
    m_moreFramesButton.ShowWindow(SW_SHOW);
    m_frameView->LoadFrames();
    m_frameView->ShowWindow(SW_SHOW);
    FillFramePageList();
    m_frameView->SetFocus();
}

void CEditToolPanel::LayoutFrameControls(int cx, int cy)
{
    if (!m_frameView || !m_framePages.GetSafeHwnd())
        return;
    const int cancelBottom = PlaceOf(m_cancelButton).bottom;
    const CRect pages = PlaceOf(m_framePages);
    m_framePages.SetWindowPos(nullptr, 12, cancelBottom + 10, cx - 24, pages.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    const int viewTop = PlaceOf(m_framePages).bottom;
    int viewBottom = viewTop;
    if (m_tool == kEditToolArtFrame)
        viewBottom = std::max(viewTop, cy - kFrameViewBottomGap);
    else if (m_tool == kEditToolComposition)
        viewBottom = std::max(viewTop, cy - kCompositionViewBottomGap);
    m_frameView->SetWindowPos(nullptr, 12, viewTop, cx - 24, viewBottom - viewTop, SWP_NOZORDER | SWP_NOACTIVATE);
    // The fill colour and more frames buttons side by side below the view.
    const CRect button = PlaceOf(m_moreFramesButton);
    const int left = (cx - 2 * button.Width() - kFrameButtonGap) / 2;
    MoveTo(m_fillColorButton, left, viewBottom + 10);
    MoveTo(m_moreFramesButton, left + button.Width() + kFrameButtonGap, viewBottom + 10);
    MoveTo(m_importPictureButton, left, viewBottom + button.Height() + 20);
    MoveTo(m_importFaceButton, left + button.Width() + kFrameButtonGap, viewBottom + button.Height() + 20);
    MoveTo(m_takePhotoButton, left + 24, viewBottom + 2 * button.Height() + 30);
}

void CEditToolPanel::FillFramePageList()
{
    if (!m_frameView)
        return;
    m_framePages.ResetContent();
    const int frames = m_frameView->GetFrameCount();
    CString entry;
    entry.Format(LoadStringResource(kFrameCountText), frames);
    m_framePages.AddString(entry);
    for (int page = 1; page <= frames / CViewPhotoFrame::kPageSize + 1; ++page) {
        entry.Format(LoadStringResource(kFramePageText), page);
        m_framePages.AddString(entry);
    }
    m_framePages.SetCurSel(0);
}

void CEditToolPanel::OnFramePageCloseUp()
{
    const int selection = m_framePages.GetCurSel();
    if (!m_frameView || selection < 0)
        return;
    m_frameView->SetPage(std::max(1, selection));
    m_frameView->Invalidate();
}

void CEditToolPanel::OnFramesChanged()
{
    if (!m_frameView)
        return;
    const int selection = m_framePages.GetCurSel();
    m_frameView->RescanFrameFolder();
    FillFramePageList();
    if (selection >= 0 && selection < m_framePages.GetCount())
        m_framePages.SetCurSel(selection);
}

void CEditToolPanel::OnMoreFrames()
{
    CFrameDownloadDlg dialog(this);
    dialog.DoModal();
    OnFramesChanged();
}

void CEditToolPanel::OnFillColor()
{
    const COLORREF current = RGB(m_editColor.rgbRed, m_editColor.rgbGreen, m_editColor.rgbBlue);
    CColorDialog dialog(current, CC_RGBINIT | CC_FULLOPEN, this);
    if (dialog.DoModal() != IDOK)
        return;
    const COLORREF chosen = dialog.GetColor();
    m_editColor = RGBQUAD{GetBValue(chosen), GetGValue(chosen), GetRValue(chosen), 0};
    GetParent()->Invalidate();
}
