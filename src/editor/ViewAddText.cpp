/*
 * Keeps the add-text settings in the dialog's controls and builds a TextStyle from them on demand.
 * DoDataExchange binds the controls, OnInitDialog fills the lists and ends in ResetForTool, and
 * from then on the notification handlers keep dependent controls in step and ask for a repaint.
 * Style reads the controls afresh on each call. The colour lives outside, in the RGBQUAD given to
 * SetColourTarget, which the colour dialog also changes through the IColorPreviewWindow methods
 * while it is open.
 */
#include "ViewAddText.h"

#include "FontFamilies.h"

#include <algorithm>

namespace {

// DDX_Control and the message map find the controls by these numbers, so a template passed to the
// protected constructor must carry them too.
constexpr int kTextSizeId = 1593;
constexpr int kTextSizeSpinId = 1776;
constexpr int kTextTransparencySpinId = 1739;
constexpr int kTextAngleSpinId = 1752;
constexpr int kTextColourId = 1066;
constexpr int kTextShadowId = 1756;
constexpr int kTextHollowId = 1755;
constexpr int kTextTransparencyId = 1586;
constexpr int kTextTransparentId = 1754;
constexpr int kTextAngleId = 1753;
constexpr int kTextRotateId = 1750;
constexpr int kTextUnderlineId = 1748;
constexpr int kTextStrikeOutId = 1749;
constexpr int kTextStyleId = 1259;
constexpr int kTextFontId = 1257;
constexpr int kTextContentId = 1747;

bool Checked(const CButton& box)
{
    return box.GetCheck() == BST_CHECKED;
}

} // namespace

BEGIN_MESSAGE_MAP(CAddWordView, CMarkSideView)
ON_CONTROL(EN_CHANGE, kTextContentId, &CAddWordView::OnChangeText)
ON_CONTROL(CBN_CLOSEUP, kTextStyleId, &CAddWordView::OnRepaint)
ON_CONTROL(CBN_CLOSEUP, kTextFontId, &CAddWordView::OnRepaint)
ON_CONTROL(CBN_SELCHANGE, kTextStyleId, &CAddWordView::OnRepaint)
ON_CONTROL(CBN_SELCHANGE, kTextFontId, &CAddWordView::OnRepaint)
ON_BN_CLICKED(kTextUnderlineId, &CAddWordView::OnRepaint)
ON_BN_CLICKED(kTextStrikeOutId, &CAddWordView::OnRepaint)
ON_BN_CLICKED(kTextColourId, &CAddWordView::OnChooseColor)
ON_BN_CLICKED(kTextRotateId, &CAddWordView::OnRotate)
ON_CONTROL(EN_CHANGE, kTextAngleId, &CAddWordView::OnChangeAngle)
ON_BN_CLICKED(kTextTransparentId, &CAddWordView::OnTransparent)
ON_CONTROL(EN_CHANGE, kTextTransparencyId, &CAddWordView::OnChangeTransparency)
ON_BN_CLICKED(kTextHollowId, &CAddWordView::OnHollow)
ON_BN_CLICKED(kTextShadowId, &CAddWordView::OnShadow)
ON_CONTROL(EN_CHANGE, kTextSizeId, &CAddWordView::OnChangeSize)
END_MESSAGE_MAP()

CAddWordView::CAddWordView() : CAddWordView(IDD, kChildId) {}

CAddWordView::CAddWordView(UINT templateId, UINT childId) : CMarkSideView(templateId, childId) {}

// Neither pointer is owned; both must stay valid while the view uses them. Without a colour, Style
// keeps black and OnChooseColor does nothing.
void CAddWordView::SetColourTarget(RGBQUAD* colour, CWnd* previewWindow)
{
    m_colour = colour;
    m_previewWindow = previewWindow;
}

