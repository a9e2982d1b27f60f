#include "BatAddWordView.h"

#include "FileSystem.h"
#include "FolderChoiceDlg.h"
#include "FolderListing.h"
#include "StringTable.h"

#include <algorithm>

namespace {

constexpr int kBatchTextPositionId = 1777;
constexpr int kBatchTextOffsetXId = 1780;
constexpr int kBatchTextOffsetXSpinId = 1757;
constexpr int kBatchTextOffsetYId = 1789;
constexpr int kBatchTextOffsetYSpinId = 1759;
constexpr int kBatchTextOverwriteId = 1791;
constexpr int kBatchTextSaveAsId = 1781;
constexpr int kBatchTextBrowseId = 1416;
constexpr int kBatchTextFolderId = 1758;
constexpr UINT kBatchTextBrowseTip = 41338;

} // namespace

BEGIN_MESSAGE_MAP(CBatAddWordView, CAddWordView)
ON_CONTROL(CBN_CLOSEUP, kBatchTextPositionId, &CBatAddWordView::OnCloseupPosition)
ON_CONTROL(CBN_SELCHANGE, kBatchTextPositionId, &CBatAddWordView::OnCloseupPosition)
ON_CONTROL(EN_CHANGE, kBatchTextOffsetXId, &CBatAddWordView::OnChangeOffsetX)
ON_CONTROL(EN_CHANGE, kBatchTextOffsetYId, &CBatAddWordView::OnChangeOffsetY)
ON_BN_CLICKED(kBatchTextBrowseId, &CBatAddWordView::OnBrowseOutputFolder)
ON_BN_CLICKED(kBatchTextOverwriteId, &CBatAddWordView::OnOverwrite)
ON_BN_CLICKED(kBatchTextSaveAsId, &CBatAddWordView::OnSaveAs)
END_MESSAGE_MAP()

CBatAddWordView::CBatAddWordView() : CAddWordView(IDD, kChildId) {}

void CBatAddWordView::DoDataExchange(CDataExchange* dx)
{
    CAddWordView::DoDataExchange(dx);
    DDX_Control(dx, kBatchTextBrowseId, m_browseButton);
    DDX_Control(dx, kBatchTextFolderId, m_outputFolderEdit);
    DDX_Control(dx, kBatchTextOffsetYSpinId, m_offsetYSpin);
    DDX_Control(dx, kBatchTextOffsetXSpinId, m_offsetXSpin);
    DDX_Control(dx, kBatchTextOffsetYId, m_offsetYEdit);
    DDX_Control(dx, kBatchTextOffsetXId, m_offsetXEdit);
    DDX_Control(dx, kBatchTextPositionId, m_positionCombo);
    DDX_Control(dx, kBatchTextOverwriteId, m_overwriteRadio);
    DDX_Control(dx, kBatchTextSaveAsId, m_saveAsRadio);
}

BOOL CBatAddWordView::OnInitDialog()
{
    CAddWordView::OnInitDialog();
    for (const char16_t* name : kBatchPositionNames)
        m_positionCombo.AddString(name);
    m_browseButton.SetToolTipText(LoadStringResource(kBatchTextBrowseTip), TRUE);
    m_browseButton.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_browseButton.LoadStateBitmap(kMarkBrowseBitmap, 3);
    m_offsetXSpin.SetBuddy(&m_offsetXEdit);
    m_offsetXSpin.SetRange32(0, kLargestBatchMargin);
    m_offsetYSpin.SetBuddy(&m_offsetYEdit);
    m_offsetYSpin.SetRange32(0, kLargestBatchMargin);
    ResetPlacementAndOutput();
    return TRUE;
}

void CBatAddWordView::ResetForTool()
{
    CAddWordView::ResetForTool();
    ResetPlacementAndOutput();
}

void CBatAddWordView::ResetPlacementAndOutput()
{
    m_positionCombo.SetCurSel(kBatchCentre);
    WriteNumber(m_offsetXEdit, 0);
    WriteNumber(m_offsetYEdit, 0);
    EnableOffsets(kBatchCentre);
    m_overwriteRadio.SetCheck(BST_CHECKED);
    m_saveAsRadio.SetCheck(BST_UNCHECKED);
    m_browseButton.EnableWindow(FALSE);
}

BatchPlacement CBatAddWordView::Placement() const
{
    return {std::max(0, m_positionCombo.GetCurSel()), std::clamp(LeadingNumber(m_offsetXEdit), 0, kLargestBatchMargin),
        std::clamp(LeadingNumber(m_offsetYEdit), 0, kLargestBatchMargin)};
}

BatchOutput CBatAddWordView::Output() const
{
    CString folder;
    m_outputFolderEdit.GetWindowText(folder);
    return {m_overwriteRadio.GetCheck() == BST_CHECKED, folder};
}

CBatchTextStamp CBatAddWordView::StampFor(const CxImage& mask) const
{
    const TextStyle style = Style();
    return CBatchTextStamp(mask, style.colour, Placement(), style.transparent, style.transparency);
}

void CBatAddWordView::EnableOffsets(int position)
{
    const BatchMarginUse use = MarginsUsedBy(position);
    m_offsetXEdit.EnableWindow(use.horizontal);
    m_offsetXSpin.EnableWindow(use.horizontal);
    m_offsetYEdit.EnableWindow(use.vertical);
    m_offsetYSpin.EnableWindow(use.vertical);
}

void CBatAddWordView::OnCloseupPosition()
{
    if (const int position = m_positionCombo.GetCurSel(); position >= 0)
        EnableOffsets(position);
    RepaintCanvas();
}

void CBatAddWordView::OnChangeOffsetX()
{
    if (ReadClampedBox(m_offsetXEdit, 0, kLargestBatchMargin))
        RepaintCanvas();
}

void CBatAddWordView::OnChangeOffsetY()
{
    if (ReadClampedBox(m_offsetYEdit, 0, kLargestBatchMargin))
        RepaintCanvas();
}

void CBatAddWordView::OnBrowseOutputFolder()
{
    if (m_saveAsRadio.GetCheck() != BST_CHECKED)
        return;
    CFolderBrowser browser(GetSafeHwnd());
    if (!browser.Browse() || browser.GetPath().IsEmpty())
        return;
    m_outputFolderEdit.SetWindowText(PathWithTrailingSeparator(browser.GetPath()));
}

void CBatAddWordView::OnOverwrite()
{
    m_browseButton.EnableWindow(FALSE);
}

void CBatAddWordView::OnSaveAs()
{
    m_browseButton.EnableWindow(TRUE);
}
