#pragma once
// The sign-in form of the web side: name and password, automatic sign-in, the register and lost-password links,
// the busy view while a sign-in or sign-out runs, and the proxy section with its test. The login, the service
// scope and the upload server run on a worker (RunSignIn), the proxy test on another; each posts its result
// back, so the window never waits for the network. Nor does it wait for the secret store: the remembered
// password and the proxy password are read on a worker and shown when they come, and what is to be kept is handed
// to that worker. The holder (ILoginPanelHost) starts and stops the transfers
// and shows the signed-in view.

#include "Dialog.h"
#include "FlatStyleEdit.h"
#include "Gdi.h"
#include "GifAnimStatic.h"
#include "HoverButton.h"
#include "ProxyConfig.h"
#include "StaticLink.h"
#include "WorkerThread.h"

#include <functional>
#include <memory>

class CBackgroundSecretStore;
class ILoginPanelHost;
class ISecretStore;

// Sent by the panel's workers to the panel itself: the sign-in's outcome (wParam, a SignInOutcome), the end of a
// sign-out, the proxy test's result (wParam, a ProxyTestResult).
constexpr UINT WM_SIGN_IN_ENDED = WM_USER + 430;
constexpr UINT WM_SIGN_OUT_ENDED = WM_USER + 431;
constexpr UINT WM_PROXY_TEST_ENDED = WM_USER + 432;
// Posted by the secret store's worker: the secrets were read (wParam 0), or one was kept or forgotten (1).
constexpr UINT WM_SECRET_STORE_DONE = WM_USER + 433;
// Posted by the left panel when a web view lost its connection: sign out and say so.
constexpr UINT WM_WEB_NETWORK_ERROR = WM_USER + 520;

class CLoginPanelDlg : public CDialog {
public:
    static constexpr UINT IDD = 427;
    static constexpr int kUserNameEdit = 1107;
    static constexpr int kPasswordEdit = 1108;
    static constexpr int kSignInButton = 1109;
    static constexpr int kRegisterButton = 1110;
    static constexpr int kCancelButton = 1060;
    static constexpr int kProxyButton = 1636;
    static constexpr int kLostPasswordLink = 1113;
    static constexpr int kRegisterLink = 1233;
    static constexpr int kBusyAnimation = 1325;
    static constexpr int kAutoLoginBox = 1244;
    static constexpr int kUseProxyBox = 1418;
    static constexpr int kProxyServerEdit = 1419;
    static constexpr int kProxyPortEdit = 1585;
    static constexpr int kProxyUserEdit = 1557;
    static constexpr int kProxyPasswordEdit = 1532;
    static constexpr int kProxyTestButton = 1417;

    enum PanelMode { kNotInitialised = 0, kFormMode = 1, kBusyMode = 2 };

    // The secret store keeps the remembered password and the proxy password.
    CLoginPanelDlg(ILoginPanelHost& host, ISecretStore& secrets);
    // Gives up on the workers still running; they then touch neither the panel nor the host.
    ~CLoginPanelDlg() override;

    // Replaces the check of the network before a sign-in (the program's is IsNetworkAvailable).
    void SetNetworkCheck(std::function<bool()> networkAvailable) { m_networkAvailable = std::move(networkAvailable); }

    void OnLogin();
    // Signs out: the busy view, then the sign-out worker, which waits for a sign-in still running and stops
    // the transfers. Nothing while a sign-out runs.
    void Logout();
    void SetPanelMode(int mode);
    int GetPanelMode() const { return m_panelMode; }
    // True while a sign-out runs.
    bool IsBusy() const { return m_signOutThread.IsRunning(); }
    // True while a sign-in worker runs.
    bool IsSigningIn() const { return m_signInThread.IsRunning(); }
    // The holder goes: the workers still running are given up on.
    void ShutdownWeb();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Enter signs in (PreTranslateMessage) and Escape does nothing: the panel never closes.
    void OnOK() override {}
    void OnCancel() override {}
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    void OnCancelLogin();
    void OnRegister();
    void OnAutoLoginClicked();
    void OnProxyButton();
    void OnUseProxyClicked();
    void OnProxyTest();
    LRESULT OnSignInEnded(WPARAM outcome, LPARAM);
    LRESULT OnSignOutEnded(WPARAM, LPARAM);
    LRESULT OnProxyTestEnded(WPARAM result, LPARAM);
    LRESULT OnNetworkError(WPARAM, LPARAM);
    LRESULT OnSecretStoreDone(WPARAM what, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    struct Shared;

    void ShowProxyForm();
    ProxyForm ProxyFormShown();
    // Whether the proxy section shows what ShowProxyForm put there.
    bool IsProxyFormAsShown();
    // The remembered name, and with automatic sign-in the password, as far as they are known.
    void ShowRememberedLogin();
    // Signs in when a sign-in waits for the secret store.
    void SignInIfWaiting();
    // Without automatic sign-in, a name and a password must be typed; false once the user was told.
    bool IsFormFilledIn();
    void EnableProxyEdits(bool enable);
    // 1: go on, with or without the proxy; 0: the form lacks its host or port, and the user was told.
    int ApplyProxyFromForm();
    void WriteProxySettings();
    // Once a secret could not be kept, the user hears it once.
    void ShowSecretStoreNotice();
    void ShowText(UINT stringId);
    void LayOutForm(int left, int top);

    ILoginPanelHost& m_host;
    ISecretStore& m_secrets;
    std::unique_ptr<CBackgroundSecretStore> m_backgroundSecrets;
    std::function<bool()> m_networkAvailable;
    std::shared_ptr<Shared> m_shared;

    CFlatStyleEdit m_userNameEdit;
    CFlatStyleEdit m_passwordEdit;
    CFlatStyleEdit m_proxyServerEdit;
    CFlatStyleEdit m_proxyPortEdit;
    CFlatStyleEdit m_proxyUserEdit;
    CFlatStyleEdit m_proxyPasswordEdit;
    CHoverButton m_signInButton;
    CHoverButton m_registerButton;
    CHoverButton m_cancelButton;
    CHoverButton m_proxyButton;
    CHoverButton m_proxyTestButton;
    CStaticLink m_lostPasswordLink;
    CStaticLink m_registerLink;
    CGifAnimStatic m_animation;
    CBrush m_brush;
    CBitmap m_banner;

    CString m_userName;
    CString m_password;
    CString m_configPath;
    CString m_rememberedLoginPath;
    int m_autoLogin = 0;
    int m_panelMode = kNotInitialised;
    bool m_proxySectionShown = false;
    ProxyForm m_proxyFormShown;
    bool m_secretsRead = false;
    bool m_signInWhenRead = false; // a sign-in waits for the secret store

    CWorkerThread m_signInThread;
    CWorkerThread m_signOutThread;
    CWorkerThread m_proxyTestThread;
};