void CAddWordView::DoDataExchange(CDataExchange* dx)
{
    CMarkSideView::DoDataExchange(dx);
    DDX_Control(dx, kTextSizeSpinId, m_sizeSpin);
    DDX_Control(dx, kTextSizeId, m_sizeEdit);
    DDX_Control(dx, kTextColourId, m_colorButton);
    DDX_Control(dx, kTextShadowId, m_shadowCheck);
    DDX_Control(dx, kTextHollowId, m_hollowCheck);
    DDX_Control(dx, kTextTransparencySpinId, m_transparencySpin);
    DDX_Control(dx, kTextTransparencyId, m_transparencyEdit);
    DDX_Control(dx, kTextTransparentId, m_transparentCheck);
    DDX_Control(dx, kTextAngleSpinId, m_angleSpin);
    DDX_Control(dx, kTextAngleId, m_angleEdit);
    DDX_Control(dx, kTextRotateId, m_rotateCheck);
    DDX_Control(dx, kTextUnderlineId, m_underlineCheck);
    DDX_Control(dx, kTextStrikeOutId, m_strikeOutCheck);
    DDX_Control(dx, kTextStyleId, m_styleCombo);
    DDX_Control(dx, kTextFontId, m_fontCombo);
    DDX_Control(dx, kTextContentId, m_textEdit);
}

BOOL CAddWordView::OnInitDialog()
{
    CMarkSideView::OnInitDialog();
    m_angleSpin.SetBuddy(&m_angleEdit);
    // The spin ranges match the limits in OnChangeAngle, OnChangeTransparency and OnChangeSize,
    // which handle changes in the boxes; change them together.
    m_angleSpin.SetRange32(-180, 180);
    m_transparencySpin.SetBuddy(&m_transparencyEdit);
    m_transparencySpin.SetRange32(0, 100);
    m_sizeSpin.SetBuddy(&m_sizeEdit);
    m_sizeSpin.SetRange32(1, 100);
    // The order is the numbering of TextStyle::style, because Style hands on the list index: the
    // third entry, index 2, is bold.
    for (const char16_t* style : {u"常规", u"斜体", u"粗体", u"粗斜体"})
        m_styleCombo.AddString(style);
    // The program's own face stands for the desktop's Chinese font, so it is offered with the desktop's families.
    m_fontCombo.AddString(kDefaultFace);
    for (const CString& family : EnumFontFamilyNames())
        m_fontCombo.AddString(family);
    // Comes last because the default face can be found only once the font list is filled.
    ResetForTool();
    return TRUE;
}

void CAddWordView::ResetForTool()
{
    // A face that is not in the list gives -1, raised to 0 so that the first entry is chosen.
    m_fontCombo.SetCurSel(std::max(0, m_fontCombo.FindStringExact(-1, kDefaultFace)));
    m_styleCombo.SetCurSel(0);
    WriteNumber(m_sizeEdit, 28);
    for (CButton* box :
        {&m_underlineCheck, &m_strikeOutCheck, &m_rotateCheck, &m_transparentCheck, &m_hollowCheck, &m_shadowCheck})
        box->SetCheck(BST_UNCHECKED);
    // SetCheck sends no click, so OnRotate and OnTransparent do not run and the fields they govern
    // are disabled by hand.
    EnableAngle(FALSE);
    m_textEdit.SetWindowText(u"");
    WriteNumber(m_angleEdit, 0);
    WriteNumber(m_transparencyEdit, 50);
    EnableTransparency(FALSE);
    m_colorButton.m_color = RGB(0, 0, 0);
    m_colorButton.Invalidate();
    // The shared colour must go black together with the button, or new text would keep the
    // previous colour.
    if (m_colour)
        *m_colour = RGBQUAD{};
}

TextStyle CAddWordView::Style() const
{
    TextStyle style;
    m_textEdit.GetWindowText(style.text);
    // With nothing selected the index is negative and the face stays empty.
    const int font = m_fontCombo.GetCurSel();
    if (font >= 0)
        m_fontCombo.GetLBText(font, style.face);
    style.style = m_styleCombo.GetCurSel();
    style.size = LeadingNumber(m_sizeEdit);
    style.underline = Checked(m_underlineCheck);
    style.strikeOut = Checked(m_strikeOutCheck);
    style.hollow = Checked(m_hollowCheck);
    style.shadow = Checked(m_shadowCheck);
    style.transparent = Checked(m_transparentCheck);
    style.transparency = LeadingNumber(m_transparencyEdit);
    // The angle box keeps its number while the turn is off, so the check box decides whether it
    // counts.
    style.angle = Checked(m_rotateCheck) ? LeadingNumber(m_angleEdit) : 0;
    if (m_colour)
        style.colour = RGB(m_colour->rgbRed, m_colour->rgbGreen, m_colour->rgbBlue);
    return style;
}

void CAddWordView::OnRepaint()
{
    RepaintCanvas();
}

