#include "WebView.h"

#include "ComRuntime.h"
#include "ComTestSupport.h"
#include "GuiTestSupport.h"
#include "MessageBoxLog.h"
#include "RecordingOpener.h"
#include "Registry.h"
#include "ServiceDouble.h"
#include "ShellExecute.h"
#include "Unicode.h"
#include "WebServiceEndpoints.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using mlt::test::PumpFor;
using mlt::test::PumpUntil;

class CRecordingSignOut : public ISignOut {
public:
    void Logout() override { ++m_logouts; }
    int m_logouts = 0;
};

std::string Page(const std::string& title, const std::string& body = {})
{
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// A page that goes to the address as soon as it is shown, as a followed link does.
std::string PageGoingTo(const std::string& address)
{
    return Page("leaving",
        "<a id='link' href='" + address + "'>link</a><script>document.getElementById('link').click();</script>");
}

// A page of that title whose one link, to the address, covers it; the script runs when the link is clicked.
std::string PageLinkingTo(const std::string& title, const std::string& address, const std::string& onClick = {})
{
    return Page(title,
        "<a href='" + address + "' onclick=\"" + onClick
            + "\" style='display:block;position:fixed;left:0;top:0;right:0;bottom:0'>link</a>");
}

// A script that asks for a window and 25 pages elsewhere, one every 20 ms, then goes to the end address.
std::string ScriptLeavingAgainAndAgain(const std::string& elsewhere, const std::string& end)
{
    return "window.open('" + elsewhere
        + "/window'); var left = 25; var timer = setInterval(function () {"
          " if (left-- > 0) { location.href = '"
        + elsewhere
        + "/' + left; return; }"
          " clearInterval(timer); location.href = '"
        + end + "'; }, 20);";
}

class WebView : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousWebHost = g_serviceWebHost;
        g_serviceWebHost = "127.0.0.1:" + std::to_string(m_double.Port());
        SetSignOut(&m_signOut);
        m_double.ServeFile("/start.html", 200, Page("start"), "Content-Type: text/html\r\n");
        m_double.ServeFile("/cl_logout", 200, Page("signed out"), "Content-Type: text/html\r\n");
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }

    void TearDown() override
    {
        if (m_view && m_view->GetSafeHwnd())
            m_view->DestroyWindow(); // the view deletes itself with its window
        SetSignOut(nullptr);
        g_serviceWebHost = m_previousWebHost;
    }

    std::string Address(const std::string& path, const std::string& host = "127.0.0.1") const
    {
        return "http://" + host + ":" + std::to_string(m_double.Port()) + path;
    }

    void Show(CWebView* view)
    {
        m_view = view;
        ASSERT_TRUE(m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &m_parent, 0xE900));
        m_view->OnInitialUpdate();
    }

    // A click of the user's in the middle of the page.
    void ClickPage()
    {
        const HWND browser = m_view->GetDlgItem(AFX_IDW_PANE_FIRST)->GetSafeHwnd();
        for (const mlt::test::Mouse action : {mlt::test::Mouse::LeftDown, mlt::test::Mouse::LeftUp})
            mlt::test::SendMouseToHostedWidget(browser, action, {200, 150});
    }

    // Waits until the view shows a page of that title, done loading.
    bool ShowsPage(const std::string& title)
    {
        return PumpUntil([&] { return !m_view->GetBusy() && WideToUtf8(m_view->GetLocationName()) == title; });
    }

    std::vector<std::string> Requested(const std::string& path)
    {
        std::vector<std::string> matching;
        for (const std::string& requested : m_double.FileRequests()) {
            if (requested == path)
                matching.push_back(requested);
        }
        return matching;
    }

    mlt::test::CServiceDouble m_double;
    CWnd m_parent;
    CWebView* m_view = nullptr;
    mlt::test::CRecordingOpenerScope m_opener;
    CRecordingSignOut m_signOut;
    std::string m_previousWebHost;
};

TEST_F(WebView, AViewWithoutAnAddressShowsABlankPage)
{
    Show(new CWebView());
    ASSERT_TRUE(PumpUntil([&] { return !m_view->GetBusy() && m_view->GetLocationURL() == u"about:blank"; }));
}

TEST_F(WebView, ReloadGoesAgainToTheAddressGivenLast)
{
    m_double.ServeFile("/second.html", 200, Page("second"), "Content-Type: text/html\r\n");
    Show(new CWebView(Utf8ToCString(Address("/start.html"))));
    ASSERT_TRUE(ShowsPage("start"));
    m_view->NavigateTo(Utf8ToCString(Address("/second.html")));
    ASSERT_TRUE(ShowsPage("second"));
    m_view->Reload();
    ASSERT_TRUE(PumpUntil([&] { return Requested("/second.html").size() == 2; }));
    ASSERT_TRUE(ShowsPage("second"));
    EXPECT_EQ(Utf8ToCString(Address("/second.html")), m_view->GetLocationURL());
    EXPECT_EQ(1u, Requested("/start.html").size());
    EXPECT_TRUE(m_opener.Opened().empty());
}

