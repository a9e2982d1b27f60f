/*
 * Connects the resize form's controls to a CResizeOptions, which holds the mode and sizes and does
 * the arithmetic. Text changes go through EditChanged into the options, which may give back a
 * number for the coupled box, and then the Apply button is updated. SetPictureSize has to run
 * before LoadSettings, because choosing the remembered mode reads the numbers in the boxes.
 * GetTargetSize and ValidateAndSave work from the options alone, so a box's text counts only once
 * its change has been passed on.
 */
#include "ViewResize.h"

#include "DC.h"
#include "MessageDlg.h"
#include "ProfileFile.h"
#include "ProgramFolder.h"
#include "StringTable.h"
#include "Unicode.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace {

constexpr COLORREF kResizeViewBackground = RGB(245, 246, 250);
constexpr COLORREF kResizeViewText = RGB(57, 105, 153);

constexpr int kPercentId = 1370;
constexpr int kWidthId = 1132;
constexpr int kHeightId = 1246;
constexpr int kCustomWidthId = 1212;
constexpr int kCustomHeightId = 1245;
constexpr int kKeepAspectId = 1371;
constexpr int kPercentSpinId = 1373;
constexpr int kWidthSpinId = 1374;
constexpr int kHeightSpinId = 1375;
constexpr int kCustomWidthSpinId = 1376;
constexpr int kCustomHeightSpinId = 1377;
// These limits bound the spin buttons' steps; ReadNumber itself applies no range to typed text.
constexpr int kLowestSpinNumber = 1;
constexpr int kHighestPercent = 1000;
constexpr int kHighestPixels = 10000;
// The radio buttons in the order of their modes, 0 to 6.
constexpr int kModeButtons[] = {1140, 1142, 1144, 1150, 1152, 1154, 1383};

// Reading and writing share these names, colons included; a mismatch would make a stored value
// read back as the default 0.
constexpr const char16_t* kModeSection = u"ZoomPicMode";
constexpr const char16_t* kModeKey = u"ZoomMode:";
constexpr const char16_t* kWidthSection = u"ZoomPicWidthSetting";
constexpr const char16_t* kWidthKey = u"ZoomPicWidth:";
constexpr const char16_t* kHeightSection = u"ZoomPicHeightSetting";
constexpr const char16_t* kHeightKey = u"ZoomPicHeight:";

CString ResizeSettingsFile()
{
    return ProgramFile(u"StatusSetting.ini");
}

void WriteSetting(const char16_t* section, const char16_t* key, int value)
{
    CString text;
    text.Format(u"%d", value);
    WritePrivateProfileString(section, key, text, ResizeSettingsFile());
}

} // namespace

// The seven radio buttons share one handler, which finds the mode by asking which button is
// checked. EN_CHANGE arrives for text set by the program as well as for typing, hence the guard in
// EditChanged.
BEGIN_MESSAGE_MAP(CViewResize, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(kModeButtons[0], &CViewResize::OnModeClicked)
ON_BN_CLICKED(kModeButtons[1], &CViewResize::OnModeClicked)
ON_BN_CLICKED(kModeButtons[2], &CViewResize::OnModeClicked)
ON_BN_CLICKED(kModeButtons[3], &CViewResize::OnModeClicked)
ON_BN_CLICKED(kModeButtons[4], &CViewResize::OnModeClicked)
ON_BN_CLICKED(kModeButtons[5], &CViewResize::OnModeClicked)
ON_BN_CLICKED(kModeButtons[6], &CViewResize::OnModeClicked)
ON_BN_CLICKED(kKeepAspectId, &CViewResize::OnKeepAspectClicked)
ON_CONTROL(EN_CHANGE, kWidthId, &CViewResize::OnWidthChanged)
ON_CONTROL(EN_CHANGE, kHeightId, &CViewResize::OnHeightChanged)
ON_CONTROL(EN_CHANGE, kPercentId, &CViewResize::OnPercentChanged)
ON_CONTROL(EN_CHANGE, kCustomWidthId, &CViewResize::OnCustomWidthChanged)
ON_CONTROL(EN_CHANGE, kCustomHeightId, &CViewResize::OnCustomHeightChanged)
END_MESSAGE_MAP()

CViewResize::CViewResize() : CDialog(IDD)
{
    m_brush.CreateSolidBrush(kResizeViewBackground);
}

BOOL CViewResize::PreCreateWindow(CREATESTRUCT& cs)
{
    // For a child window this field carries the child id, not a menu.
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kChildId));
    return CDialog::PreCreateWindow(cs);
}

void CViewResize::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kPercentId, m_percentEdit);
    DDX_Control(dx, kWidthId, m_widthEdit);
    DDX_Control(dx, kHeightId, m_heightEdit);
    DDX_Control(dx, kCustomWidthId, m_customWidthEdit);
    DDX_Control(dx, kCustomHeightId, m_customHeightEdit);
    DDX_Control(dx, kKeepAspectId, m_keepAspectBox);
    DDX_Control(dx, kPercentSpinId, m_percentSpin);
    DDX_Control(dx, kWidthSpinId, m_widthSpin);
    DDX_Control(dx, kHeightSpinId, m_heightSpin);
    DDX_Control(dx, kCustomWidthSpinId, m_customWidthSpin);
    DDX_Control(dx, kCustomHeightSpinId, m_customHeightSpin);
}