void CAddWordView::OnChangeText()
{
    // Only the length matters, so text made of nothing but spaces enables Apply as well.
    EnableApply(m_textEdit.GetWindowTextLength() > 0);
    RepaintCanvas();
}

void CAddWordView::EnableTransparency(BOOL enable)
{
    m_transparencyEdit.EnableWindow(enable);
    m_transparencySpin.EnableWindow(enable);
}

void CAddWordView::EnableAngle(BOOL enable)
{
    m_angleEdit.EnableWindow(enable);
    m_angleSpin.EnableWindow(enable);
}

// Transparent, hollow and shadow exclude one another, so each handler clears the other two boxes.
// The click may just have switched this box off, so the transparency fields follow its state
// instead of simply being enabled.
void CAddWordView::OnTransparent()
{
    m_shadowCheck.SetCheck(BST_UNCHECKED);
    m_hollowCheck.SetCheck(BST_UNCHECKED);
    EnableTransparency(Checked(m_transparentCheck));
    RepaintCanvas();
}

// Clearing the transparent box sends no click, so its fields are disabled here, whether hollow
// went on or off. OnShadow works the same way.
void CAddWordView::OnHollow()
{
    m_shadowCheck.SetCheck(BST_UNCHECKED);
    m_transparentCheck.SetCheck(BST_UNCHECKED);
    EnableTransparency(FALSE);
    RepaintCanvas();
}

void CAddWordView::OnShadow()
{
    m_hollowCheck.SetCheck(BST_UNCHECKED);
    m_transparentCheck.SetCheck(BST_UNCHECKED);
    EnableTransparency(FALSE);
    RepaintCanvas();
}

void CAddWordView::OnRotate()
{
    EnableAngle(Checked(m_rotateCheck));
    RepaintCanvas();
}

void CAddWordView::OnChangeAngle()
{
    if (ReadClampedBox(m_angleEdit, -180, 180))
        RepaintCanvas();
}

void CAddWordView::OnChangeTransparency()
{
    if (ReadClampedBox(m_transparencyEdit, 0, 100))
        RepaintCanvas();
}

void CAddWordView::OnChangeSize()
{
    if (ReadClampedBox(m_sizeEdit, 1, 100))
        RepaintCanvas();
}

void CAddWordView::OnChooseColor()
{
    if (!m_colour)
        return;
    const COLORREF opening = RGB(m_colour->rgbRed, m_colour->rgbGreen, m_colour->rgbBlue);
    // As the preview window, this view lets the dialog write trial colours into the editor colour
    // while DoModal runs. OK therefore stores the final choice, and any other ending puts the
    // opening colour back. The button is untouched by the trials and changes only on OK.
    CColorDlgEx dialog(*this, opening, CC_RGBINIT | CC_FULLOPEN, this);
    if (dialog.DoModal() == IDOK) {
        const COLORREF chosen = dialog.GetColor();
        *m_colour = RGBQUAD{GetBValue(chosen), GetGValue(chosen), GetRValue(chosen), 0};
        m_colorButton.m_color = chosen;
        m_colorButton.Invalidate();
    } else {
        SetTextColor(dialog.GetOpeningTextColor());
    }
    RepaintCanvas();
}

// Packs red into the high byte, the reverse of a COLORREF: red 255, green 128, blue 0 gives
// 0xFF8000, where RGB() would give 0x0080FF. Mixing the two swaps red and blue.
int CAddWordView::GetTextColor()
{
    return m_colour ? (m_colour->rgbRed << 16) | (m_colour->rgbGreen << 8) | m_colour->rgbBlue : 0;
}

// Undoes the packing of GetTextColor: 0xFF8000 becomes blue 0x00, green 0x80, red 0xFF. It neither
// repaints nor changes the colour button.
void CAddWordView::SetTextColor(int color)
{
    if (m_colour)
        *m_colour = RGBQUAD{static_cast<BYTE>(color & 0xFF), static_cast<BYTE>((color >> 8) & 0xFF),
            static_cast<BYTE>((color >> 16) & 0xFF), 0};
}

CRect CAddWordView::GetViewRect()
{
    CRect rect;
    // The rectangle is in screen coordinates, as GetWindowRect gives them.
    if (m_previewWindow)
        m_previewWindow->GetWindowRect(&rect);
    return rect;
}

void CAddWordView::RedrawNow()
{
    RepaintCanvas();
}
