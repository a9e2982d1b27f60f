// The login panel against the service double: what the user types, what the panel shows and says, what it
// remembers in the secret store, and its proxy section with the proxy test.

#include "LoginPanelDlg.h"
#include "LoginPanelHost.h"
#include "LoopbackProxy.h"
#include "MessageBoxLog.h"
#include "ProfileFile.h"
#include "ProgramFolder.h"
#include "ProxySettingsScope.h"
#include "RememberedLogin.h"
#include "SecretStore.h"
#include "StringTable.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "VirtualKeys.h"
#include "WebServiceTestSupport.h"
#include "WinApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using mlt::test::CLoopbackProxy;
using mlt::test::PumpUntil;

// The window that holds the panel, as the panel sees it.
class CRecordingHost final : public ILoginPanelHost {
public:
    void StartFaceSync() override { ++faceSyncs; }
    void StopTransfers() override { ++transferStops; }
    void SetSignedIn(bool now) override { signedIn = now; }

    // The two counters are atomic and may be raised from another thread. signedIn is a plain bool,
    // so it is to be set on the thread that runs the test and pumps its messages.
    std::atomic<int> faceSyncs{0};
    std::atomic<int> transferStops{0};
    bool signedIn = false;
};

class LoginPanelTest : public mlt::test::WebServiceTest {
protected:
    void SetUp() override
    {
        ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_folder.Path()).c_str(), 1);
        ::setenv("MLT_MESSAGE_BOX_LOG", m_boxLog.c_str(), 1);
        // Must follow the setting of MIRELTO_DATA_DIR above, so that the program folder is worked
        // out from the test's own folder.
        RecomputeProgramFolder();
        mlt::test::SetUpProgramLook();
        // The one account the sign-ins use; any other password for it gives a fault.
        m_double.Service("add_account", "{'name': 'ann', 'password': 'pw'}");
        m_secrets = OpenSecretStore();
        // The store can hold secrets from an earlier test, and a leftover password would change
        // what the panel fills in.
        m_secrets->Remove(kSignInPasswordSecret);
        m_secrets->Remove(kProxyPasswordSecret);
        ASSERT_TRUE(m_mainWindow.Create());
        m_application.m_pMainWnd = &m_mainWindow;
        m_mainWindow.MoveWindow(40, 40, 220, 420);
        m_mainWindow.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The window goes before its object and the panel before the main window that is its
        // parent. The application's pointer is cleared before the window it names is destroyed.
        if (m_panel)
            m_panel->DestroyWindow();
        m_panel.reset();
        m_application.m_pMainWnd = nullptr;
        m_mainWindow.DestroyWindow();
        ::unsetenv("MLT_MESSAGE_BOX_LOG");
        ::unsetenv("MIRELTO_DATA_DIR");
    }

    // The panel as the program makes it, with the network taken as there.
    CLoginPanelDlg& Open(ISecretStore* secrets = nullptr)
    {
        // Without an argument the panel gets the fixture's store. It is handed over by reference,
        // so a store passed in by a test must outlive the panel. Opening again replaces the
        // previous panel object, whose window the tests destroy first.
        m_panel = std::make_unique<CLoginPanelDlg>(m_host, secrets ? *secrets : *m_secrets);
        m_panel->SetNetworkCheck([] { return true; });
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(m_panel->Create(CLoginPanelDlg::IDD, &m_mainWindow));
        m_panel->MoveWindow(0, 0, 200, 400);
        m_panel->ShowWindow(SW_SHOW);
        // Typed keys go to the active window, so the main window has to be active before a test
        // types.
        EXPECT_TRUE(mlt::test::ActivateWindow(m_mainWindow.GetSafeHwnd()));
        return *m_panel;
    }
    HWND Control(int id) { return m_panel->GetDlgItem(id)->GetSafeHwnd(); }
    CString Text(int id) { return mlt::test::ControlText(*m_panel, id); }
    // Types into the emptied field as the user does (it takes the focus first).
    void Type(int id, const std::u16string& text)
    {
        m_panel->GetDlgItem(id)->SetWindowText(u"");
        m_panel->GetDlgItem(id)->SetFocus();
        mlt::test::TypeText(Control(id), text);
    }
    void SignInByTyping(const std::u16string& name, const std::u16string& password)
    {
        Type(CLoginPanelDlg::kUserNameEdit, name);
        Type(CLoginPanelDlg::kPasswordEdit, password);
        // The Return key in the password field sends the form, so the sign-in takes the way of the
        // keyboard and not that of a button.
        mlt::test::SendKey(Control(CLoginPanelDlg::kPasswordEdit), VK_RETURN);
    }
    // Reads the texts of the message boxes shown so far. A file that is not there counts as no
    // boxes, which is why tests can start over by removing it.
    std::vector<std::string> Boxes() const { return mlt::gui::ReadMessageBoxLog(m_boxLog); }
    static std::string StringText(UINT id) { return WideToUtf8(LoadStringResource(id)); }
    CString ConfigPath() const { return m_folder.File(u"config.ini"); }
    CString RememberedPath() const { return m_folder.File(u"WebConfig.dat"); }

    mlt::test::CTempFolder m_folder;
    // Initialised from m_folder, which therefore has to be declared before it.
    const std::string m_boxLog = WideToUtf8(m_folder.File(u"boxes.txt"));
    mlt::test::CProxySettingsScope m_proxyScope;
    std::unique_ptr<ISecretStore> m_secrets;
    CWinApp m_application;
    mlt::test::CStandInMainWindow m_mainWindow;
    CRecordingHost m_host;
    // Declared last and so destroyed first, before the host and the store it refers to.
    std::unique_ptr<CLoginPanelDlg> m_panel;
};

