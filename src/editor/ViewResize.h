#pragma once
// The resize tool's side view in the tool panel: the radio buttons of the modes, the boxes of the sizes and the
// percentage, and the aspect box. It keeps the choice in a CResizeOptions, enables the panel's Apply button when
// the size differs from the picture's, checks the size at Apply and remembers the mode and the custom size in
// "StatusSetting.ini". User-interface thread only.

#include "Button.h"
#include "Dialog.h"
#include "FlatStyleEdit.h"
#include "Gdi.h"
#include "ResizeOptions.h"
#include "SpinButtonCtrl.h"

class CViewResize : public CDialog {
public:
    static constexpr UINT IDD = 530;
    static constexpr UINT kChildId = 59652;

    CViewResize();

    // The tool starts: the picture's size, the remembered custom size; the boxes show them.
    void SetPictureSize(int width, int height);
    // After the start: the aspect box ticked, the remembered mode chosen.
    void LoadSettings();
    void GetTargetSize(int* size, int* fillAndCrop) const;
    // At Apply: FALSE after telling the user why the size cannot be used; TRUE once mode and size are stored.
    BOOL ValidateAndSave();
    void SuspendCoupling(BOOL suspend) { m_options.SuspendCoupling(suspend != FALSE); }
    // The button the view enables and disables (the panel's Apply).
    void SetApplyButton(CWnd* apply) { m_applyButton = apply; }

    const CResizeOptions& Options() const { return m_options; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // A form inside the panel: Enter and Escape belong to the main window.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnModeClicked();
    void OnKeepAspectClicked();
    void OnWidthChanged();
    void OnHeightChanged();
    void OnPercentChanged();
    void OnCustomWidthChanged();
    void OnCustomHeightChanged();

    DECLARE_MESSAGE_MAP()

private:
    int ReadNumber(CEdit& edit) const;
    void WriteNumber(CEdit& edit, int value);
    // Runs a box's change with the re-entry guard up, then sets Apply.
    template <typename Change>
    void EditChanged(Change change);
    void UpdateApply();
    void Focus(CEdit& edit);

    CResizeOptions m_options;
    CBrush m_brush;
    CWnd* m_applyButton = nullptr;
    bool m_inEditChange = false;
    CSignedNumberEdit m_percentEdit;
    CSignedNumberEdit m_widthEdit;
    CSignedNumberEdit m_heightEdit;
    CSignedNumberEdit m_customWidthEdit;
    CSignedNumberEdit m_customHeightEdit;
    CButton m_keepAspectBox;
    // Each steps the number of the edit above it; a step writes the edit's text, so it counts as typing.
    CSpinButtonCtrl m_percentSpin;
    CSpinButtonCtrl m_widthSpin;
    CSpinButtonCtrl m_heightSpin;
    CSpinButtonCtrl m_customWidthSpin;
    CSpinButtonCtrl m_customHeightSpin;
};