BOOL CViewResize::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the controls; the spin buttons cannot be
    // paired with their edits before that.
    CDialog::OnInitDialog();
    const struct {
        CSpinButtonCtrl& spin;
        CEdit& buddy;
        int highest;
    } spins[] = {{m_percentSpin, m_percentEdit, kHighestPercent}, {m_widthSpin, m_widthEdit, kHighestPixels},
        {m_heightSpin, m_heightEdit, kHighestPixels}, {m_customWidthSpin, m_customWidthEdit, kHighestPixels},
        {m_customHeightSpin, m_customHeightEdit, kHighestPixels}};
    // A spin button's steps go into its buddy's text, so they reach the same EN_CHANGE handlers as
    // typing.
    for (const auto& [spin, buddy, highest] : spins) {
        spin.SetBuddy(&buddy);
        spin.SetRange32(kLowestSpinNumber, highest);
    }
    return TRUE;
}

BOOL CViewResize::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kResizeViewBackground);
    return TRUE;
}

HBRUSH CViewResize::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    // Edits that accept input keep the background and brush of the base class; only their text
    // colour changes.
    if (ctlColor == CTLCOLOR_EDIT) {
        dc->SetTextColor(kResizeViewText);
        return CDialog::OnCtlColor(dc, window, ctlColor);
    }
    // Disabled edits ask for their colours as statics, so the boxes of the modes not chosen take
    // the view's background.
    if (ctlColor == CTLCOLOR_STATIC)
        dc->SetTextColor(kResizeViewText);
    dc->SetBkMode(TRANSPARENT);
    // The brush stays owned by the view and must outlive the painting, so it is a member made in
    // the constructor.
    return m_brush;
}

// Digits are read up to the first other character: "12px" gives 12, "-5" gives -5 and an empty box
// gives 0.
int CViewResize::ReadNumber(CEdit& edit) const
{
    CString text;
    edit.GetWindowText(text);
    text.Trim();
    // A text that does not start with a number reads 0, as the boxes always did.
    return static_cast<int>(std::strtol(WideToUtf8(text).c_str(), nullptr, 10));
}

void CViewResize::WriteNumber(CEdit& edit, int value)
{
    CString text;
    text.Format(u"%d", value);
    edit.SetWindowText(text);
}

void CViewResize::SetPictureSize(int width, int height)
{
    const CString file = ResizeSettingsFile();
    // Without stored entries both numbers are 0, and the options receive them as such.
    const CResizeOptions::Size stored{GetPrivateProfileInt(kWidthSection, kWidthKey, 0, file),
        GetPrivateProfileInt(kHeightSection, kHeightKey, 0, file)};
    m_options.SetPictureSize(width, height, stored);
    // Each write below raises EN_CHANGE. Without the guard, writing the width would count as
    // typing and could recompute the height before the real one is written.
    m_inEditChange = true;
    WriteNumber(m_widthEdit, width);
    WriteNumber(m_heightEdit, height);
    WriteNumber(m_percentEdit, 100);
    // The custom boxes show what the options hold after SetPictureSize, not the stored numbers
    // directly.
    WriteNumber(m_customWidthEdit, m_options.Custom().width);
    WriteNumber(m_customHeightEdit, m_options.Custom().height);
    m_inEditChange = false;
}

void CViewResize::LoadSettings()
{
    m_keepAspectBox.SetCheck(BST_CHECKED);
    m_options.SetKeepAspect(true);
    m_options.SuspendCoupling(false);
    // A missing entry gives mode 0. A number outside 0 to 6 checks no button, and OnModeClicked
    // then keeps the mode the options already have.
    const int mode = GetPrivateProfileInt(kModeSection, kModeKey, 0, ResizeSettingsFile());
    for (std::size_t index = 0; index < std::size(kModeButtons); ++index)
        CheckDlgButton(kModeButtons[index], static_cast<int>(index) == mode ? BST_CHECKED : BST_UNCHECKED);
    // Checking a button from code sends no click, so the handler is called directly to enable the
    // boxes and set Apply.
    OnModeClicked();
}

void CViewResize::Focus(CEdit& edit)
{
    edit.SetFocus();
    // Selects the whole text, so that typing replaces the number.
    edit.SetSel(0, -1);
}