TEST_F(LoginPanelTest, TheRightPasswordSignsInStartsTheFaceJobsAndKeepsTheName)
{
    CLoginPanelDlg& panel = Open();
    SignInByTyping(u"ann", u"pw");
    // Mode 2 is the busy view and mode 1 the form. The change is visible right after the key,
    // before messages are pumped.
    EXPECT_EQ(2, panel.GetPanelMode());
    ASSERT_TRUE(PumpUntil([&] { return m_host.signedIn; }));
    EXPECT_EQ(1, m_host.faceSyncs.load());
    EXPECT_FALSE(panel.IsWindowVisible());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Shown().empty());
    // The file keeps the name; the password is not kept, as the user did not ask to be signed in by itself.
    const std::optional<RememberedLogin> remembered = LoadRememberedLogin(RememberedPath(), *MakeNullSecretStore());
    // The file was read with a store that holds nothing. A password could then only have come from
    // the file, so the empty one below shows that the file has none. The real store is checked
    // separately.
    ASSERT_TRUE(remembered);
    EXPECT_EQ(CString(u"ann"), remembered->userName);
    EXPECT_TRUE(remembered->password.IsEmpty());
    EXPECT_FALSE(m_secrets->Lookup(kSignInPasswordSecret));

    // Signing out stops the transfers and brings the form back.
    panel.Logout();
    // The host is told and the form comes back at once, while the rest of the sign-out runs on.
    // The transfers are counted only after the panel is no longer busy.
    EXPECT_FALSE(m_host.signedIn);
    EXPECT_TRUE(panel.IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return !panel.IsBusy() && panel.GetPanelMode() == 1; }));
    EXPECT_EQ(1, m_host.transferStops.load());
    EXPECT_TRUE(::IsWindowVisible(Control(CLoginPanelDlg::kUserNameEdit)));
}

