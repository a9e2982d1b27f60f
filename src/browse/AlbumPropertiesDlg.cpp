/*
 * Edits an album's name, date and description in a dialog. OnInitDialog copies the members into
 * the controls when an existing album is edited, and OnOK copies the controls back, so a caller
 * sets the members before running the dialog and reads them after IDOK. The date travels as text
 * of the form year-month-day: SetDateFromText parses it for the picker and PickerText writes it
 * again.
 */
#include "AlbumPropertiesDlg.h"

#include "MessageDlg.h"
#include "StringTable.h"
#include "Time.h"

namespace {

constexpr int kHintId = 1356;
constexpr int kTimeLabelId = 1071;
constexpr int kNameLabelId = 1070;
constexpr int kAlbumDescriptionLabelId = 1145;
constexpr int kDescriptionEditId = 1143;
constexpr int kNameEditId = 1126;
constexpr int kDatePickerId = 1547;
constexpr int kNameLimit = 63;
constexpr int kDescriptionLimit = 259;
constexpr UINT kTimeText = 41215;
constexpr UINT kNameText = 41840;
constexpr UINT kDescriptionText = 41214;
constexpr UINT kEmptyNameText = 41218;
constexpr UINT kOkStrip = 608;
constexpr UINT kCancelStrip = 589;
constexpr UINT kOkTip = 41293;
constexpr UINT kCancelTip = 41294;

// The number the text begins with; 0 when it begins with no digit.
int LeadingNumberOf(const CString& text)
{
    int number = 0;
    // Stops at the first character that is not a digit, so "06-09" gives 6. The bound ends the
    // loop after six significant digits, at 999999 at most, so a long run of digits cannot
    // overflow.
    for (int i = 0; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9' && number < 100000; ++i)
        number = number * 10 + (text[i] - u'0');
    return number;
}

} // namespace

BEGIN_MESSAGE_MAP(CAlbumPropertiesDlg, CCaptionDlg)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CAlbumPropertiesDlg::CAlbumPropertiesDlg(CWnd* parent) : CCaptionDlg(IDD, parent) {}

void CAlbumPropertiesDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kHintId, m_hint);
    DDX_Control(dx, kTimeLabelId, m_timeLabel);
    DDX_Control(dx, kNameLabelId, m_nameLabel);
    DDX_Control(dx, kAlbumDescriptionLabelId, m_descriptionLabel);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, kDescriptionEditId, m_descriptionEdit);
    DDX_Control(dx, kNameEditId, m_nameEdit);
    DDX_Control(dx, kDatePickerId, m_datePicker);
}

BOOL CAlbumPropertiesDlg::OnInitDialog()
{
    // Comes first because the controls are bound through DoDataExchange during this call; none of
    // them can be used before it.
    CCaptionDlg::OnInitDialog();
    // The limits hold for typing only; text put in by SetWindowText is not cut.
    m_nameEdit.SetLimitText(kNameLimit);
    m_descriptionEdit.SetLimitText(kDescriptionLimit);
    m_timeLabel.SetText(LoadStringResource(kTimeText), 1);
    m_nameLabel.SetText(LoadStringResource(kNameText), 1);
    m_descriptionLabel.SetText(LoadStringResource(kDescriptionText), 1);
    CString hint;
    m_hint.GetWindowText(hint);
    m_hint.SetText(hint, 1);
    SetCaption(m_caption);
    if (m_editing) {
        // Kept apart because OnOK overwrites m_name with what was typed.
        m_nameAtOpening = m_name;
        m_nameEdit.SetWindowText(m_name);
        SetDateFromText(m_date);
        m_descriptionEdit.SetWindowText(m_description);
    }
    if (m_mode == kWithDropHint)
        m_hint.ShowWindow(SW_SHOW);
    if (m_mode == kWithoutDate) {
        m_datePicker.EnableWindow(FALSE);
        m_datePicker.ShowWindow(SW_HIDE);
        m_timeLabel.ShowWindow(SW_HIDE);
    }
    m_okButton.LoadStateBitmap(kOkStrip, 3);
    m_okButton.SetToolTipText(LoadStringResource(kOkTip), TRUE);
    m_cancelButton.LoadStateBitmap(kCancelStrip, 3);
    m_cancelButton.SetToolTipText(LoadStringResource(kCancelTip), TRUE);
    m_nameEdit.SetFocus();
    // OnCtlColor leaves the base's brush in use until this one exists. It is a member because the
    // controls go on painting with it after this method ends.
    m_background.CreateSolidBrush(kCaptionDlgBackground);
    // FALSE keeps the focus set above; TRUE would let the dialog move it to its first control.
    return FALSE;
}

// For "2015-06-09" the dashes are at 4 and 7, so the parts read are 2015, 6 and 9. Text that is
// too short, lacks a dash or is out of range leaves the picker as it was.
void CAlbumPropertiesDlg::SetDateFromText(const CString& text)
{
    const int firstDash = text.Find(u'-');
    const int secondDash = firstDash < 0 ? -1 : text.Find(u'-', firstDash + 1);
    if (text.GetLength() <= 7 || secondDash < 0)
        return;
    const int year = LeadingNumberOf(text);
    const int month = LeadingNumberOf(text.Mid(firstDash + 1));
    const int day = LeadingNumberOf(text.Mid(secondDash + 1));
    // CTime counts from 1970, so earlier years are turned away.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31)
        return;
    m_datePicker.SetTime(CTime(year, month, day, 0, 0, 0));
}

CString CAlbumPropertiesDlg::PickerText() const
{
    CTime day;
    // A picker with no date chosen gives an empty text, which OnOK stores as the date.
    if (m_datePicker.GetTime(day) != GDT_VALID)
        return {};
    CString text;
    text.Format(u"%04d-%02d-%02d", day.GetYear(), day.GetMonth(), day.GetDay());
    return text;
}

void CAlbumPropertiesDlg::OnOK()
{
    m_nameEdit.GetWindowText(m_name);
    m_date = PickerText();
    m_descriptionEdit.GetWindowText(m_description);
    if (m_name.IsEmpty()) {
        RunMessageDlg(LoadStringResource(kEmptyNameText), MB_OK);
        m_nameEdit.SetFocus();
        // Returning without EndDialog keeps the dialog open for another try.
        return;
    }
    EndDialog(IDOK);
}

HBRUSH CAlbumPropertiesDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    const HBRUSH brush = CCaptionDlg::OnCtlColor(dc, window, ctlColor);
    if (ctlColor == CTLCOLOR_STATIC && m_background.GetSafeHandle()) {
        // Without this, the labels' text would be drawn on boxes of the device context's own
        // background colour.
        dc->SetBkMode(TRANSPARENT);
        return m_background;
    }
    return brush;
}
