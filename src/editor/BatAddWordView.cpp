/*
 * Adds placement and output controls to the add-text view by handing the work to
 * m_placementOutput, after the base class has done its own part. A change of place or offset
 * repaints the canvas, while the output choices do not touch it. StampFor gathers the text style
 * and the placement into the stamp for the batch run.
 */
#include "BatAddWordView.h"

#include "StringTable.h"

namespace {

constexpr UINT kBatchTextBrowseId = 1416;
constexpr UINT kBatchTextBrowseTip = 41338;

} // namespace

// A place picked with the keyboard while the list is closed sends CBN_SELCHANGE without
// CBN_CLOSEUP, so both lead to the same handler.
BEGIN_MESSAGE_MAP(CBatAddWordView, CAddWordView)
ON_CONTROL(CBN_CLOSEUP, CBatchPlacementOutput::kPositionId, &CBatAddWordView::OnCloseupPosition)
ON_CONTROL(CBN_SELCHANGE, CBatchPlacementOutput::kPositionId, &CBatAddWordView::OnCloseupPosition)
ON_CONTROL(EN_CHANGE, CBatchPlacementOutput::kOffsetXId, &CBatAddWordView::OnChangeOffsetX)
ON_CONTROL(EN_CHANGE, CBatchPlacementOutput::kOffsetYId, &CBatAddWordView::OnChangeOffsetY)
ON_BN_CLICKED(kBatchTextBrowseId, &CBatAddWordView::OnBrowseOutputFolder)
ON_BN_CLICKED(CBatchPlacementOutput::kOverwriteId, &CBatAddWordView::OnOverwrite)
ON_BN_CLICKED(CBatchPlacementOutput::kSaveAsId, &CBatAddWordView::OnSaveAs)
END_MESSAGE_MAP()

CBatAddWordView::CBatAddWordView() : CAddWordView(IDD, kChildId), m_placementOutput(kBatchTextBrowseId) {}

void CBatAddWordView::DoDataExchange(CDataExchange* dx)
{
    CAddWordView::DoDataExchange(dx);
    m_placementOutput.Exchange(dx);
}

BOOL CBatAddWordView::OnInitDialog()
{
    CAddWordView::OnInitDialog();
    m_placementOutput.SetUpControls();
    m_placementOutput.BrowseButton().SetToolTipText(LoadStringResource(kBatchTextBrowseTip), TRUE);
    // Comes after SetUpControls, because the centre can only be selected once the list has its
    // places.
    m_placementOutput.Reset();
    return TRUE;
}

void CBatAddWordView::ResetForTool()
{
    CAddWordView::ResetForTool();
    m_placementOutput.Reset();
}

CBatchTextStamp CBatAddWordView::StampFor(const CxImage& mask) const
{
    const TextStyle style = Style();
    return CBatchTextStamp(mask, style.colour, Placement(), style.transparent, style.transparency);
}

void CBatAddWordView::OnCloseupPosition()
{
    m_placementOutput.ShowChosenPosition();
    RepaintCanvas();
}

void CBatAddWordView::OnChangeOffsetX()
{
    // An offset out of range gives false, and this call then leaves the canvas unpainted.
    if (m_placementOutput.ReadOffsetX())
        RepaintCanvas();
}

void CBatAddWordView::OnChangeOffsetY()
{
    if (m_placementOutput.ReadOffsetY())
        RepaintCanvas();
}

void CBatAddWordView::OnBrowseOutputFolder()
{
    m_placementOutput.BrowseOutputFolder(GetSafeHwnd());
}

void CBatAddWordView::OnOverwrite()
{
    m_placementOutput.ChooseOverwrite();
}

void CBatAddWordView::OnSaveAs()
{
    m_placementOutput.ChooseSaveAs();
}