TEST_F(LoginPanelTest, FailedSignInsBringTheFormBackWithTheirMessage)
{
    struct Case {
        const char* name;
        std::u16string password;
        bool unreachable;
        std::vector<std::string> boxes; // the panel's own messages
        std::size_t serviceMessages; // the service's fault, shown by the client
    };
    // The two failures speak through different channels. A refused password is a fault that the
    // service client shows, with no box from the panel. An unreachable service gives the panel's
    // own box and nothing from the client.
    const std::vector<Case> cases = {
        {"wrong password", u"nope", false, {}, 1},
        {"unreachable service", u"pw", true, {StringText(42320)}, 0},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(m_boxLog);
        CLoopbackProxy closed(std::nullopt);
        if (c.unreachable) {
            // The port is a global, so it is turned back to the double at the end of each round,
            // before the next case or test signs in.
            g_rpcEndpoint.port = closed.Port();
            closed.Request();
        }
        // Shown() keeps adding up over the cases, so only the difference belongs to this one.
        const std::size_t shownBefore = Shown().size();
        CLoginPanelDlg& panel = Open();
        SignInByTyping(u"ann", c.password);
        ASSERT_TRUE(PumpUntil([&] { return !panel.IsSigningIn() && panel.GetPanelMode() == 1; })) << c.name;
        EXPECT_FALSE(m_host.signedIn) << c.name;
        EXPECT_EQ(0, m_host.faceSyncs.load()) << c.name;
        EXPECT_EQ(c.boxes, Boxes()) << c.name;
        EXPECT_EQ(c.serviceMessages, Shown().size() - shownBefore) << c.name;
        EXPECT_TRUE(panel.IsWindowVisible()) << c.name;
        panel.DestroyWindow();
        g_rpcEndpoint.port = m_double.Port();
    }
}

TEST_F(LoginPanelTest, EmptyFieldsAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        std::u16string name;
        std::u16string password;
        UINT message;
    };
    // One field is empty at a time, and each has its own message: 41191 for the name and 41192 for
    // the password.
    for (const Case& c : {Case{u"", u"pw", 41191}, Case{u"ann", u"", 41192}}) {
        std::filesystem::remove(m_boxLog);
        CLoginPanelDlg& panel = Open();
        SignInByTyping(c.name, c.password);
        // Read without pumping first: the refusal happens while the Return key is handled.
        EXPECT_EQ(std::vector<std::string>{StringText(c.message)}, Boxes()) << c.message;
        EXPECT_EQ(1, panel.GetPanelMode());
        EXPECT_FALSE(panel.IsSigningIn());
        panel.DestroyWindow();
    }
    // Checked once for both cases. The account made in SetUp goes through Service, which this
    // record does not include.
    EXPECT_TRUE(m_double.Requests().empty());
}

TEST_F(LoginPanelTest, TheRememberedSignInFillsTheFormAndSignsInByItselfWhenAsked)
{
    // A name and an old password are remembered, but signing in automatically is not switched on.
    // The first panel may therefore fill in the name only.
    ASSERT_TRUE(SaveRememberedLogin(RememberedPath(), {u"ann", u"old"}, *m_secrets));
    {
        CLoginPanelDlg& panel = Open();
        EXPECT_EQ(CString(u"ann"), Text(CLoginPanelDlg::kUserNameEdit));
        // Gives an unwanted sign-in time to happen. Checked straight after opening, the empty
        // field and the flag would prove nothing.
        mlt::test::PumpFor(2300);
        EXPECT_TRUE(Text(CLoginPanelDlg::kPasswordEdit).IsEmpty());
        EXPECT_FALSE(m_host.signedIn);
        // Ticking the box keeps the password of the next sign-in; the box takes effect at the next start.
        m_panel->GetDlgItem(CLoginPanelDlg::kAutoLoginBox)->SendMessage(BM_CLICK, 0, 0);
        // The click itself writes the setting, before any sign-in follows.
        EXPECT_EQ(1, GetPrivateProfileInt(u"WEB", u"AutoLogin", 0, ConfigPath()));
        SignInByTyping(u"ann", u"pw");
        ASSERT_TRUE(PumpUntil([&] { return m_host.signedIn; }));
        // The password may reach the store later than the host hears of the sign-in, so it has a
        // wait of its own. Finding "pw" shows that "old" was replaced.
        ASSERT_TRUE(PumpUntil([&] { return m_secrets->Lookup(kSignInPasswordSecret) == "pw"; }));
        panel.DestroyWindow();
    }
    // Both panels share one host. Without this reset the last wait would pass on the first panel's
    // sign-in.
    m_host.signedIn = false;
    // Nothing is typed from here on: the setting, the name and the password all have to come from
    // what the first panel left behind.
    Open();
    EXPECT_EQ(CString(u"ann"), Text(CLoginPanelDlg::kUserNameEdit));
    EXPECT_TRUE(PumpUntil([&] { return Text(CLoginPanelDlg::kPasswordEdit) == CString(u"pw"); }));
    EXPECT_TRUE(PumpUntil([&] { return m_host.signedIn; }));
    EXPECT_TRUE(Boxes().empty());
}

