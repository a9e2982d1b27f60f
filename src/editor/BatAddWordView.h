#pragma once
// The batch add-text tool's side view: the add-text view's text settings, plus where the text goes on every
// picture (one of nine places with two offsets in picture pixels) and whether the pictures are written over or
// saved into a chosen folder. User-interface thread only.

#include "BatchPlacementOutput.h"
#include "BatchStamp.h"
#include "ViewAddText.h"

class CBatAddWordView : public CAddWordView {
public:
    static constexpr UINT IDD = 1782;
    static constexpr UINT kChildId = 59655;

    CBatAddWordView();

    // Besides the text's resets: the centre, no offsets, the pictures written over; the folder stays.
    void ResetForTool() override;
    BatchPlacement Placement() const { return m_placementOutput.Placement(); }
    BatchOutput Output() const { return m_placementOutput.Output(); }
    // What the run puts on each picture: the mask's text in the view's colour, placement and transparency.
    CBatchTextStamp StampFor(const CxImage& mask) const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCloseupPosition();
    void OnChangeOffsetX();
    void OnChangeOffsetY();
    void OnBrowseOutputFolder();
    void OnOverwrite();
    void OnSaveAs();

    DECLARE_MESSAGE_MAP()

private:
    CBatchPlacementOutput m_placementOutput;
};
