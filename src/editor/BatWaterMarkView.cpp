/*
 * Moves the watermark to the place chosen in m_placementOutput. A new place or a valid offset goes
 * through PositionMark, which moves the mark and repaints; OnMarkResized calls MoveToPosition
 * alone. The output choices pass straight to m_placementOutput and leave the mark where it is.
 */
#include "BatWaterMarkView.h"

namespace {

constexpr UINT kOutputBrowseId = 1417;

} // namespace

BEGIN_MESSAGE_MAP(CBatWaterMarkView, CWaterMarkView)
ON_CONTROL(CBN_CLOSEUP, CBatchPlacementOutput::kPositionId, &CBatWaterMarkView::PositionMark)
ON_CONTROL(EN_CHANGE, CBatchPlacementOutput::kOffsetXId, &CBatWaterMarkView::OnChangeOffsetX)
ON_CONTROL(EN_CHANGE, CBatchPlacementOutput::kOffsetYId, &CBatWaterMarkView::OnChangeOffsetY)
ON_BN_CLICKED(kOutputBrowseId, &CBatWaterMarkView::OnBrowseOutputFolder)
ON_BN_CLICKED(CBatchPlacementOutput::kOverwriteId, &CBatWaterMarkView::OnOverwrite)
ON_BN_CLICKED(CBatchPlacementOutput::kSaveAsId, &CBatWaterMarkView::OnSaveAs)
END_MESSAGE_MAP()

CBatWaterMarkView::CBatWaterMarkView() : CWaterMarkView(IDD, kChildId), m_placementOutput(kOutputBrowseId) {}

void CBatWaterMarkView::DoDataExchange(CDataExchange* dx)
{
    CWaterMarkView::DoDataExchange(dx);
    m_placementOutput.Exchange(dx);
}

void CBatWaterMarkView::SetUpControls()
{
    CWaterMarkView::SetUpControls();
    m_placementOutput.SetUpControls();
}

void CBatWaterMarkView::ResetForTool()
{
    CWaterMarkView::ResetForTool();
    m_placementOutput.Reset();
}

// --- The place.

void CBatWaterMarkView::PositionMark()
{
    MoveToPosition();
    RepaintCanvas();
}

void CBatWaterMarkView::MoveToPosition()
{
    // The place is checked first, so that its offsets are enabled even when there is no mark to
    // move.
    if (!m_placementOutput.ShowChosenPosition() || !HasMark())
        return;
    const RECT drawn = DrawnRect();
    const RECT& mark = MarkRect();
    const SIZE markSize{mark.right - mark.left, mark.bottom - mark.top};
    const POINT inPicture
        = PlaceBatchItem(GetPlacement(), {drawn.right - drawn.left, drawn.bottom - drawn.top}, markSize);
    // PlaceBatchItem answers relative to the drawn picture's corner, so the corner is added back:
    // a picture drawn at 100, 50 and an answer of 10, 20 put a 40 by 30 mark at left 110, top 70,
    // right 150, bottom 100.
    const LONG left = drawn.left + inPicture.x;
    const LONG top = drawn.top + inPicture.y;
    MoveMark(RECT{left, top, left + markSize.cx, top + markSize.cy});
}

void CBatWaterMarkView::OnChangeOffsetX()
{
    if (m_placementOutput.ReadOffsetX())
        PositionMark();
}

void CBatWaterMarkView::OnChangeOffsetY()
{
    if (m_placementOutput.ReadOffsetY())
        PositionMark();
}

// --- Saving.

void CBatWaterMarkView::OnBrowseOutputFolder()
{
    m_placementOutput.BrowseOutputFolder(GetSafeHwnd());
}

void CBatWaterMarkView::OnOverwrite()
{
    m_placementOutput.ChooseOverwrite();
}

void CBatWaterMarkView::OnSaveAs()
{
    m_placementOutput.ChooseSaveAs();
}