// A secret store whose every call waits until the test lets it go, as one that shows a prompt nobody answers,
// and then goes to the store behind it.
class CHeldSecretStore final : public ISecretStore {
public:
    explicit CHeldSecretStore(ISecretStore& behind) : m_behind(behind) {}
    ~CHeldSecretStore() override { Answer(); }
    void Answer()
    {
        const std::lock_guard lock(m_mutex);
        // Stays set, so after one answer all later calls go straight through.
        m_answered = true;
        m_wake.notify_all();
    }
    // Answers without waiting, as does TakeUnavailableNotice. Only the three calls that touch a
    // secret are held.
    bool Available() const override { return true; }
    // The comma operator runs Wait first and then returns the result of the store behind, so that
    // store is not touched before the answer.
    bool Store(std::string_view key, std::string_view secret) override { return Wait(), m_behind.Store(key, secret); }
    std::optional<std::string> Lookup(std::string_view key) override { return Wait(), m_behind.Lookup(key); }
    bool Remove(std::string_view key) override { return Wait(), m_behind.Remove(key); }
    bool TakeUnavailableNotice() override { return false; }

private:
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        // The condition covers an answer given before the wait began as well as a wake without
        // cause.
        m_wake.wait(lock, [this] { return m_answered; });
    }
    ISecretStore& m_behind;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_answered = false;
};

TEST_F(LoginPanelTest, ASecretStoreThatDoesNotAnswerHoldsUpNeitherTheWindowNorTheSignInForLong)
{
    const std::unique_ptr<ISecretStore> none = MakeNullSecretStore();
    CHeldSecretStore silent(*none);
    // With automatic sign-in on, the panel has a reason to ask the store as soon as it opens, and
    // that call then hangs.
    WritePrivateProfileString(u"WEB", u"AutoLogin", u"1", ConfigPath());
    CLoginPanelDlg& panel = Open(&silent);
    SignInByTyping(u"ann", u"pw");
    // Nobody has answered the store yet, so the sign-in must give up waiting for it after a while
    // and go on without it.
    ASSERT_TRUE(PumpUntil([&] { return m_host.signedIn; }));
    panel.Logout();
    ASSERT_TRUE(PumpUntil([&] { return !panel.IsBusy() && panel.GetPanelMode() == 1; }));
    // Lets go of any call still held, so that the panel's worker can finish. The held store is
    // local to this test and would go before TearDown, which is why the panel is ended here and
    // not left to the fixture.
    silent.Answer();
    panel.DestroyWindow();
    // The panel's worker lets go of the store before the store goes.
    m_panel.reset();
}

TEST_F(LoginPanelTest, ASignInBeforeTheSecretStoreAnswersWaitsForItAndKeepsTheProxyPassword)
{
    // A proxy set up but not in use, its password in the store.
    WritePrivateProfileString(u"PROXY", u"USE", u"0", ConfigPath());
    WritePrivateProfileString(u"PROXY", u"SERVER", u"10.1.2.3", ConfigPath());
    WritePrivateProfileString(u"PROXY", u"PORT", u"3128", ConfigPath());
    WritePrivateProfileString(u"PROXY", u"USER", u"ann", ConfigPath());
    ASSERT_TRUE(m_secrets->Store(kProxyPasswordSecret, "secret"));
    CHeldSecretStore slow(*m_secrets);
    CLoginPanelDlg& panel = Open(&slow);
    SignInByTyping(u"ann", u"pw");
    // The form turns busy at once, although no request can go out yet.
    EXPECT_EQ(2, panel.GetPanelMode()) << "busy while the store is asked";
    // A short silence must hold the sign-in back, whereas a store that stays silent must not hold
    // it for ever. These 200 ms have to stay below the time the panel is ready to wait.
    mlt::test::PumpFor(200);
    EXPECT_FALSE(m_host.signedIn);

    slow.Answer();
    ASSERT_TRUE(PumpUntil([&] { return m_host.signedIn; }));
    // The proxy password is filled in from the store even though the proxy is not in use.
    EXPECT_EQ(CString(u"secret"), Text(CLoginPanelDlg::kProxyPasswordEdit));
    panel.DestroyWindow();
    m_panel.reset();
    // Asked of the real store after the panel has gone, so that a late write by its worker would
    // show. A sign-in must not replace the stored password with a field that was still empty.
    EXPECT_EQ(std::optional<std::string>("secret"), m_secrets->Lookup(kProxyPasswordSecret));
    m_secrets->Remove(kProxyPasswordSecret);
}

