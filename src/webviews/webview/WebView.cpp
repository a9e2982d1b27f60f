#include "WebView.h"

#include "MessageDlg.h"
#include "ServiceAddress.h"
#include "ShellExecute.h"
#include "Unicode.h"
#include "WebAddress.h"
#include "WebServiceEndpoints.h"

namespace {

ISignOut* g_signOut = nullptr;

constexpr DWORD kWebViewHostFlags
    = DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_OPENNEWWIN;

// The program's message box kinds: OK alone, and OK and Cancel answered as Yes and No.
constexpr UINT kOkBox = 0;
constexpr UINT kOkCancelBox = 4;

std::string ServiceWebHostAddress()
{
    return ServiceScheme(g_serviceScheme) + "://" + g_serviceWebHost;
}

bool IsServicePage(const std::string& address)
{
    return IsAddressUnderHost(address, WebAddressHost(ServiceWebHostAddress()));
}

// The user's browser shows what is not the service's; it is asked for http(s) addresses alone.
void OpenInUsersBrowser(const std::string& address)
{
    if (WebAddressHost(address).empty())
        return;
    const CString target = Utf8ToCString(address);
    SHELLEXECUTEINFOW info;
    info.lpVerb = u"open";
    info.lpFile = target;
    ShellExecuteExW(&info);
}

} // namespace

void SetSignOut(ISignOut* signOut)
{
    g_signOut = signOut;
}

IMPLEMENT_DYNCREATE(CWebView, CHtmlView)

CWebView::CWebView() : m_address(u"about:blank") {}

CWebView::CWebView(LPCTSTR url) : m_address(url) {}

void CWebView::OnInitialUpdate()
{
    SetRegisterAsDropTarget(FALSE);
    Navigate(m_address);
    SetHostFlags(kWebViewHostFlags);
}

void CWebView::NavigateTo(LPCTSTR url)
{
    m_address = url;
    Navigate(m_address);
}

void CWebView::NavigateWithForm(LPCTSTR url, const std::vector<BYTE>& form)
{
    m_address = url;
    NavigatePostedForm(m_address, form);
}

void CWebView::Reload()
{
    Navigate(m_address);
}

void CWebView::SetHostFlags(DWORD bits)
{
    m_site.SetHostFlags(m_site.GetHostFlags() | bits);
}

CString CWebView::LogoutPageAddress()
{
    return Utf8ToCString(ServiceWebHostAddress() + "/cl_logout");
}

void CWebView::OnBeforeNavigate2(LPCTSTR url, DWORD flags, LPCTSTR, std::vector<BYTE>&, LPCTSTR, BOOL* cancel)
{
    const CString address(url);
    // Only the page itself: an address that merely begins with it (a query) signs nobody out.
    if (address == LogoutPageAddress() && g_signOut)
        g_signOut->Logout();
    if (address == m_address || address == u"about:blank")
        return;
    const std::string utf8 = WideToUtf8(address);
    if (IsServicePage(utf8))
        return;
    *cancel = TRUE;
    // A page's script on its own never starts the user's browser.
    if (flags & kNavigationStartedByUser)
        OpenInUsersBrowser(utf8);
}

DWORD CWebView::OnGetHostFlags()
{
    return m_site.GetHostFlags();
}

BOOL CWebView::OnShowContextMenu(CPoint)
{
    return m_site.ShowContextMenu();
}

BOOL CWebView::OnShowMessage(LPCTSTR, UINT)
{
    return TRUE; // a page's script message boxes show nothing
}

BOOL CWebView::OnAllowComponents(LPCTSTR url)
{
    return IsServicePage(WideToUtf8(url));
}

LRESULT CWebView::OnShowComponentMessage(LPCTSTR text, LPCTSTR, UINT type)
{
    // A component's boxes look and answer as the program's own.
    if ((type & ~MB_ICONMASK) == MB_OKCANCEL)
        return RunMessageDlg(text, kOkCancelBox) == IDYES ? IDOK : IDCANCEL;
    RunMessageDlg(text, kOkBox);
    return IDOK;
}
