#pragma once
// The watermark tool's side view: the mark picture chosen from a file, its size in per cent of its pixels, its
// transparency, a mirror left-right or top-bottom and a turn, each number with its spin. It keeps where the mark
// lies on the editor canvas (the editor moves it with the mouse) and gives the mark as the picture receives it:
// mirrored, scaled and turned at the picture's resolution. The batch watermark view builds on it. User-interface
// thread only.

#include "ComboBox.h"
#include "FlatStyleComboBox.h"
#include "FlatStyleEdit.h"
#include "HoverButton.h"
#include "MarkSideView.h"
#include "SpinButtonCtrl.h"
#include "WatermarkGeometry.h"
#include "xImage.h"

class CMltImageEntity;

class CWaterMarkView : public CMarkSideView {
public:
    static constexpr UINT IDD = 842;
    static constexpr UINT kChildId = 59653;

    CWaterMarkView();

    // The entity the mark is placed on (the editor's edited one), asked for its zoom and drawn rectangle.
    void SetCanvasEntity(std::function<CMltImageEntity*()> entity) { m_entity = std::move(entity); }
    // The folder the mark's file dialog opens in (the edited picture's).
    void SetInitialFolder(std::function<CString()> folder) { m_initialFolder = std::move(folder); }

    // The tool starts: transparency 50, angle 0, size 100, no mirror, no turn, an empty path.
    virtual void ResetForTool();
    // The tool ended: the mark is let go.
    void ReleaseMark();
    // Loads the mark from the file and centres it on the picture at a quarter of its size; FALSE, changing
    // nothing, when the file cannot be read as a picture.
    BOOL ChooseMark(const CString& path);

    BOOL HasMark() const { return m_hasMark; }
    MarkShape Shape() const;
    const RECT& MarkRect() const { return m_markRect; }
    // The mark moved by the mouse to this rectangle.
    void MoveMark(const RECT& rect);
    // The mark sized to the per cent of its pixels (by the mouse), about its centre.
    void SetScale(int percent);
    int Transparency() const;
    // The mark as the picture receives it; its transparent colour is the one of the loaded file.
    const CxImage& PreparedMark();
    RGBQUAD KeyColour() const { return m_markAsLoaded.GetTransRGB(); }

protected:
    CWaterMarkView(UINT templateId, UINT childId);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Fills the lists and ties the spins to their boxes, before the first reset.
    virtual void SetUpControls();
    // Whether a newly chosen mark starts at the picture's centre, or where the mark before it was.
    virtual bool CentresEachNewMark() const { return true; }
    // The mark took a new size or turn (not a mirror); its centre has stayed.
    virtual void OnMarkResized() {}
    RECT DrawnRect() const;
    void OnBrowse();
    void OnChangeTransparency();
    void OnChangeAngle();
    void OnChangeScale();
    void OnCloseupFlip();
    void OnFlip();
    void OnRotate();

    DECLARE_MESSAGE_MAP()

private:
    const CxImage& MirroredOrLoaded() const;
    // Sizes the mark about its centre and repaints; resized tells a change of size or turn.
    void Place(bool resized);
    float Zoom() const;

    std::function<CMltImageEntity*()> m_entity;
    std::function<CString()> m_initialFolder;
    CFlatStyleEdit m_pathEdit;
    CHoverButton m_browseButton;
    CFlatStyleEdit m_scaleEdit;
    CSpinButtonCtrl m_scaleSpin;
    CFlatStyleEdit m_transparencyEdit;
    CSpinButtonCtrl m_transparencySpin;
    CButton m_flipCheck;
    CFlatStyleComboBox m_flipCombo;
    CButton m_rotateCheck;
    CSignedNumberEdit m_angleEdit;
    CSpinButtonCtrl m_angleSpin;

    CxImage m_markAsLoaded;
    CxImage m_markFlippedTopBottom;
    CxImage m_markFlippedLeftRight;
    // The mark mirrored, scaled and turned; made again after any change of the settings.
    CxImage m_prepared;
    bool m_preparedStale = true;
    RECT m_markRect{};
    POINT m_markCentre{};
    BOOL m_hasMark = FALSE;
};
