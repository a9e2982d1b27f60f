#include "PageHost.h"

#include "CookieJar.h"
#include "HostObject.h"
#include "PageScript.h"
#include "UiThread.h"
#include "Unicode.h"
#include "WebAddress.h"

#include <algorithm>

#include <QCoreApplication>
#include <QMessageBox>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace mlt::page_host {

namespace {

long StandardMessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned type)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    if ((type & MB_ICONMASK) == MB_ICONWARNING)
        icon = QMessageBox::Warning;
    else if ((type & MB_ICONMASK) == MB_ICONERROR)
        icon = QMessageBox::Critical;
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok, owner);
    box.exec();
    return IDOK;
}

CString ToCString(const QString& text)
{
    return CString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int>(text.size()));
}

// A page that goes only where the host allows: the top page to an http(s) address under an allowed host.
// Addresses of schemes the engine does not know are never handed to the desktop, clicked or not.
class CConfinedPage : public QWebEnginePage {
public:
    CConfinedPage(const PageHostSettings& settings, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent),
          m_settings(settings)
    {
        this->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
        if (IsAddressUnderHost(address, m_settings.serviceHost))
            return true;
        return std::any_of(m_settings.otherHosts.begin(), m_settings.otherHosts.end(),
            [&address](const std::string& host) { return IsAddressUnderHost(address, host); });
    }

private:
    const PageHostSettings& m_settings;
};

} // namespace

void InstallUiThreadPump(std::function<void()> alsoDeliver)
{
    RegisterUiThread();
    // The user's clicks and keys wait until the component is done, as on a busy page.
    SetUiThreadPump([alsoDeliver = std::move(alsoDeliver)] {
        if (alsoDeliver)
            alsoDeliver();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

struct CPageHost::Impl final : IPageDocument {
    Impl(PageHostSettings hostSettings, QWidget* parent)
        : settings(std::move(hostSettings)),
          profile(settings.profileName.empty() ? new QWebEngineProfile()
                                               : new QWebEngineProfile(QString::fromStdString(settings.profileName))),
          view(new QWebEngineView(parent)),
          host(*this, [this] { return IsPageTrusted(); })
    {
        auto* page = new CConfinedPage(settings, profile.get(), view.get());
        view->setPage(page);
        cookies.Follow(*profile->cookieStore());
        channel.registerObject(QStringLiteral("mltHost"), &host);

        QWebEngineScript script;
        script.setName(QStringLiteral("mltCreateObject"));
        script.setSourceCode(PageScriptSource());
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        page->scripts().insert(script);

        // Every page finds the host object, which serves trusted pages alone and asks again at every call; the
        // components of a page live as long as the page.
        page->setWebChannel(&channel);
        QObject::connect(page, &QWebEnginePage::loadStarted, [this] { host.ReleaseObjects(); });
    }

    ~Impl()
    {
        host.ReleaseObjects();
        view->page()->setWebChannel(nullptr);
        delete view->page();
        view.reset();
    }

    QString PageAddress() const { return view->page()->url().toString(QUrl::FullyEncoded); }

    bool IsPageTrusted() const { return IsAddressUnderHost(PageAddress().toStdString(), settings.serviceHost); }

    CString DocumentCookie() const override { return ToCString(cookies.DocumentCookie(view->page()->url())); }
    CString DocumentAddress() const override { return ToCString(PageAddress()); }
    LRESULT ShowMessage(const CString& text, const CString& caption, DWORD type) override
    {
        if (messageBox)
            return messageBox(WideToUtf8(text), WideToUtf8(caption), type);
        return StandardMessageBox(view.get(), WideToUtf8(text), WideToUtf8(caption), type);
    }

    PageHostSettings settings;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<QWebEngineView> view;
    CCookieJar cookies;
    CHostObject host;
    QWebChannel channel;
    MessageBoxHandler messageBox;
};

CPageHost::CPageHost(PageHostSettings settings, QWidget* parent)
    : m_impl(std::make_unique<Impl>(std::move(settings), parent))
{}

CPageHost::~CPageHost() = default;

QWebEngineView* CPageHost::View() const
{
    return m_impl->view.get();
}

const PageHostSettings& CPageHost::Settings() const
{
    return m_impl->settings;
}

void CPageHost::Open(const std::string& address)
{
    m_impl->view->setUrl(QUrl(QString::fromStdString(address)));
}

std::string CPageHost::Address() const
{
    return m_impl->PageAddress().toStdString();
}

bool CPageHost::IsPageTrusted() const
{
    return m_impl->IsPageTrusted();
}

std::string CPageHost::DocumentCookie() const
{
    return WideToUtf8(m_impl->DocumentCookie());
}

void CPageHost::SetMessageBoxHandler(MessageBoxHandler handler)
{
    m_impl->messageBox = std::move(handler);
}

} // namespace mlt::page_host
