#include "BatWaterMarkView.h"

#include "FileSystem.h"
#include "FolderChoiceDlg.h"

#include <algorithm>

namespace {

constexpr UINT kPositionId = 1777;
constexpr UINT kOffsetXId = 1780;
constexpr UINT kOffsetXSpinId = 1757;
constexpr UINT kOffsetYId = 1789;
constexpr UINT kOffsetYSpinId = 1759;
constexpr UINT kOverwriteId = 1791;
constexpr UINT kSaveAsId = 1781;
constexpr UINT kOutputBrowseId = 1417;
constexpr UINT kOutputFolderId = 1758;

} // namespace

BEGIN_MESSAGE_MAP(CBatWaterMarkView, CWaterMarkView)
ON_CONTROL(CBN_CLOSEUP, kPositionId, &CBatWaterMarkView::PositionMark)
ON_CONTROL(EN_CHANGE, kOffsetXId, &CBatWaterMarkView::OnChangeOffsetX)
ON_CONTROL(EN_CHANGE, kOffsetYId, &CBatWaterMarkView::OnChangeOffsetY)
ON_BN_CLICKED(kOutputBrowseId, &CBatWaterMarkView::OnBrowseOutputFolder)
ON_BN_CLICKED(kOverwriteId, &CBatWaterMarkView::OnOverwrite)
ON_BN_CLICKED(kSaveAsId, &CBatWaterMarkView::OnSaveAs)
END_MESSAGE_MAP()

CBatWaterMarkView::CBatWaterMarkView() : CWaterMarkView(IDD, kChildId) {}

void CBatWaterMarkView::DoDataExchange(CDataExchange* dx)
{
    CWaterMarkView::DoDataExchange(dx);
    DDX_Control(dx, kPositionId, m_positionCombo);
    DDX_Control(dx, kOffsetXId, m_offsetXEdit);
    DDX_Control(dx, kOffsetXSpinId, m_offsetXSpin);
    DDX_Control(dx, kOffsetYId, m_offsetYEdit);
    DDX_Control(dx, kOffsetYSpinId, m_offsetYSpin);
    DDX_Control(dx, kOverwriteId, m_overwriteRadio);
    DDX_Control(dx, kSaveAsId, m_saveAsRadio);
    DDX_Control(dx, kOutputBrowseId, m_outputBrowseButton);
    DDX_Control(dx, kOutputFolderId, m_outputFolderEdit);
}

void CBatWaterMarkView::SetUpControls()
{
    CWaterMarkView::SetUpControls();
    for (const char16_t* name : kBatchPositionNames)
        m_positionCombo.AddString(name);
    m_outputBrowseButton.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_outputBrowseButton.LoadStateBitmap(kMarkBrowseBitmap, 3);
    TieSpin(m_offsetXSpin, m_offsetXEdit, 0, kLargestBatchMargin);
    TieSpin(m_offsetYSpin, m_offsetYEdit, 0, kLargestBatchMargin);
}

void CBatWaterMarkView::ResetForTool()
{
    CWaterMarkView::ResetForTool();
    m_positionCombo.SetCurSel(kBatchCentre);
    WriteNumber(m_offsetXEdit, 0);
    WriteNumber(m_offsetYEdit, 0);
    EnableOffsets(kBatchCentre);
    m_outputBrowseButton.EnableWindow(FALSE);
    m_overwriteRadio.SetCheck(BST_CHECKED);
    m_saveAsRadio.SetCheck(BST_UNCHECKED);
}

BatchPlacement CBatWaterMarkView::GetPlacement() const
{
    return {std::max(0, m_positionCombo.GetCurSel()), std::clamp(LeadingNumber(m_offsetXEdit), 0, kLargestBatchMargin),
        std::clamp(LeadingNumber(m_offsetYEdit), 0, kLargestBatchMargin)};
}

BatchOutput CBatWaterMarkView::GetOutput() const
{
    CString folder;
    m_outputFolderEdit.GetWindowText(folder);
    return {m_overwriteRadio.GetCheck() == BST_CHECKED, folder};
}

// --- The place.

void CBatWaterMarkView::PositionMark()
{
    MoveToPosition();
    RepaintCanvas();
}

void CBatWaterMarkView::MoveToPosition()
{
    const int position = m_positionCombo.GetCurSel();
    if (position < 0)
        return;
    EnableOffsets(position);
    if (!HasMark())
        return;
    const RECT drawn = DrawnRect();
    const RECT& mark = MarkRect();
    const SIZE markSize{mark.right - mark.left, mark.bottom - mark.top};
    const POINT inPicture
        = PlaceBatchItem(GetPlacement(), {drawn.right - drawn.left, drawn.bottom - drawn.top}, markSize);
    const LONG left = drawn.left + inPicture.x;
    const LONG top = drawn.top + inPicture.y;
    MoveMark(RECT{left, top, left + markSize.cx, top + markSize.cy});
}

void CBatWaterMarkView::EnableOffsets(int position)
{
    const BatchMarginUse use = MarginsUsedBy(position);
    m_offsetXEdit.EnableWindow(use.horizontal);
    m_offsetXSpin.EnableWindow(use.horizontal);
    m_offsetYEdit.EnableWindow(use.vertical);
    m_offsetYSpin.EnableWindow(use.vertical);
}

void CBatWaterMarkView::OnChangeOffsetX()
{
    if (ReadClampedBox(m_offsetXEdit, 0, kLargestBatchMargin))
        PositionMark();
}

void CBatWaterMarkView::OnChangeOffsetY()
{
    if (ReadClampedBox(m_offsetYEdit, 0, kLargestBatchMargin))
        PositionMark();
}

// --- Saving.

void CBatWaterMarkView::OnBrowseOutputFolder()
{
    if (m_saveAsRadio.GetCheck() != BST_CHECKED)
        return;
    CFolderBrowser browser(GetSafeHwnd());
    if (!browser.Browse())
        return;
    if (const CString folder = PathWithTrailingSeparator(browser.GetPath()); !folder.IsEmpty())
        m_outputFolderEdit.SetWindowText(folder);
}

void CBatWaterMarkView::OnOverwrite()
{
    m_outputBrowseButton.EnableWindow(FALSE);
}

void CBatWaterMarkView::OnSaveAs()
{
    m_outputBrowseButton.EnableWindow(TRUE);
}
