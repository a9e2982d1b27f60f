/*
 * Shows the first-run invitation and leads to the registration page. OnInitDialog loads the texts
 * and button pictures once the controls are bound, and OnCtlColor puts the message, invitation and
 * link on one common background. The link and the Register button take their address from the same
 * string resource, so they cannot drift apart.
 */
#include "FirstRunDlg.h"

#include "DesktopOpen.h"
#include "StringTable.h"

namespace {

constexpr UINT kFirstRunTemplate = 12;
constexpr int kLinkId = 1255;
constexpr int kRegisterId = 1392;
constexpr int kMessageId = 1393;
constexpr int kInvitationId = 1394;
constexpr UINT kRegistrationPage = 41417;

} // namespace

BEGIN_MESSAGE_MAP(CFirstRunDlg, CCaptionDlg)
ON_WM_CTLCOLOR()
ON_BN_CLICKED(kRegisterId, &CFirstRunDlg::OnRegister)
END_MESSAGE_MAP()

CFirstRunDlg::CFirstRunDlg(CWnd* parent) : CCaptionDlg(kFirstRunTemplate, parent) {}

// Binds the two buttons and the link to their members and moves m_message to its control.
void CFirstRunDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kLinkId, m_link);
    DDX_Control(dx, kRegisterId, m_registerButton);
    DDX_Control(dx, IDOK, m_closeButton);
    DDX_Text(dx, kMessageId, m_message);
}

BOOL CFirstRunDlg::OnInitDialog()
{
    // Comes first because the controls must be bound through DoDataExchange before the buttons and
    // the link are used below.
    CCaptionDlg::OnInitDialog();
    m_brush.CreateSolidBrush(kCaptionDlgBackground);
    SetCaption(LoadStringResource(57344));
    m_message = LoadStringResource(41413);
    m_closeButton.LoadStateBitmap(589, 3);
    m_closeButton.SetToolTipText(LoadStringResource(41294), TRUE);
    m_registerButton.LoadStateBitmap(15, 3);
    m_registerButton.SetToolTipText(LoadStringResource(41301), TRUE);
    m_link.SetLink(LoadStringResource(kRegistrationPage));
    // m_message was filled after the base's initialisation, so this transfer is what brings it to
    // the screen.
    UpdateData(FALSE);
    // FALSE tells the system not to set the focus to the default control itself.
    return FALSE;
}

HBRUSH CFirstRunDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    // The base lets the link choose its colour first.
    const HBRUSH brush = CCaptionDlg::OnCtlColor(dc, window, ctlColor);
    // A null window gives 0, which matches none of the ids, so the base's brush is returned.
    const int id = window ? window->GetDlgCtrlID() : 0;
    if (id == kMessageId || id == kInvitationId || id == kLinkId) {
        dc->SetBkMode(TRANSPARENT);
        // The caller only borrows the brush, which is why it is a member that lives as long as the
        // dialog. The transparent mode lets it show behind the letters.
        return m_brush;
    }
    return brush;
}

// The registration page is the one the link opens; the dialog is gone before the desktop shows it.
void CFirstRunDlg::OnRegister()
{
    EndDialog(IDOK);
    OpenWithDesktop(LoadStringResource(kRegistrationPage));
}