void CViewResize::OnModeClicked()
{
    // The current mode stands in when no button is checked.
    int mode = m_options.GetMode();
    for (std::size_t index = 0; index < std::size(kModeButtons); ++index) {
        if (IsDlgButtonChecked(kModeButtons[index]) == BST_CHECKED) {
            mode = static_cast<int>(index);
            break;
        }
    }
    // Everything is disabled first, so each case below only has to enable its own controls,
    // whatever mode was active before.
    for (CWnd* control : std::initializer_list<CWnd*>{&m_percentEdit, &m_widthEdit, &m_heightEdit, &m_customWidthEdit,
             &m_customHeightEdit, &m_keepAspectBox, &m_percentSpin, &m_widthSpin, &m_heightSpin, &m_customWidthSpin,
             &m_customHeightSpin})
        control->EnableWindow(FALSE);
    const CResizeOptions::Size pixels{ReadNumber(m_widthEdit), ReadNumber(m_heightEdit)};
    const CResizeOptions::Size custom{ReadNumber(m_customWidthEdit), ReadNumber(m_customHeightEdit)};
    // The options get the numbers now in the boxes along with the mode, so both agree before Apply
    // is judged.
    m_options.ChooseMode(mode, pixels, ReadNumber(m_percentEdit), custom);
    switch (mode) {
    case CResizeOptions::kPixels:
        m_widthEdit.EnableWindow(TRUE);
        m_heightEdit.EnableWindow(TRUE);
        m_widthSpin.EnableWindow(TRUE);
        m_heightSpin.EnableWindow(TRUE);
        m_keepAspectBox.EnableWindow(TRUE);
        Focus(m_widthEdit);
        break;
    case CResizeOptions::kPercent:
        m_percentEdit.EnableWindow(TRUE);
        m_percentSpin.EnableWindow(TRUE);
        Focus(m_percentEdit);
        break;
    case CResizeOptions::kCustom:
        m_customWidthEdit.EnableWindow(TRUE);
        m_customHeightEdit.EnableWindow(TRUE);
        m_customWidthSpin.EnableWindow(TRUE);
        m_customHeightSpin.EnableWindow(TRUE);
        Focus(m_customWidthEdit);
        break;
    // The remaining modes take no typed numbers and leave all boxes disabled.
    default:
        break;
    }
    UpdateApply();
}

void CViewResize::OnKeepAspectClicked()
{
    const bool keep = m_keepAspectBox.GetCheck() == BST_CHECKED;
    m_options.SetKeepAspect(keep);
    // Ticking the box treats the width as just typed, so the height follows the width and not the
    // reverse. Unticking leaves both numbers as they are.
    if (keep)
        OnWidthChanged();
}

// Setting an edit's text sends EN_CHANGE before the call returns. Typing a width writes the
// height, whose handler would then write the width again; the raised flag makes that inner call
// return at once. Apply is updated once, after both numbers have settled.
template <typename Change>
void CViewResize::EditChanged(Change change)
{
    if (m_inEditChange)
        return;
    m_inEditChange = true;
    change();
    m_inEditChange = false;
    UpdateApply();
}

void CViewResize::OnWidthChanged()
{
    EditChanged([this] {
        // An empty result leaves the height box untouched.
        if (const std::optional<int> height = m_options.TypeWidth(ReadNumber(m_widthEdit)))
            WriteNumber(m_heightEdit, *height);
    });
}

void CViewResize::OnHeightChanged()
{
    EditChanged([this] {
        if (const std::optional<int> width = m_options.TypeHeight(ReadNumber(m_heightEdit)))
            WriteNumber(m_widthEdit, *width);
    });
}

void CViewResize::OnPercentChanged()
{
    // The percentage goes to the options only; the pixel boxes keep their numbers.
    EditChanged([this] { m_options.TypePercent(ReadNumber(m_percentEdit)); });
}

void CViewResize::OnCustomWidthChanged()
{
    EditChanged([this] { m_options.TypeCustomWidth(ReadNumber(m_customWidthEdit)); });
}

void CViewResize::OnCustomHeightChanged()
{
    EditChanged([this] { m_options.TypeCustomHeight(ReadNumber(m_customHeightEdit)); });
}

void CViewResize::UpdateApply()
{
    // Does nothing until SetApplyButton has supplied a button whose window exists.
    if (m_applyButton && m_applyButton->GetSafeHwnd())
        m_applyButton->EnableWindow(m_options.DiffersFromPicture());
}

// The caller provides room for two numbers in size, width first; fillAndCrop receives 1 or 0.
// Neither pointer may be null.
void CViewResize::GetTargetSize(int* size, int* fillAndCrop) const
{
    bool fill = true;
    const CResizeOptions::Size target = m_options.TargetSize(&fill);
    size[0] = target.width;
    size[1] = target.height;
    *fillAndCrop = fill ? 1 : 0;
}

BOOL CViewResize::ValidateAndSave()
{
    // The check's result doubles as the string resource id of the message to show. On failure
    // nothing is written, so the previously stored settings remain.
    if (const unsigned message = m_options.CheckSize(); message != CResizeOptions::kSizeFine) {
        ShowMessageBox(LoadStringResource(message), 0, false);
        return FALSE;
    }
    WriteSetting(kModeSection, kModeKey, m_options.GetMode());
    // The custom size is stored only when that mode is applied; applying another mode keeps the
    // one remembered earlier.
    if (m_options.GetMode() == CResizeOptions::kCustom) {
        WriteSetting(kHeightSection, kHeightKey, m_options.Custom().height);
        WriteSetting(kWidthSection, kWidthKey, m_options.Custom().width);
    }
    return TRUE;
}
