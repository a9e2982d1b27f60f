#pragma once
// The batch watermark tool's side view in the tool panel: the watermark view's mark, size, weight, mirror and
// turn, and besides where the mark goes on every picture (one of nine places with two offsets) and whether the
// marked pictures replace their files or go into a folder. The mark is not dragged on the canvas here: it snaps
// to its place whenever its size or turn changes. User-interface thread only.

#include "BatchPlacementOutput.h"
#include "BatchStamp.h"
#include "ViewWaterMark.h"

class CBatWaterMarkView : public CWaterMarkView {
public:
    static constexpr UINT IDD = 1718;
    static constexpr UINT kChildId = 59656;

    CBatWaterMarkView();

    // The tool starts: the boxes back to their first values, the mark centred with no offsets, the pictures
    // overwritten; the folder stays.
    void ResetForTool() override;

    BatchPlacement GetPlacement() const { return m_placementOutput.Placement(); }
    BatchOutput GetOutput() const { return m_placementOutput.Output(); }

    // Puts the mark at its place in the drawn picture, by the position list and the offsets.
    void PositionMark();
    void OnOverwrite();
    void OnSaveAs();
    void OnBrowseOutputFolder();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void SetUpControls() override;
    bool CentresEachNewMark() const override { return false; }
    void OnMarkResized() override { MoveToPosition(); }
    void OnChangeOffsetX();
    void OnChangeOffsetY();

    DECLARE_MESSAGE_MAP()

private:
    void MoveToPosition();

    CBatchPlacementOutput m_placementOutput;
};
