#include "LoginPanelDlg.h"

#include "BackgroundSecretStore.h"
#include "ConfigSettings.h"
#include "DesktopOpen.h"
#include "DownloadedPictures.h"
#include "LoginPanelHost.h"
#include "MessageDlg.h"
#include "OffscreenDC.h"
#include "ProfileFile.h"
#include "ProgramFolder.h"
#include "ProxyConfig.h"
#include "ProxyConnectTest.h"
#include "ProxySettings.h"
#include "RememberedLogin.h"
#include "SecretStore.h"
#include "SignInSequence.h"
#include "SocketWait.h"
#include "StringTable.h"
#include "Sync.h"
#include "TransferManager.h"
#include "Unicode.h"
#include "UpdateChecker.h"
#include "WebServiceEndpoints.h"
#include "WebSiteLinks.h"
#include "WinApp.h"
#include "WipedText.h"

#include <mutex>
#include <string>
#include <utility>

namespace {

constexpr COLORREF kPanelBackground = RGB(249, 249, 249);
constexpr UINT kBannerBitmap = 85;
constexpr int kBannerWidth = 200;
constexpr int kBannerHeight = 60;
constexpr UINT kBusyGif = 662;

constexpr UINT_PTR kAutoLoginTimer = 1;
constexpr UINT kAutoLoginDelay = 2000;
// A sign-in asked for before the secret store answered waits for it this long at most.
constexpr UINT_PTR kSecretsWaitTimer = 2;
constexpr int kProxyTestTimeLimit = 3000;

// Exit codes of the panel's workers.
constexpr DWORD kSignInExitCode = 70;
constexpr DWORD kProxyTestExitCode = 20;

constexpr char16_t kRememberedLoginFile[] = u"WebConfig.dat";

// Texts of the string table.
constexpr UINT kNoUserNameText = 41191;
constexpr UINT kNoPasswordText = 41192;
constexpr UINT kNoNetworkText = 41267;
constexpr UINT kSignInTimedOutText = 42320;
constexpr UINT kNetworkErrorText = 41367;
constexpr UINT kNoProxyServerText = 42210;
constexpr UINT kNoProxyPortText = 42211;
constexpr UINT kProxyTimedOutText = 42207;
constexpr UINT kProxyPassedText = 42208;
constexpr UINT kProxyFailedText = 42209;
constexpr UINT kSecretsNotKeptText = 30500;

struct HoverButtonLook {
    int controlId;
    UINT strip;
    int frames;
    UINT toolTip;
};
constexpr HoverButtonLook kButtonLooks[] = {
    {CLoginPanelDlg::kSignInButton, 646, 3, 41300},
    {CLoginPanelDlg::kRegisterButton, 645, 3, 41301},
    {CLoginPanelDlg::kCancelButton, 690, 3, 41302},
    {CLoginPanelDlg::kProxyButton, 45, 3, 42205},
    {CLoginPanelDlg::kProxyTestButton, 46, 4, 42206},
};

// The form: the controls the busy view hides.
constexpr int kFormControls[] = {CLoginPanelDlg::kRegisterLink, 1139, CLoginPanelDlg::kRegisterButton,
    CLoginPanelDlg::kProxyButton, CLoginPanelDlg::kLostPasswordLink, CLoginPanelDlg::kSignInButton, 1138,
    CLoginPanelDlg::kUserNameEdit, CLoginPanelDlg::kPasswordEdit, CLoginPanelDlg::kAutoLoginBox};
// The proxy section that the proxy button shows and hides.
constexpr int kProxyControls[] = {1421, 1420, CLoginPanelDlg::kUseProxyBox, CLoginPanelDlg::kProxyTestButton,
    CLoginPanelDlg::kProxyPortEdit, CLoginPanelDlg::kProxyServerEdit, 1641, 1642, CLoginPanelDlg::kProxyUserEdit,
    CLoginPanelDlg::kProxyPasswordEdit, 1555, 1556};
// What the proxy box switches on and off.
constexpr int kProxyEdits[] = {CLoginPanelDlg::kProxyServerEdit, CLoginPanelDlg::kProxyPortEdit,
    CLoginPanelDlg::kProxyUserEdit, CLoginPanelDlg::kProxyPasswordEdit, CLoginPanelDlg::kProxyTestButton};
// Statics and check boxes drawn on the panel's background.
// (The links colour themselves: OnCtlColor gives them the background only.)
constexpr int kTransparentControls[]
    = {CLoginPanelDlg::kAutoLoginBox, CLoginPanelDlg::kUseProxyBox, 1139, 1138, 1420, 1555, 1556, 1421};

// Form placement, in pixels from the client area's left edge.
constexpr int kSignInButtonLeft = 10;
constexpr int kRegisterButtonLeft = 57;
constexpr int kProxyButtonLeft = 105;
constexpr int kLabelRight = 60;
constexpr int kEditRight = 190;
constexpr int kEditHeight = 18;
// The busy view's area; the animation (a square GIF of kBusyGifSize) turns in its middle.
constexpr int kBusyAreaWidth = 200;
constexpr int kBusyAreaHeight = 110;
constexpr int kBusyGifSize = 32;

void ShowControl(CWnd& parent, int id, bool show)
{
    if (CWnd* control = parent.GetDlgItem(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

CRect ControlRect(CWnd& parent, CWnd& control)
{
    CRect rect;
    control.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

CString ControlText(CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    return text;
}

} // namespace

// What the workers share with the panel. A worker given up on keeps it alive, and finds the host gone.
struct CLoginPanelDlg::Shared {
    explicit Shared(ILoginPanelHost& holder) : host(&holder) {}

    // One sign-in at a time; a sign-out waits for the sign-in that runs.
    std::mutex signIn;
    // Taken by the user-interface thread when the panel goes, while a worker may hold it in a host call that
    // waits for that thread (the pages' loads fill their windows): its waits must keep delivering.
    CCriticalSection hostLock;
    ILoginPanelHost* host; // null once the panel went
    CSocketInterrupt proxyTestStop;

    template <typename Call>
    void WithHost(Call call)
    {
        const std::lock_guard lock(hostLock);
        if (host)
            call(*host);
    }
};

BEGIN_MESSAGE_MAP(CLoginPanelDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_SIZE()
ON_WM_TIMER()
ON_BN_CLICKED(kSignInButton, &CLoginPanelDlg::OnLogin)
ON_BN_CLICKED(kCancelButton, &CLoginPanelDlg::OnCancelLogin)
ON_BN_CLICKED(kRegisterButton, &CLoginPanelDlg::OnRegister)
ON_BN_CLICKED(kAutoLoginBox, &CLoginPanelDlg::OnAutoLoginClicked)
ON_BN_CLICKED(kProxyButton, &CLoginPanelDlg::OnProxyButton)
ON_BN_CLICKED(kUseProxyBox, &CLoginPanelDlg::OnUseProxyClicked)
ON_BN_CLICKED(kProxyTestButton, &CLoginPanelDlg::OnProxyTest)
ON_MESSAGE(WM_SIGN_IN_ENDED, &CLoginPanelDlg::OnSignInEnded)
ON_MESSAGE(WM_SIGN_OUT_ENDED, &CLoginPanelDlg::OnSignOutEnded)
ON_MESSAGE(WM_PROXY_TEST_ENDED, &CLoginPanelDlg::OnProxyTestEnded)
ON_MESSAGE(WM_WEB_NETWORK_ERROR, &CLoginPanelDlg::OnNetworkError)
ON_MESSAGE(WM_SECRET_STORE_DONE, &CLoginPanelDlg::OnSecretStoreDone)
END_MESSAGE_MAP()

CLoginPanelDlg::CLoginPanelDlg(ILoginPanelHost& host, ISecretStore& secrets)
    : CDialog(IDD),
      m_host(host),
      m_secrets(secrets),
      m_networkAvailable(IsNetworkAvailable),
      m_shared(std::make_shared<Shared>(host))
{}

CLoginPanelDlg::~CLoginPanelDlg()
{
    ShutdownWeb();
}

void CLoginPanelDlg::ShutdownWeb()
{
    {
        const std::lock_guard lock(m_shared->hostLock);
        m_shared->host = nullptr;
    }
    m_shared->proxyTestStop.Raise();
    for (CWorkerThread* worker : {&m_signInThread, &m_signOutThread, &m_proxyTestThread}) {
        if (worker->IsRunning())
            worker->Abandon(0);
    }
}

void CLoginPanelDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kUserNameEdit, m_userNameEdit);
    DDX_Control(dx, kPasswordEdit, m_passwordEdit);
    DDX_Control(dx, kProxyServerEdit, m_proxyServerEdit);
    DDX_Control(dx, kProxyPortEdit, m_proxyPortEdit);
    DDX_Control(dx, kProxyUserEdit, m_proxyUserEdit);
    DDX_Control(dx, kProxyPasswordEdit, m_proxyPasswordEdit);
    DDX_Control(dx, kSignInButton, m_signInButton);
    DDX_Control(dx, kRegisterButton, m_registerButton);
    DDX_Control(dx, kCancelButton, m_cancelButton);
    DDX_Control(dx, kProxyButton, m_proxyButton);
    DDX_Control(dx, kProxyTestButton, m_proxyTestButton);
    DDX_Control(dx, kLostPasswordLink, m_lostPasswordLink);
    DDX_Control(dx, kRegisterLink, m_registerLink);
    DDX_Control(dx, kBusyAnimation, m_animation);
}

BOOL CLoginPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_userNameEdit.SetWindowText(u"");
    m_passwordEdit.SetWindowText(u"");
    m_animation.LoadGif(kBusyGif);
    m_brush.CreateSolidBrush(kPanelBackground);
    m_banner.LoadBitmap(kBannerBitmap);
    m_configPath = ConfigIniPath();
    m_rememberedLoginPath = ProgramFile(kRememberedLoginFile);
    SetPanelMode(kFormMode);
    m_userNameEdit.SetFocus();

    m_lostPasswordLink.SetLink(WebSiteAddress(u"LostPWDURL"));
    m_registerLink.SetLink(WebSiteAddress(u"RegisterURL"));

    m_autoLogin = GetPrivateProfileInt(u"WEB", u"AutoLogin", 0, m_configPath);
    m_backgroundSecrets = std::make_unique<CBackgroundSecretStore>(m_secrets, GetSafeHwnd(), WM_SECRET_STORE_DONE);
    // From the file alone until the store answers.
    ReadProxySettings(m_configPath, *m_backgroundSecrets);
    CheckDlgButton(kAutoLoginBox, m_autoLogin ? BST_CHECKED : BST_UNCHECKED);
    ShowProxyForm();

    for (const HoverButtonLook& look : kButtonLooks) {
        auto* button = static_cast<CHoverButton*>(GetDlgItem(look.controlId));
        button->LoadStateBitmap(look.strip, look.frames);
        button->SetToolTipText(LoadStringResource(look.toolTip), TRUE);
    }
    SetTimer(kAutoLoginTimer, kAutoLoginDelay);

    ShowRememberedLogin();
    m_backgroundSecrets->ReadAhead({std::string(kProxyPasswordSecret), std::string(kSignInPasswordSecret)});
    return FALSE;
}

void CLoginPanelDlg::ShowRememberedLogin()
{
    // What the user typed meanwhile stays.
    if (ControlText(m_userNameEdit) != m_userName
        || ControlText(m_passwordEdit) != (m_autoLogin ? m_password : CString()))
        return;
    if (const std::optional<RememberedLogin> remembered
        = LoadRememberedLogin(m_rememberedLoginPath, *m_backgroundSecrets)) {
        m_userName = remembered->userName;
        m_password = remembered->password;
    }
    m_userNameEdit.SetWindowText(m_userName);
    if (m_autoLogin)
        m_passwordEdit.SetWindowText(m_password);
}

LRESULT CLoginPanelDlg::OnSecretStoreDone(WPARAM what, LPARAM)
{
    if (what == CBackgroundSecretStore::kSecretHandedOn) {
        ShowSecretStoreNotice();
        return 0;
    }
    // A store that answered after the sign-in gave up waiting changes nothing: the proxy settings are shared with
    // the workers the sign-in started.
    if (m_secretsRead)
        return 0;
    m_secretsRead = true;
    // What the user changed meanwhile stays.
    if (IsProxyFormAsShown()) {
        ReadProxySettings(m_configPath, *m_backgroundSecrets);
        ShowProxyForm();
    }
    ShowRememberedLogin();
    SignInIfWaiting();
    return 0;
}

void CLoginPanelDlg::SignInIfWaiting()
{
    KillTimer(kSecretsWaitTimer);
    if (!std::exchange(m_signInWhenRead, false))
        return;
    SetPanelMode(kFormMode);
    OnLogin();
}

void CLoginPanelDlg::ShowProxyForm()
{
    CheckDlgButton(kUseProxyBox, g_proxyUse ? BST_CHECKED : BST_UNCHECKED);
    EnableProxyEdits(g_proxyUse != 0);
    m_proxyServerEdit.SetWindowText(Utf8ToCString(g_proxyServer));
    CString port;
    port.Format(u"%d", g_proxyPort);
    m_proxyPortEdit.SetWindowText(port);
    m_proxyUserEdit.SetWindowText(Utf8ToCString(g_proxyUser));
    m_proxyPasswordEdit.SetWindowText(Utf8ToCString(g_proxyPassword));
    m_proxyFormShown = ProxyFormShown();
}

ProxyForm CLoginPanelDlg::ProxyFormShown()
{
    return ProxyForm{IsDlgButtonChecked(kUseProxyBox) == BST_CHECKED, ControlText(m_proxyServerEdit),
        ControlText(m_proxyPortEdit), ControlText(m_proxyUserEdit), ControlText(m_proxyPasswordEdit)};
}

bool CLoginPanelDlg::IsProxyFormAsShown()
{
    const ProxyForm form = ProxyFormShown();
    return form.use == m_proxyFormShown.use && form.server == m_proxyFormShown.server
        && form.port == m_proxyFormShown.port && form.user == m_proxyFormShown.user
        && form.password == m_proxyFormShown.password;
}

void CLoginPanelDlg::EnableProxyEdits(bool enable)
{
    for (const int id : kProxyEdits) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
    }
}

BOOL CLoginPanelDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        OnLogin();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CLoginPanelDlg::OnTimer(UINT_PTR id)
{
    if (id == kSecretsWaitTimer) {
        // The store counts as absent for this run.
        m_secretsRead = true;
        SignInIfWaiting();
        return;
    }
    if (id != kAutoLoginTimer) {
        CDialog::OnTimer(id);
        return;
    }
    KillTimer(kAutoLoginTimer);
    if (m_autoLogin == 1)
        OnLogin();
}

// --- Signing in and out.

void CLoginPanelDlg::OnLogin()
{
    if (!ApplyProxyFromForm() || !IsFormFilledIn())
        return;
    // The proxy password and the remembered password come from the secret store, and the proxy settings may not
    // change once a sign-in has started workers that read them: a sign-in waits for the store's answer.
    if (!m_secretsRead) {
        m_signInWhenRead = true;
        SetPanelMode(kBusyMode);
        SetTimer(kSecretsWaitTimer, CBackgroundSecretStore::kAnswerMilliseconds);
        return;
    }
    WriteProxySettings();
    // Typed, or the remembered login the form was filled with, as the user may have changed it since.
    m_userName = ControlText(m_userNameEdit);
    m_password = ControlText(m_passwordEdit);
    // The password is kept only for a user who asked to be signed in automatically.
    const bool remember = IsDlgButtonChecked(kAutoLoginBox) != BST_UNCHECKED;
    if (!SaveRememberedLogin(
            m_rememberedLoginPath, {m_userName, remember ? m_password : CString()}, *m_backgroundSecrets))
        return;
    if (!m_networkAvailable()) {
        ShowText(kNoNetworkText);
        return;
    }
    SetPanelMode(kBusyMode);
    if (!m_signInThread.IsRunning()) {
        m_signInThread.Start([shared = m_shared, panel = GetSafeHwnd(), name = m_userName, password = m_password,
                                 configPath = m_configPath]() mutable {
            SignInOutcome outcome;
            {
                const std::lock_guard signIn(shared->signIn);
                outcome = RunSignIn(name, password, configPath);
                WipeText(password);
                // The catalogue numbers pictures for upload only inside the range the service granted.
                if (outcome == SignInOutcome::SignedIn)
                    g_webIdRangeEnd = g_gidScopeTo.load();
                // Started before the lock goes, so that a sign-out waiting for it stops what was started.
                if (outcome == SignInOutcome::SignedIn)
                    shared->WithHost([](ILoginPanelHost& host) { host.StartFaceSync(); });
            }
            ::PostMessage(panel, WM_SIGN_IN_ENDED, static_cast<WPARAM>(outcome), 0);
            return kSignInExitCode;
        });
    }
    // The form still holds the password, for another try should this one fail.
    WipeText(m_password);
}

bool CLoginPanelDlg::IsFormFilledIn()
{
    if (m_autoLogin != 0)
        return true;
    if (m_userNameEdit.GetWindowTextLength() == 0) {
        ShowText(kNoUserNameText);
        return false;
    }
    if (m_passwordEdit.GetWindowTextLength() == 0) {
        ShowText(kNoPasswordText);
        return false;
    }
    return true;
}

LRESULT CLoginPanelDlg::OnSignInEnded(WPARAM outcome, LPARAM)
{
    m_signInThread.Wait(INFINITE);
    switch (static_cast<SignInOutcome>(outcome)) {
    case SignInOutcome::SignedIn:
        // The password leaves the form; a remembered one is read again at the next start.
        m_passwordEdit.SetWindowText(u"");
        m_animation.Stop();
        m_animation.ShowWindow(SW_HIDE);
        m_cancelButton.ShowWindow(SW_HIDE);
        ShowWindow(SW_HIDE);
        m_host.SetSignedIn(true);
        break;
    case SignInOutcome::NoAnswer:
        m_autoLogin = 0;
        SetPanelMode(kFormMode);
        ShowText(kSignInTimedOutText);
        break;
    case SignInOutcome::Refused:
        // The service's own message has been shown.
        m_autoLogin = 0;
        SetPanelMode(kFormMode);
        break;
    case SignInOutcome::ScopeFailed:
        // Signed in without a picture id range: the busy view stays, and its cancel button leads back.
        break;
    }
    return TRUE;
}

void CLoginPanelDlg::OnCancelLogin()
{
    KillTimer(kSecretsWaitTimer);
    m_signInWhenRead = false;
    SetPanelMode(kFormMode);
}

void CLoginPanelDlg::Logout()
{
    if (m_signOutThread.IsRunning())
        return;
    m_host.SetSignedIn(false);
    // A sign-in that ended without one leaves the password in the form.
    m_passwordEdit.SetWindowText(u"");
    WipeText(m_password);
    SetPanelMode(kBusyMode);
    ShowWindow(SW_SHOW);
    m_cancelButton.ShowWindow(SW_HIDE);
    Invalidate();
    m_signOutThread.Start([shared = m_shared, panel = GetSafeHwnd()] {
        // A sign-in still running ends first; what it started stops with the rest.
        {
            const std::lock_guard signIn(shared->signIn);
        }
        shared->WithHost([](ILoginPanelHost& host) { host.StopTransfers(); });
        ::PostMessage(panel, WM_SIGN_OUT_ENDED, 0, 0);
        return DWORD{0};
    });
}

LRESULT CLoginPanelDlg::OnSignOutEnded(WPARAM, LPARAM)
{
    m_signOutThread.Wait(INFINITE);
    m_animation.Stop();
    SetPanelMode(kFormMode);
    // The transfer window's totals drop to zero.
    if (CWnd* mainWindow = AfxGetMainWnd()) {
        ::PostMessage(mainWindow->GetSafeHwnd(), WM_UPLOAD_COUNTS, 0, 0);
        ::PostMessage(mainWindow->GetSafeHwnd(), WM_DOWNLOAD_COUNTS, 0, 0);
    }
    return 0;
}

LRESULT CLoginPanelDlg::OnNetworkError(WPARAM, LPARAM)
{
    Logout();
    ShowText(kNetworkErrorText);
    return 0;
}

void CLoginPanelDlg::OnRegister()
{
    OpenWithDesktop(WebSiteAddress(u"RegisterURL"));
}

void CLoginPanelDlg::OnAutoLoginClicked()
{
    // Takes effect at the next start.
    const bool ticked = IsDlgButtonChecked(kAutoLoginBox) != BST_UNCHECKED;
    WritePrivateProfileString(u"WEB", u"AutoLogin", ticked ? u"1" : u"0", m_configPath);
}

void CLoginPanelDlg::ShowText(UINT stringId)
{
    ShowMessageBox(LoadStringResource(stringId), 0, false);
}

void CLoginPanelDlg::ShowSecretStoreNotice()
{
    if (m_secrets.TakeUnavailableNotice())
        ShowText(kSecretsNotKeptText);
}

// --- The proxy section.

int CLoginPanelDlg::ApplyProxyFromForm()
{
    switch (ApplyProxyForm(ProxyFormShown())) {
    case ProxyFormResult::Applied:
        return 1;
    case ProxyFormResult::NoServer:
        ShowText(kNoProxyServerText);
        m_proxyServerEdit.SetFocus();
        return 0;
    case ProxyFormResult::NoPort:
        ShowText(kNoProxyPortText);
        m_proxyPortEdit.SetFocus();
        return 0;
    }
    return 0;
}

void CLoginPanelDlg::WriteProxySettings()
{
    ::WriteProxySettings(m_configPath, *m_backgroundSecrets);
}

void CLoginPanelDlg::OnProxyButton()
{
    m_proxySectionShown = !m_proxySectionShown;
    SetPanelMode(m_panelMode);
    SetFocus();
}

void CLoginPanelDlg::OnUseProxyClicked()
{
    const bool ticked = IsDlgButtonChecked(kUseProxyBox) == BST_CHECKED;
    EnableProxyEdits(ticked);
    if (!ticked)
        g_proxyUse = 0;
}

void CLoginPanelDlg::OnProxyTest()
{
    if (!ApplyProxyFromForm() || m_proxyTestThread.IsRunning())
        return;
    m_proxyTestButton.EnableWindow(FALSE);
    m_proxyTestThread.Start(
        [shared = m_shared, panel = GetSafeHwnd(), proxy = CopyProxySettings(), service = g_rpcEndpoint] {
            const ProxyTestResult result
                = RunProxyConnectTest(proxy, service.host, service.port, kProxyTestTimeLimit, &shared->proxyTestStop);
            ::PostMessage(panel, WM_PROXY_TEST_ENDED, static_cast<WPARAM>(result), 0);
            return kProxyTestExitCode;
        });
}

LRESULT CLoginPanelDlg::OnProxyTestEnded(WPARAM result, LPARAM)
{
    m_proxyTestThread.Wait(INFINITE);
    m_proxyTestButton.EnableWindow(IsDlgButtonChecked(kUseProxyBox) == BST_CHECKED);
    switch (static_cast<ProxyTestResult>(result)) {
    case ProxyTestResult::Passed:
        ShowText(kProxyPassedText);
        WriteProxySettings();
        break;
    case ProxyTestResult::TimedOut:
        ShowText(kProxyTimedOutText);
        break;
    case ProxyTestResult::Failed:
        ShowText(kProxyFailedText);
        SetFocus();
        break;
    }
    return 0;
}

// --- Modes, layout and painting.

void CLoginPanelDlg::SetPanelMode(int mode)
{
    for (const int id : kProxyControls)
        ShowControl(*this, id, m_proxySectionShown && mode == kFormMode);
    m_panelMode = mode;
    if (mode == kFormMode) {
        m_animation.Pause();
        m_animation.ShowWindow(SW_HIDE);
        m_cancelButton.ShowWindow(SW_HIDE);
        for (const int id : kFormControls)
            ShowControl(*this, id, true);
    } else if (mode == kBusyMode) {
        for (const int id : kFormControls)
            ShowControl(*this, id, false);
        m_animation.Resume();
        if (!m_animation.IsPlaying())
            m_animation.Play();
        m_animation.ShowWindow(SW_SHOW);
        m_cancelButton.ShowWindow(SW_SHOW);
    }
    Invalidate();
}

void CLoginPanelDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (!m_animation.GetSafeHwnd() || !m_cancelButton.GetSafeHwnd() || !m_proxyTestButton.GetSafeHwnd())
        return;
    LayOutForm(0, 0);
}

