/*
 * Shows web pages in a view and decides by host name where they may go and which of them may
 * script components. Navigation of the top page passes through the confined page, which accepts
 * the service's host and the other allowed hosts; the bridge asks separately whether an address is
 * under the service's host alone. Page, bridge and host share one Impl, whose settings they read,
 * and which takes them down in a fixed order.
 */
#include "PageHost.h"

#include "PageBridge.h"
#include "UiThread.h"
#include "Unicode.h"
#include "WebAddress.h"

#include <algorithm>

#include <QCoreApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace mlt::page_host {

namespace {

// A page that goes only where the host allows: the top page to an http(s) address under an allowed host.
// Addresses of schemes the engine does not know are never handed to the desktop, clicked or not.
class CConfinedPage : public QWebEnginePage {
public:
    CConfinedPage(const PageHostSettings& settings, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent),
          m_settings(settings)
    {
        // The constructor's parameter hides the method of the same name, hence "this->".
        this->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // Only the top page is held to the allowed hosts; frames inside it load from wherever they
        // name.
        if (!isMainFrame)
            return true;
        const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
        if (IsAddressUnderHost(address, m_settings.serviceHost))
            return true;
        return std::any_of(m_settings.otherHosts.begin(), m_settings.otherHosts.end(),
            [&address](const std::string& host) { return IsAddressUnderHost(address, host); });
    }

private:
    // A reference to the settings in Impl, which must outlive the page; ~Impl deletes the page in
    // its body, before the members go.
    const PageHostSettings& m_settings;
};

} // namespace

void InstallUiThreadPump(std::function<void()> alsoDeliver)
{
    RegisterUiThread();
    // The user's clicks and keys wait until the component is done, as on a busy page.
    SetUiThreadPump([alsoDeliver = std::move(alsoDeliver)] {
        // The caller's deliveries come first in each turn of the pump, then the events of Qt.
        if (alsoDeliver)
            alsoDeliver();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

// The order of the members matters: they are initialised in this order, and the profile's
// initialiser reads settings, which must already hold the moved values. On the way out the profile
// goes after the page and view that use it.
struct CPageHost::Impl {
    Impl(PageHostSettings hostSettings, QWidget* parent)
        : settings(std::move(hostSettings)),
          profile(settings.profileName.empty() ? new QWebEngineProfile()
                                               : new QWebEngineProfile(QString::fromStdString(settings.profileName))),
          view(new QWebEngineView(parent))
    {
        // The page is given its profile here, so the profile must exist first; the view is its
        // parent.
        auto* page = new CConfinedPage(settings, profile.get(), view.get());
        view->setPage(page);
        bridge = std::make_unique<page_bridge::CPageBridge>(
            *page, [this](const QUrl& address) { return IsTrusted(address); },
            [this](const CString& text, const CString& caption, DWORD type) -> LRESULT {
                // The handler is looked up at each box, not when the bridge is made, so one set
                // later takes effect, and an empty one brings the standard box back.
                if (messageBox)
                    return messageBox(WideToUtf8(text), WideToUtf8(caption), type);
                return page_bridge::ShowPlainMessageBox(view.get(), text, caption, type);
            });
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    ~Impl()
    {
        // The bridge goes first, as it was built on the page. The page must go before its profile,
        // which the web engine requires, and it is deleted while the view can still name it.
        bridge.reset();
        delete view->page();
        view.reset();
    }

    // Looks at the service's host only: a page of one of the other hosts is shown but gets no
    // components.
    bool IsTrusted(const QUrl& address) const
    {
        return IsAddressUnderHost(address.toString(QUrl::FullyEncoded).toStdString(), settings.serviceHost);
    }

    PageHostSettings settings;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<QWebEngineView> view;
    std::unique_ptr<page_bridge::CPageBridge> bridge;
    MessageBoxHandler messageBox;
};

CPageHost::CPageHost(PageHostSettings settings, QWidget* parent)
    : m_impl(std::make_unique<Impl>(std::move(settings), parent))
{}

// Defined here because the unique_ptr needs the complete Impl to delete it; in the header it is
// only declared.
CPageHost::~CPageHost() = default;

QWebEngineView* CPageHost::View() const
{
    return m_impl->view.get();
}

const PageHostSettings& CPageHost::Settings() const
{
    return m_impl->settings;
}

// Starts the load and returns; whether it succeeded is told later by the page's loadFinished
// signal.
void CPageHost::Open(const std::string& address)
{
    m_impl->view->setUrl(QUrl(QString::fromStdString(address)));
}

std::string CPageHost::Address() const
{
    return m_impl->view->page()->url().toString(QUrl::FullyEncoded).toStdString();
}

bool CPageHost::IsPageTrusted() const
{
    return m_impl->bridge->IsPageTrusted();
}

std::string CPageHost::DocumentCookie() const
{
    return m_impl->bridge->DocumentCookie().toStdString();
}

void CPageHost::SetMessageBoxHandler(MessageBoxHandler handler)
{
    m_impl->messageBox = std::move(handler);
}

} // namespace mlt::page_host
