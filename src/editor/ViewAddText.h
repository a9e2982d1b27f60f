#pragma once
// The add-text tool's side view: the text, its font, style and size, its colour (the panel's editor colour,
// which the colour dialog changes while the user picks), underline, strike-out, a turn, and one of the effects
// transparent, hollow or shadow. It only holds the settings; every change repaints the editor view, whose
// preview reads them. User-interface thread only.

#include "ColorButton.h"
#include "ColorDlgEx.h"
#include "FlatStyleComboBox.h"
#include "FlatStyleEdit.h"
#include "MarkSideView.h"
#include "SpinButtonCtrl.h"
#include "TextLayer.h"

class CAddWordView : public CMarkSideView, private IColorPreviewWindow {
public:
    static constexpr UINT IDD = 843;
    static constexpr UINT kChildId = 59654;
    // The face chosen when the tool starts.
    static constexpr const char16_t* kDefaultFace = u"宋体";

    CAddWordView();

    // The colour the view edits (the panel's editor colour, blue, green, red) and the window the colour dialog
    // opens over.
    void SetColourTarget(RGBQUAD* colour, CWnd* previewWindow);
    // The tool starts: no text, the default face, regular, size 28, black, no effect, no turn.
    virtual void ResetForTool();
    TextStyle Style() const;

protected:
    // A view with the text controls on a template of its own.
    CAddWordView(UINT templateId, UINT childId);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnChangeText();
    void OnChooseColor();
    void OnRotate();
    void OnChangeAngle();
    void OnTransparent();
    void OnChangeTransparency();
    void OnHollow();
    void OnShadow();
    void OnChangeSize();
    void OnRepaint();

    DECLARE_MESSAGE_MAP()

private:
    // IColorPreviewWindow: the dialog's live colour goes into the editor colour.
    int GetTextColor() override;
    void SetTextColor(int color) override;
    CRect GetViewRect() override;
    void RedrawNow() override;
    void EnableTransparency(BOOL enable);
    void EnableAngle(BOOL enable);

    RGBQUAD* m_colour = nullptr;
    CWnd* m_previewWindow = nullptr;
    CSpinButtonCtrl m_sizeSpin;
    CFlatStyleEdit m_sizeEdit;
    CColorButton m_colorButton;
    CButton m_shadowCheck;
    CButton m_hollowCheck;
    CSpinButtonCtrl m_transparencySpin;
    CFlatStyleEdit m_transparencyEdit;
    CButton m_transparentCheck;
    CSpinButtonCtrl m_angleSpin;
    CSignedNumberEdit m_angleEdit;
    CButton m_rotateCheck;
    CButton m_underlineCheck;
    CButton m_strikeOutCheck;
    CFlatStyleComboBox m_styleCombo;
    CFlatStyleComboBox m_fontCombo;
    CEdit m_textEdit;
};
