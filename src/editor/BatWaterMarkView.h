#pragma once
// The batch watermark tool's side view in the tool panel: the mark picture, its size, weight, mirror and turn,
// where it goes on every picture (one of nine places with two offsets) and whether the marked pictures replace
// their files or go into a folder. It keeps the mark's rectangle on the editor canvas, from which the preview
// draws it and the run places it on the picture shown in the editor. User-interface thread only.

#include "BatchStamp.h"
#include "Button.h"
#include "Dialog.h"
#include "FlatStyleComboBox.h"
#include "FlatStyleEdit.h"
#include "Gdi.h"
#include "HoverButton.h"
#include "xImage.h"

#include <optional>

class CDC;
class CEditToolPanel;
class CPictureEditor;

class CBatWaterMarkView : public CDialog {
public:
    static constexpr UINT IDD = 1718;
    static constexpr UINT kChildId = 59656;

    CBatWaterMarkView();

    // The panel whose Apply the view enables and whose editor gives the canvas.
    void SetPanel(CEditToolPanel* panel) { m_panel = panel; }
    // The tool starts: the boxes back to their first values; the mark and the folder stay.
    void ResetFields();
    // The tool ends: the mark is let go.
    void ReleaseMark();

    // --- What the preview and the run read.
    BOOL HasMark() const { return m_hasMark && m_markImage.IsValid(); }
    const CxImage& GetMarkImage() const { return m_markImage; }
    const RECT& GetMarkRect() const { return m_markRect; }
    // The corners of the turned mark on the canvas: upper left, upper right, lower right, lower left as they lie.
    void GetMarkCorners(POINT corners[4]) const;
    int GetTransparency() const;
    int GetScale() const;
    int GetAngle() const;
    BOOL IsTurned() const;
    BatchPlacement GetPlacement() const;
    BatchOutput GetOutput() const;

    // --- Controls, public for the panel's reset and for tests.
    void OnBrowse();
    BOOL LoadMarkPicture(const CString& path);
    void PositionMark();
    void OnOverwrite();
    void OnSaveAs();
    void OnBrowseOutputFolder();
    // The chosen folder as the folder box shows it: with a separator at its end.
    static CString FolderWithSeparator(const CString& folder);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // A form inside the panel: Enter and Escape belong to the main window.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnChangeTransparency();
    void OnCloseupFlip();
    void OnFlip();
    void OnRotate();
    void OnChangeAngle();
    void OnChangeScale();
    void OnChangeOffsetX();
    void OnChangeOffsetY();

    DECLARE_MESSAGE_MAP()

private:
    // The box's leading integer; none while it is empty or after a value out of [low, high] was replaced by the
    // nearest limit (the replacement raises the change again).
    std::optional<int> ClampedValue(CEdit& box, int low, int high);
    static int LeadingInteger(const CEdit& box);
    void PlaceMark(const RECT& rect, BOOL keepCentre);
    CxImage GetFlippedMark() const;
    // The drawn rectangle and zoom of the edited picture.
    RECT DrawnRect() const;
    float Zoom() const;
    void RepaintCanvas();
    void EnableOffsets(int position);

    CEditToolPanel* m_panel = nullptr;
    CBrush m_brush;
    CFlatStyleEdit m_pathEdit;
    CHoverButton m_browseButton;
    CFlatStyleEdit m_scaleEdit;
    CFlatStyleEdit m_transparencyEdit;
    CButton m_flipCheck;
    CFlatStyleComboBox m_flipCombo;
    CButton m_rotateCheck;
    CSignedNumberEdit m_angleEdit;
    CFlatStyleComboBox m_positionCombo;
    CFlatStyleEdit m_offsetXEdit;
    CFlatStyleEdit m_offsetYEdit;
    CButton m_overwriteRadio;
    CButton m_saveAsRadio;
    CHoverButton m_outputBrowseButton;
    CFlatStyleEdit m_outputFolderEdit;

    CxImage m_markImage;
    CxImage m_markFlippedTopBottom;
    CxImage m_markFlippedLeftRight;
    CxImage m_markAsLoaded;
    RECT m_markRect{};
    RECT m_dragStartRect{};
    RECT m_markSourceRect{};
    BOOL m_hasMark = FALSE;
    float m_markAspect = 1;
    POINT m_markCentre{};
};

// The batch watermark's preview over the edited picture: the mark blended at its rectangle (turned into its
// corners when turned) and outlined in red; the view's parts beyond the picture are covered again.
void PaintBatchWatermarkPreview(CDC& dc, const CBatWaterMarkView& view, const RECT& drawn, const CRect& area);