void CLoginPanelDlg::LayOutForm(int left, int top)
{
    const auto placeAcross = [&](CWnd& control, int controlLeft, int width) {
        const CRect rect = ControlRect(*this, control);
        control.MoveWindow(controlLeft, rect.top, width, rect.Height());
    };
    placeAcross(m_signInButton, left + kSignInButtonLeft, ControlRect(*this, m_signInButton).Width());
    placeAcross(m_registerButton, left + kRegisterButtonLeft, ControlRect(*this, m_registerButton).Width());
    placeAcross(m_proxyButton, left + kProxyButtonLeft, ControlRect(*this, m_proxyButton).Width());
    for (const int id : {1139, 1138}) {
        CWnd* label = GetDlgItem(id);
        const CRect rect = ControlRect(*this, *label);
        label->MoveWindow(rect.left, rect.top, left + kLabelRight - rect.left, rect.Height());
    }
    for (CWnd* edit : {static_cast<CWnd*>(&m_userNameEdit), static_cast<CWnd*>(&m_passwordEdit)}) {
        const CRect rect = ControlRect(*this, *edit);
        edit->MoveWindow(rect.left, rect.top, left + kEditRight - rect.left, kEditHeight);
    }
    m_animation.MoveWindow(left + (kBusyAreaWidth - kBusyGifSize) / 2, top + (kBusyAreaHeight - kBusyGifSize) / 2,
        kBusyGifSize, kBusyGifSize);
    // The cancel button sits under the animation, in the middle.
    const CRect cancel = ControlRect(*this, m_cancelButton);
    m_cancelButton.MoveWindow(
        left + (kBusyAreaWidth - cancel.Width()) / 2, top + kBusyAreaHeight, cancel.Width(), cancel.Height());
}

BOOL CLoginPanelDlg::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole client area.
    return TRUE;
}

void CLoginPanelDlg::OnPaint()
{
    CPaintDC paintDc(this);
    CRect client;
    GetClientRect(&client);
    COffscreenDC dc(&paintDc, client);
    dc.FillSolidRect(0, 0, client.Width(), client.Height(), kPanelBackground);
    if (m_panelMode != kFormMode || !m_banner.GetSafeHandle())
        return;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    BITMAP info{};
    m_banner.GetBitmap(&info);
    CBitmap* old = memory.SelectObject(&m_banner);
    dc.StretchBlt(0, 0, kBannerWidth, kBannerHeight, &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    memory.SelectObject(old);
}

HBRUSH CLoginPanelDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    const int id = window ? window->GetDlgCtrlID() : 0;
    if (id == kRegisterLink || id == kLostPasswordLink) {
        // The link sets its own colour and font; the panel gives it its background.
        CDialog::OnCtlColor(dc, window, ctlColor);
        return m_brush;
    }
    for (const int transparent : kTransparentControls) {
        if (id == transparent) {
            dc->SetBkMode(TRANSPARENT);
            return m_brush;
        }
    }
    return CDialog::OnCtlColor(dc, window, ctlColor);
}
