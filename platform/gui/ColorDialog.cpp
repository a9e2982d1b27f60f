/*
 * Runs a colour picker that holds its colour in three linked places: m_current, which the preview
 * and the palette mark are painted from, the edit fields, and m_result, which GetColor returns. A
 * press or drag on the palette goes through PickAt to ShowInFields, which writes the fields and
 * then m_current; typing goes the other way, through OnFieldChange. Both ways end in Invalidate,
 * so that OnPaint shows the new colour. After construction only OnOK writes m_result, so closing
 * the dialog otherwise leaves it as it was.
 */
#include "ColorDialog.h"

#include "DC.h"
#include "Edit.h"
#include "MessageMap.h"
#include "WindowStyles.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

BEGIN_MESSAGE_MAP(CColorDialog, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_CONTROL(EN_CHANGE, CColorDialog::kRedEdit, &CColorDialog::OnFieldChange)
ON_CONTROL(EN_CHANGE, CColorDialog::kGreenEdit, &CColorDialog::OnFieldChange)
ON_CONTROL(EN_CHANGE, CColorDialog::kBlueEdit, &CColorDialog::OnFieldChange)
END_MESSAGE_MAP()

namespace {

// The labels can share one id, because only the edit fields are fetched by id here.
constexpr UINT kLabelId = 0xFFFF;
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT;
constexpr DWORD kField = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// The palette and preview in dialog units: swatches of 14 x 11 on a pitch of 16 x 13.
constexpr CRect kPaletteOrigin(7, 16, 21, 27);
constexpr CSize kSwatchPitch(16, 13);
constexpr CRect kPreview(142, 16, 205, 56);

// A colour from hue (degrees), saturation and lightness (0..1).
COLORREF FromHsl(double hue, double saturation, double lightness)
{
    // Chroma is the spread between the largest and smallest channel, greatest at lightness 0.5 and
    // 0 at black and white. For hue 45, saturation 1 and lightness 0.5, chroma is 1, second 0.75
    // and base 0, which gives RGB(255, 191, 0).
    const double chroma = (1 - std::abs(2 * lightness - 1)) * saturation;
    const double second = chroma * (1 - std::abs(std::fmod(hue / 60, 2) - 1));
    const double base = lightness - chroma / 2;
    double r = 0;
    double g = 0;
    double b = 0;
    // Each sixth of the hue circle has its own largest and middle channel; the third stays 0 until
    // base is added. The remainder brings hue 360 back to case 0.
    switch (static_cast<int>(hue / 60) % 6) {
    case 0:
        r = chroma, g = second;
        break;
    case 1:
        r = second, g = chroma;
        break;
    case 2:
        g = chroma, b = second;
        break;
    case 3:
        g = second, b = chroma;
        break;
    case 4:
        r = second, b = chroma;
        break;
    default:
        r = chroma, b = second;
        break;
    }
    const auto channel = [base](double value) { return static_cast<BYTE>(std::lround((value + base) * 255)); };
    return RGB(channel(r), channel(g), channel(b));
}

// The number a field holds, as far as its digits go, held to 0..255.
int ChannelOf(const CString& text)
{
    int value = 0;
    // The test on value comes before each step, so at most 255 is multiplied and the result cannot
    // pass 2559, however many digits follow. "999" stops at 999 and is held to 255; an empty text
    // gives 0.
    for (int i = 0; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9' && value <= 255; ++i)
        value = value * 10 + (text[i] - u'0');
    return std::min(value, 255);
}

} // namespace

// Members are initialised in the order the class declares them: m_current reads m_result, and
// m_template reads m_items, so m_result and m_items must stay declared first. The mask drops the
// top byte, so that the colour can compare equal to palette colours made with RGB.
CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : m_result((flags & CC_RGBINIT) != 0 ? initial & 0x00FFFFFF : RGB(0, 0, 0)),
      m_current(m_result),
      m_items{
          DialogItemTemplate{kLabelId, u"Static", u"基本颜色(&B):", 0, kLabel, 0, 7, 5, 80, 8},
          DialogItemTemplate{kLabelId, u"Static", u"颜色", 0, kLabel, 0, 142, 58, 63, 8},
          DialogItemTemplate{kLabelId, u"Static", u"红(&R):", 0, kLabel, 0, 142, 72, 28, 8},
          DialogItemTemplate{kRedEdit, u"Edit", u"", 0, kField, 0, 172, 70, 33, 12},
          DialogItemTemplate{kLabelId, u"Static", u"绿(&G):", 0, kLabel, 0, 142, 87, 28, 8},
          DialogItemTemplate{kGreenEdit, u"Edit", u"", 0, kField, 0, 172, 85, 33, 12},
          DialogItemTemplate{kLabelId, u"Static", u"蓝(&U):", 0, kLabel, 0, 142, 102, 28, 8},
          DialogItemTemplate{kBlueEdit, u"Edit", u"", 0, kField, 0, 172, 100, 33, 12},
          DialogItemTemplate{IDOK, u"Button", u"确定", 0, kButton | BS_DEFPUSHBUTTON, 0, 100, 116, 50, 14},
          DialogItemTemplate{IDCANCEL, u"Button", u"取消", 0, kButton, 0, 155, 116, 50, 14},
      },
      m_template{0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 212, 136, u"颜色",
          u"宋体", 9, m_items}
{
    InitModalIndirect(&m_template, parent);
}

BOOL CColorDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The fields must hold the colour from the start, as OnOK takes the result from them and not
    // from m_current.
    ShowInFields(m_current);
    return TRUE;
}

// The upper rows hold eight hues 45 degrees apart, each row darker than the one above. The last
// row has no saturation and runs from white in column 0 to black in column 7.
COLORREF CColorDialog::PaletteColor(int column, int row)
{
    if (row == kPaletteRows - 1)
        return FromHsl(0, 0, 1.0 - column / static_cast<double>(kPaletteColumns - 1));
    // Sized from kPaletteRows: a row added there without a value here gets lightness 0 and comes
    // out black.
    static constexpr std::array<double, kPaletteRows - 1> kLightness{0.85, 0.7, 0.5, 0.35, 0.2};
    return FromHsl(column * 360.0 / kPaletteColumns, 1.0, kLightness[static_cast<size_t>(row)]);
}

CRect CColorDialog::SwatchRect(int column, int row) const
{
    CRect rect = kPaletteOrigin;
    // The shift is made in dialog units, before the mapping to pixels: column 1, row 2 is (23, 42,
    // 37, 53) at this point.
    rect.OffsetRect(column * kSwatchPitch.cx, row * kSwatchPitch.cy);
    MapDialogRect(&rect);
    return rect;
}

CRect CColorDialog::PreviewRect() const
{
    CRect rect = kPreview;
    MapDialogRect(&rect);
    return rect;
}

void CColorDialog::OnPaint()
{
    CPaintDC dc(this);
    CPen frame(PS_SOLID, 1, RGB(128, 128, 128));
    CPen* oldPen = dc.SelectObject(&frame);
    for (int row = 0; row < kPaletteRows; ++row)
        for (int column = 0; column < kPaletteColumns; ++column) {
            CBrush fill(PaletteColor(column, row));
            CBrush* oldBrush = dc.SelectObject(&fill);
            const CRect swatch = SwatchRect(column, row);
            dc.Rectangle(&swatch);
            // Takes the brush out of the DC before fill is destroyed at the end of this pass; a
            // GDI object must not be deleted while selected.
            dc.SelectObject(oldBrush);
            // The mark follows the colour, not the click, so typing a swatch's exact values marks
            // it as well.
            if (PaletteColor(column, row) == m_current) {
                CRect mark = swatch;
                mark.InflateRect(2, 2);
                dc.DrawFocusRect(&mark);
            }
        }
    CBrush preview(m_current);
    CBrush* oldBrush = dc.SelectObject(&preview);
    const CRect previewRect = PreviewRect();
    dc.Rectangle(&previewRect);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

bool CColorDialog::PickAt(CPoint point)
{
    // Tests the same rectangles that OnPaint draws. A point in the gap between two swatches hits
    // none and leaves the colour alone.
    for (int row = 0; row < kPaletteRows; ++row)
        for (int column = 0; column < kPaletteColumns; ++column)
            if (SwatchRect(column, row).PtInRect(point)) {
                ShowInFields(PaletteColor(column, row));
                return true;
            }
    return false;
}

bool CColorDialog::HasCapture() const
{
    // Compares handles, so the answer does not depend on which CWnd object GetCapture returns for
    // this window.
    const CWnd* capture = GetCapture();
    return capture != nullptr && capture->GetSafeHwnd() == GetSafeHwnd();
}

void CColorDialog::OnLButtonDown(UINT flags, CPoint point)
{
    // Only a press on a swatch takes the capture, so a drag begun elsewhere picks nothing, while
    // one begun here still gets its button-up outside the dialog.
    if (PickAt(point))
        SetCapture();
    CDialog::OnLButtonDown(flags, point);
}

void CColorDialog::OnMouseMove(UINT flags, CPoint point)
{
    if ((flags & MK_LBUTTON) != 0 && HasCapture())
        PickAt(point);
    CDialog::OnMouseMove(flags, point);
}

void CColorDialog::OnLButtonUp(UINT flags, CPoint point)
{
    if (HasCapture())
        ReleaseCapture();
    CDialog::OnLButtonUp(flags, point);
}

void CColorDialog::OnFieldChange()
{
    // While ShowInFields is writing, the fields mix old and new channels: on the way from black to
    // white, the first change would read as RGB(255, 0, 0).
    if (m_filling)
        return;
    m_current = FieldsColor();
    Invalidate(FALSE);
}

COLORREF CColorDialog::FieldsColor() const
{
    const auto channel = [this](UINT id) {
        CString text;
        GetDlgItem(static_cast<int>(id))->GetWindowText(text);
        // ChannelOf has already held the number to 0..255, so the cast loses nothing.
        return static_cast<BYTE>(ChannelOf(text));
    };
    return RGB(channel(kRedEdit), channel(kGreenEdit), channel(kBlueEdit));
}

void CColorDialog::ShowInFields(COLORREF color)
{
    // The three fields change one by one; the colour is taken once all three hold it.
    m_filling = true;
    const auto show = [this](UINT id, BYTE value) {
        CString text;
        text.Format(u"%d", value);
        GetDlgItem(static_cast<int>(id))->SetWindowText(text);
    };
    show(kRedEdit, GetRValue(color));
    show(kGreenEdit, GetGValue(color));
    show(kBlueEdit, GetBValue(color));
    m_filling = false;
    // Set here because OnFieldChange ignored the changes made above.
    m_current = color;
    Invalidate(FALSE);
}

void CColorDialog::OnOK()
{
    // Read before the base call, which ends the dialog.
    m_result = FieldsColor();
    CDialog::OnOK();
}
