#include "UpdateDlg.h"

#include "AppState.h"
#include "DesktopOpen.h"
#include "StringTable.h"
#include "Unicode.h"
#include "UpdateChecker.h"

namespace {

constexpr UINT kUpdateTemplate = 50;
constexpr int kNoRemindId = 1423;

} // namespace

BEGIN_MESSAGE_MAP(CUpdateDlg, CCaptionDlg)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(kNoRemindId, &CUpdateDlg::OnNoRemindClicked)
END_MESSAGE_MAP()

CUpdateDlg::CUpdateDlg(CWnd* parent) : CCaptionDlg(kUpdateTemplate, parent) {}

void CUpdateDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
}

BOOL CUpdateDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    SetCaption(g_appTitle);
    m_cancelButton.LoadStateBitmap(589, 3);
    m_cancelButton.SetToolTipText(LoadStringResource(41294), TRUE);
    m_okButton.LoadStateBitmap(608, 3);
    m_okButton.SetToolTipText(LoadStringResource(41293), TRUE);
    CheckDlgButton(kNoRemindId, BST_UNCHECKED);
    GetDlgItem(kNoRemindId)->SetFocus();
    m_brush.CreateSolidBrush(kCaptionDlgBackground);
    return FALSE;
}

BOOL CUpdateDlg::OnEraseBkgnd(CDC* dc)
{
    CCaptionDlg::OnEraseBkgnd(dc);
    DrawDialogRule(dc, 30, 280, 150);

    CFont font;
    font.CreateFont(12, 0, 0, 0, 500, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
        DEFAULT_QUALITY, DEFAULT_PITCH, u"宋体");
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkMode(TRANSPARENT);
    dc->TextOut(85, 70, LoadStringResource(41346));
    dc->SelectObject(oldFont);
    return TRUE;
}

HBRUSH CUpdateDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    if (window && window->GetDlgCtrlID() == kNoRemindId) {
        dc->SetBkMode(TRANSPARENT);
        return m_brush;
    }
    return CCaptionDlg::OnCtlColor(dc, window, ctlColor);
}

void CUpdateDlg::OnNoRemindClicked()
{
    m_dontRemind = IsDlgButtonChecked(kNoRemindId) == BST_CHECKED ? 1 : 0;
}

void CUpdateDlg::OnOK()
{
    OpenWithDesktop(Utf8ToCString(UpdateDownloadPageUrl()));
    CCaptionDlg::OnOK();
}

bool CUpdateDlgOffer::Offer()
{
    CUpdateDlg dialog(m_parent);
    dialog.DoModal();
    return dialog.GetDontRemind() == 1;
}

void OfferUpdateAtStartup(CWnd* mainWindow)
{
    CUpdateDlgOffer offer(mainWindow);
    CheckForUpdateAtStartup(g_updateChecker, offer);
}