TEST_F(LoginPanelTest, WithoutASecretStoreTheUserIsToldOnceThatNothingIsRemembered)
{
    const std::unique_ptr<ISecretStore> none = MakeNullSecretStore();
    CLoginPanelDlg& panel = Open(none.get());
    SignInByTyping(u"ann", u"pw");
    ASSERT_TRUE(PumpUntil([&] { return m_host.signedIn; }));
    // The notice can come after the sign-in has been reported, so it is awaited separately.
    ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }));
    EXPECT_EQ(std::vector<std::string>{StringText(30500)}, Boxes());
    panel.Logout();
    ASSERT_TRUE(PumpUntil([&] { return !panel.IsBusy() && panel.GetPanelMode() == 1; }));
    // Only the password is typed again: the name is still in the form after the sign-out.
    Type(CLoginPanelDlg::kPasswordEdit, u"pw");
    mlt::test::SendKey(Control(CLoginPanelDlg::kPasswordEdit), VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return m_host.signedIn; }));
    // Gives a second notice time to appear. The list must still hold the single one from the first
    // sign-in.
    mlt::test::PumpFor(200);
    EXPECT_EQ(std::vector<std::string>{StringText(30500)}, Boxes());
}

// --- The proxy section.

TEST_F(LoginPanelTest, TheProxySectionShowsOnDemandAndNeedsHostAndPort)
{
    CLoginPanelDlg& panel = Open();
    EXPECT_FALSE(::IsWindowVisible(Control(CLoginPanelDlg::kUseProxyBox)));
    // Sends the parent the message a click on the button would cause. The box below gets BM_CLICK
    // instead, because its own check mark has to change too.
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(CLoginPanelDlg::kProxyButton, BN_CLICKED), 0);
    EXPECT_TRUE(::IsWindowVisible(Control(CLoginPanelDlg::kUseProxyBox)));
    EXPECT_FALSE(::IsWindowEnabled(Control(CLoginPanelDlg::kProxyServerEdit)));
    panel.GetDlgItem(CLoginPanelDlg::kUseProxyBox)->SendMessage(BM_CLICK, 0, 0);
    EXPECT_TRUE(::IsWindowEnabled(Control(CLoginPanelDlg::kProxyServerEdit)));

    // The port is emptied and no server is set. The test button then complains about the host
    // (42210), and with the server filled in the sign-in complains about the port (42211). So the
    // host is checked first, and the sign-in applies the same rule as the test.
    Type(CLoginPanelDlg::kProxyPortEdit, u"");
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(CLoginPanelDlg::kProxyTestButton, BN_CLICKED), 0);
    Type(CLoginPanelDlg::kProxyServerEdit, u"127.0.0.1");
    SignInByTyping(u"ann", u"pw");
    EXPECT_EQ((std::vector<std::string>{StringText(42210), StringText(42211)}), Boxes());
    EXPECT_FALSE(panel.IsSigningIn());
    mlt::test::SaveScreenshot(panel.GetSafeHwnd(), "login_panel_proxy");
}