// Where a link of a service page that the user clicks leads: the service's own pages show; http(s) pages
// elsewhere open in the user's browser, also when a service address sends the user on to them; nothing else is
// opened anywhere.
TEST_F(WebView, LinksLeadOnlyToTheServiceOrToTheUsersBrowser)
{
    m_double.ServeFile("/other.html", 200, Page("other"), "Content-Type: text/html\r\n");
    const std::string elsewhere = Address("/other.html", "localhost");
    m_double.ServeFile("/go", 302, "", "Location: " + elsewhere + "\r\n");
    struct Case {
        const char* name;
        std::string target;
        bool shown;
        std::vector<std::string> toBrowser;
    };
    const std::vector<Case> cases = {
        {"a service page", Address("/other.html"), true, {}},
        {"another site", elsewhere, false, {elsewhere}},
        {"a service address sending the user on", Address("/go"), false, {elsewhere}},
        {"a local file", "file:///etc/hostname", false, {}},
        {"a scheme nobody knows", "mltunknown:open?x=1", false, {}},
        {"a mail address", "mailto:someone@example.test", false, {}},
    };
    Show(new CWebView(Utf8ToCString(Address("/start.html"))));
    ASSERT_TRUE(ShowsPage("start"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string title = "leaving " + std::to_string(i);
        const std::string path = "/leave" + std::to_string(i) + ".html";
        m_double.ServeFile(path, 200, PageLinkingTo(title, c.target), "Content-Type: text/html\r\n");
        m_opener.Clear();
        m_view->NavigateTo(Utf8ToCString(Address(path)));
        ASSERT_TRUE(ShowsPage(title));
        ClickPage();
        if (c.shown) {
            EXPECT_TRUE(ShowsPage("other"));
        } else {
            if (c.toBrowser.empty())
                PumpFor(500);
            else
                EXPECT_TRUE(PumpUntil([&] { return !m_opener.Opened().empty(); }));
            EXPECT_EQ(Address(path), WideToUtf8(m_view->GetLocationURL())) << "the page stays";
        }
        EXPECT_EQ(c.toBrowser, m_opener.Opened());
    }
    EXPECT_EQ(0, m_signOut.m_logouts);
}

// A page's script starts the user's browser neither on its own nor more than once for one click of the user's.
TEST_F(WebView, OneClickOpensOneAddressHoweverOftenThePageAsks)
{
    const std::string elsewhere = "http://localhost:" + std::to_string(m_double.Port());
    const std::string end = Address("/end.html");
    m_double.ServeFile("/end.html", 200, Page("end"), "Content-Type: text/html\r\n");
    m_double.ServeFile("/script.html", 200,
        Page("leaving", "<script>" + ScriptLeavingAgainAndAgain(elsewhere, end) + "</script>"),
        "Content-Type: text/html\r\n");
    m_double.ServeFile("/click.html", 200,
        PageLinkingTo("click me", elsewhere + "/clicked", ScriptLeavingAgainAndAgain(elsewhere, end)),
        "Content-Type: text/html\r\n");

    Show(new CWebView(Utf8ToCString(Address("/script.html"))));
    ASSERT_TRUE(ShowsPage("end"));
    EXPECT_EQ(std::vector<std::string>{}, m_opener.Opened());

    m_view->NavigateTo(Utf8ToCString(Address("/click.html")));
    ASSERT_TRUE(ShowsPage("click me"));
    ClickPage();
    ASSERT_TRUE(ShowsPage("end"));
    EXPECT_EQ(std::vector<std::string>{elsewhere + "/clicked"}, m_opener.Opened());
}

TEST_F(WebView, TheLogoutPageSignsTheUserOutAndStillShows)
{
    m_double.ServeFile("/leave.html", 200, PageGoingTo(Address("/cl_logout")), "Content-Type: text/html\r\n");
    Show(new CWebView(Utf8ToCString(Address("/leave.html"))));
    ASSERT_TRUE(ShowsPage("signed out"));
    EXPECT_EQ(1, m_signOut.m_logouts);
    EXPECT_EQ(CWebView::LogoutPageAddress(), m_view->GetLocationURL());
}

TEST_F(WebView, AnAddressThatOnlyBeginsWithTheLogoutPageSignsNobodyOut)
{
    m_double.ServeFile("/leave.html", 200, PageGoingTo(Address("/cl_logout?next=1")), "Content-Type: text/html\r\n");
    Show(new CWebView(Utf8ToCString(Address("/leave.html"))));
    ASSERT_TRUE(PumpUntil([&] { return m_view->GetLocationURL() == Utf8ToCString(Address("/cl_logout?next=1")); }));
    EXPECT_EQ(0, m_signOut.m_logouts);
}

TEST_F(WebView, AScriptMessageBoxShowsNothingAndTheScriptGoesOn)
{
    m_double.ServeFile("/alert.html", 200,
        Page("before",
            "<script>alert('hello'); var ok = confirm('sure?'); document.title = ok ? 'confirmed' : 'after';</script>"),
        "Content-Type: text/html\r\n");
    Show(new CWebView(Utf8ToCString(Address("/alert.html"))));
    EXPECT_TRUE(ShowsPage("after"));
}

// The service's pages script the components registered as safe for scripting: here the upload control, built
// and registered into a registry of the test's own.
class WebViewComponents : public WebView {
protected:
    void SetUp() override
    {
        WebView::SetUp();
        ASSERT_EQ(m_library.Load(Utf8ToCString(MLT_UPLOAD_LIBRARY_PATH)), S_OK) << m_library.Error();
        ASSERT_EQ(m_library.RegisterServer(), S_OK);
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Mirelto\\MltWebUpload"), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue(u"ServiceHost", u"127.0.0.1"), ERROR_SUCCESS);
    }

    void TearDown() override
    {
        WebView::TearDown();
        CoFreeUnusedLibraries();
    }

    std::vector<std::string> Boxes() const { return mlt::gui::ReadMessageBoxLog(WideToUtf8(m_boxes.File(u"boxes"))); }

    mlt::test::CTempRegistry m_registry;
    CServerLibrary m_library;
    mlt::test::CTempFolder m_boxes;
    mlt::test::CScopedEnvironment m_boxLog{"MLT_MESSAGE_BOX_LOG", WideToUtf8(m_boxes.File(u"boxes"))};
};

// A data address of the page, every byte but the unreserved ones escaped, as the engine writes it.
std::string DataAddress(const std::string& page)
{
    std::string address = "data:text/html;charset=utf-8,";
    for (const char ch : page) {
        const auto byte = static_cast<unsigned char>(ch);
        if (std::isalnum(byte) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            address += ch;
            continue;
        }
        constexpr char kDigits[] = "0123456789ABCDEF";
        address += {'%', kDigits[byte >> 4], kDigits[byte & 0xF]};
    }
    return address;
}

// The script of a page that asks for the upload control and says in its title what came of it; a page that may
// not have it is told so.
constexpr const char* kControlScript
    = "<script>try { mltCreateObject('MLTWEBUPLOAD.MltWebUploadCtrl.1').then(c => c.ShowUI())"
      ".then(() => { document.title = 'shown'; }, e => { document.title = 'refused'; }); }"
      " catch (e) { document.title = 'refused'; }</script>";

// Only the service's own pages get the control: nobody is signed in, so the control tells the user so in the
// program's own message box. Another site's page, a data page and a folder page, all shown because the program
// asked for them, get nothing.
TEST_F(WebViewComponents, OnlyTheServicePagesScriptTheComponents)
{
    const std::string page = Page("waiting", kControlScript);
    m_double.ServeFile("/control.html", 200, page, "Content-Type: text/html\r\n");
    const mlt::test::CTempFolder folder;
    mlt::test::WriteFileBytes(folder.File(u"control.html"), page);
    struct Case {
        const char* name;
        CString address;
        const char* title;
    };
    const Case cases[] = {
        {"a service page", Utf8ToCString(Address("/control.html")), "shown"},
        {"another site", Utf8ToCString(Address("/control.html", "localhost")), "refused"},
        {"a data page", Utf8ToCString(DataAddress(page)), "refused"},
        {"a folder page", CHtmlView::ServeFolderPage(u"components", folder.Path(), u"control.html"), "refused"},
    };
    Show(new CWebView());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view->NavigateTo(c.address);
        EXPECT_TRUE(ShowsPage(c.title)) << WideToUtf8(m_view->GetLocationName());
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{"没有获得用户信息，请登陆。"});
}

// A frame of another site inside a service page finds no way to the components: the channel's transport is
// the top page's alone.
TEST_F(WebViewComponents, AFrameOfAnotherSiteFindsNoChannel)
{
    m_double.ServeFile("/frame.html", 200,
        Page("frame",
            "<script>parent.postMessage(typeof qt !== 'undefined' && qt.webChannelTransport ? 'channel' : 'none',"
            " '*');</script>"),
        "Content-Type: text/html\r\n");
    m_double.ServeFile("/framed.html", 200,
        Page("waiting",
            "<script>addEventListener('message', e => { document.title = 'frame: ' + e.data; });</script>"
            "<iframe src='"
                + Address("/frame.html", "localhost") + "'></iframe>"),
        "Content-Type: text/html\r\n");
    Show(new CWebView(Utf8ToCString(Address("/framed.html"))));
    EXPECT_TRUE(PumpUntil([&] { return WideToUtf8(m_view->GetLocationName()).starts_with("frame: "); }));
    EXPECT_EQ(WideToUtf8(m_view->GetLocationName()), "frame: none");
}

} // namespace
