/*
 * Runs one upload visit for the web page that hosts the control. ShowUI checks the page's address,
 * takes the user from the page's cookies, reads the browser's proxy and then opens the panel as a
 * modal dialog. The user, the authentication string and the proxy are left in globals, which are
 * filled before the panel opens. Address and cookies are both reached through the client site, so
 * until the host has called SetClientSite, ShowUI refuses to run.
 */
#include "MltWebUploadCtrl.h"

#include "BrowserProxy.h"
#include "MltWebUploadModule.h"
#include "PageCookies.h"
#include "ProxySettings.h"
#include "StringTable.h"
#include "Unicode.h"
#include "UploadGlobals.h"
#include "UploadPageCheck.h"
#include "UploadPanelDlg.h"
#include "UploadResources.h"
#include "UploadSettings.h"
#include "WebAddress.h"
#include "WindowSystem.h"

#include <cstdio>

extern const std::u16string_view kMltWebUploadScript;

namespace {

constexpr UINT kUserTypeNameString = 1;
constexpr UINT kNoUserInformationString = 260;
constexpr const char16_t* kMessageBoxTitle = u"Mirelto";

// Ends the visit's page check however ShowUI leaves. The page is read on its own thread, also for the upload
// worker.
class CVisitPageCheck {
public:
    explicit CVisitPageCheck(const CMltWebUploadCtrl& control)
    {
        // The stored function refers to the control without keeping it alive, so it must be
        // withdrawn before the control can go; the destructor does that.
        SetUploadPageCheck(
            [&control] { return mlt::gui::CallOnUiThread([&control] { return control.IsPageTrusted(); }); });
    }
    // A copy's destructor would end the check while the visit is still running.
    CVisitPageCheck(const CVisitPageCheck&) = delete;
    CVisitPageCheck& operator=(const CVisitPageCheck&) = delete;
    ~CVisitPageCheck() { SetUploadPageCheck({}); }
};

} // namespace

HRESULT CMltWebUploadCtrl::UpdateRegistry(BOOL registering)
{
    return UpdateClassRegistry(kMltWebUploadScript, kUserTypeNameString, registering);
}

HRESULT CMltWebUploadCtrl::ShowUI()
{
    // A page of another site must not reach the user's account, pictures or catalogue through the control.
    if (!IsPageTrusted())
        return E_ACCESSDENIED;
    // The visit ends here without a user, yet the page gets S_OK: the user has been told, and
    // nothing failed.
    if (BuildAuthString() == kNoUserSignedIn) {
        ShowMessage(UploadControlStringTable().Load(kNoUserInformationString), MB_OK);
        return S_OK;
    }
    ReadProxySetting();
    // A host without a window system cannot show the panel: the page learns so.
    if (!mlt::gui::IsWindowSystemRunning())
        return E_FAIL;
    // These locals are destroyed in reverse order: the panel first, then the resources, and the
    // page check last, so the check stays in place for as long as the panel exists.
    const CVisitPageCheck pageCheck(*this);
    const CUploadResourceScope resources;
    CUploadPanelDlg panel([this](const CString& text, UINT type) { return ShowMessage(text, type); });
    // Only -1 counts as a failure. However the user leaves the panel, the page gets S_OK.
    return panel.DoModal() == -1 ? E_FAIL : S_OK;
}

// Detach hands the string over, so the caller has to free it.
HRESULT CMltWebUploadCtrl::GetVersion(BSTR* version)
{
    if (!version)
        return E_POINTER;
    *version = CComBSTR(Utf8ToCString(kControlVersion).View()).Detach();
    return S_OK;
}

HRESULT CMltWebUploadCtrl::SetClientSite(IOleClientSite* site)
{
    m_site = site;
    return S_OK;
}

HRESULT CMltWebUploadCtrl::GetClientSite(IOleClientSite** site)
{
    if (!site)
        return E_POINTER;
    *site = m_site;
    // The caller gets a reference of its own to release. Without a site it gets null, still with
    // S_OK.
    if (m_site)
        m_site->AddRef();
    return S_OK;
}

// Goes from the site to its container and asks that for the HTML document, so a host whose
// container is something else gives an error.
HRESULT CMltWebUploadCtrl::GetDocument(CComPtr<IHTMLDocument2>& document) const
{
    if (!m_site)
        return E_UNEXPECTED;
    CComPtr<IOleContainer> container;
    if (const HRESULT hr = m_site->GetContainer(container.Receive()); FAILED(hr))
        return hr;
    return container.QueryInterface(document);
}

HRESULT CMltWebUploadCtrl::ReadDocumentCookie()
{
    CComPtr<IHTMLDocument2> document;
    if (const HRESULT hr = GetDocument(document); FAILED(hr))
        return hr;
    CComBSTR cookie;
    if (const HRESULT hr = document->get_cookie(cookie.Receive()); FAILED(hr))
        return hr;
    m_cookieText = WideToUtf8(cookie.View());
    return S_OK;
}

std::string CMltWebUploadCtrl::GetCookieValue(std::string_view key) const
{
    return CookieValue(m_cookieText, key);
}

int CMltWebUploadCtrl::BuildAuthString()
{
    ReadDocumentCookie();
    g_userId = GetCookieValue(" uuid=");
    // Only the user id decides whether someone is signed in. Without one, g_authString is not
    // touched.
    if (g_userId.empty())
        return kNoUserSignedIn;
    g_authString = "timezone=" + GetCookieValue(" timezone=") + "; uuid=" + g_userId
        + "; domain=" + GetCookieValue(" domain=") + "; nickName=" + GetCookieValue(" nickName=")
        + "; rHash=" + GetCookieValue(" rHash=") + "; wHash=" + GetCookieValue(" wHash=");
    return kAuthStringBuilt;
}

void CMltWebUploadCtrl::ReadProxySetting()
{
    // Cleared first and set again only after server and port are filled in, so each early return
    // means no proxy.
    g_proxyUse = 0;
    const std::optional<std::string> text = QueryBrowserProxyText();
    if (!text)
        return;
    const std::optional<ProxyAddress> proxy = ParseBrowserProxyText(*text);
    if (!proxy)
        return;
    // A host name longer than the buffer is cut, and the text is always ended with a zero.
    std::snprintf(g_proxyServer, sizeof g_proxyServer, "%s", proxy->host.c_str());
    g_proxyPort = proxy->port;
    g_proxyUse = 1;
}

bool CMltWebUploadCtrl::IsPageTrusted() const
{
    CComPtr<IHTMLDocument2> document;
    CComBSTR address;
    // A missing site, document or address counts as a page from elsewhere. get_URL is called only
    // once GetDocument has succeeded.
    if (FAILED(GetDocument(document)) || FAILED(document->get_URL(address.Receive())))
        return false;
    return IsAddressUnderHost(WideToUtf8(address.View()), GetServiceHost());
}

LRESULT CMltWebUploadCtrl::ShowMessage(const CString& text, UINT type) const
{
    CComPtr<IDocHostShowUI> showUI;
    // A host that cannot show messages answers IDOK at once, and the text is not shown.
    if (!m_site || FAILED(m_site.QueryInterface(showUI)))
        return IDOK;
    // Copies, because the host's ShowMessage is given writable character pointers.
    std::u16string shown = text.Str();
    std::u16string title = kMessageBoxTitle;
    // Remains the answer if the host's call sets none.
    LRESULT pressed = IDOK;
    showUI->ShowMessage(g_activePanel, shown.data(), title.data(), type, nullptr, 0, &pressed);
    return pressed;
}