TEST_F(LoginPanelTest, TheProxyTestPassesOnlyWhenTheProxyAnswers200)
{
    struct Case {
        const char* reply;
        UINT message;
        bool written;
    };
    // A 200 gives the success message and saves the settings. A 407 gives the failure message and
    // must leave both the file and the store as they were.
    for (const Case c : {Case{"HTTP/1.1 200 Connection established\r\n\r\n", 42208, true},
             Case{"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", 42209, false}}) {
        std::filesystem::remove(m_boxLog);
        // Each case starts from a file without a proxy section and a store without the proxy
        // password. Otherwise the values saved in the 200 case would still be found in the 407
        // case.
        mlt::test::WriteFileBytes(ConfigPath(), "[WEB]\nAutoLogin=0\n");
        m_secrets->Remove(kProxyPasswordSecret);
        CLoopbackProxy proxy{std::string(c.reply)};
        CLoginPanelDlg& panel = Open();
        panel.SendMessage(WM_COMMAND, MAKEWPARAM(CLoginPanelDlg::kProxyButton, BN_CLICKED), 0);
        panel.GetDlgItem(CLoginPanelDlg::kUseProxyBox)->SendMessage(BM_CLICK, 0, 0);
        Type(CLoginPanelDlg::kProxyServerEdit, u"127.0.0.1");
        const std::string port = std::to_string(proxy.Port());
        // The port consists of plain digits, so copying it character by character into UTF-16 is
        // exact.
        Type(CLoginPanelDlg::kProxyPortEdit, std::u16string(port.begin(), port.end()));
        Type(CLoginPanelDlg::kProxyUserEdit, u"bob");
        Type(CLoginPanelDlg::kProxyPasswordEdit, u"secret");
        panel.SendMessage(WM_COMMAND, MAKEWPARAM(CLoginPanelDlg::kProxyTestButton, BN_CLICKED), 0);
        // The test of the proxy runs in the background, and its message box marks the end. The
        // request is read only after that.
        ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); })) << c.message;
        EXPECT_EQ(std::vector<std::string>{StringText(c.message)}, Boxes());
        const std::string request = proxy.Request();
        // Position 0 means that the request starts with CONNECT, aimed at the local service double
        // and not at the proxy itself.
        EXPECT_EQ(0u, request.find("CONNECT 127.0.0.1:")) << request;
        // The credentials go out unasked: in the 200 case no 407 came before this request.
        EXPECT_NE(std::string::npos, request.find("Proxy-Authorization: Basic Ym9iOnNlY3JldA==\r\n")) << request;
        // After a failure the port is missing from the file and the read gives its default, 0.
        EXPECT_EQ(c.written ? proxy.Port() : 0, GetPrivateProfileInt(u"PROXY", u"PORT", 0, ConfigPath()));
        // The password never reaches the file.
        EXPECT_EQ(std::string::npos, mlt::test::ReadFileBytes(ConfigPath()).find("secret"));
        // The password is stored only after a success. The store is written in the background, so
        // the wait is needed for that case; after a failure the empty store matches at once.
        const std::optional<std::string> kept = c.written ? std::optional<std::string>("secret") : std::nullopt;
        EXPECT_TRUE(PumpUntil([&] { return m_secrets->Lookup(kProxyPasswordSecret) == kept; }));
        panel.DestroyWindow();
    }
}

TEST_F(LoginPanelTest, ThePanelLooksFinishedInBothViews)
{
    mlt::test::WriteFileBytes(ConfigPath(), "[WEB]\nAutoLogin=0\n");
    CLoginPanelDlg& panel = Open();
    m_panel->GetDlgItem(CLoginPanelDlg::kUserNameEdit)->SetWindowText(u"ann");
    mlt::test::PumpFor(100);
    mlt::test::SaveScreenshot(panel.GetSafeHwnd(), "login_panel");
    // The busy view is set directly, with no sign-in running, so the picture does not depend on
    // the service.
    panel.SetPanelMode(2);
    mlt::test::PumpFor(300);
    mlt::test::SaveScreenshot(panel.GetSafeHwnd(), "login_panel_busy");
    EXPECT_TRUE(::IsWindowVisible(Control(CLoginPanelDlg::kCancelButton)));
    EXPECT_FALSE(::IsWindowVisible(Control(CLoginPanelDlg::kUserNameEdit)));
    // Cancel must bring the form back even when there is no sign-in to stop, and before any
    // message is pumped.
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(CLoginPanelDlg::kCancelButton, BN_CLICKED), 0);
    EXPECT_EQ(1, panel.GetPanelMode());
    EXPECT_TRUE(::IsWindowVisible(Control(CLoginPanelDlg::kUserNameEdit)));
}

} // namespace
