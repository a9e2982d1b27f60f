/*
 * Joins a web page to the components its script may use. Impl registers the host object on a web
 * channel, injects the creation script, and is itself the document that component sites ask for
 * cookies, address and message boxes. Each trust check reads the page's current address, so the
 * answer changes as the page moves on. When a load starts, the host lets the components go.
 */
#include "PageBridge.h"

#include "CookieJar.h"
#include "DialogResults.h"
#include "HostObject.h"
#include "PageScript.h"

#include <QMessageBox>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace mlt::page_bridge {

namespace {

CString FromQString(const QString& text)
{
    return CString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int>(text.size()));
}

QString ToQString(const CString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.GetString()), text.GetLength());
}

QWebEngineScript CreateObjectScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("mltCreateObject"));
    script.setSourceCode(PageScriptSource());
    // Runs before the page's own scripts, and in their world, since a function set on window in an
    // isolated world would be invisible to them.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

struct CPageBridge::Impl final : IPageDocument {
    // The host receives this object and a callback into it while members are still being built, so
    // its constructor may only store them.
    Impl(QWebEnginePage& shownPage, PageTrust pageTrust, ComponentMessageBox componentMessageBox)
        : page(shownPage),
          trust(std::move(pageTrust)),
          messageBox(std::move(componentMessageBox)),
          script(CreateObjectScript()),
          host(*this, [this] { return IsPageTrusted(); })
    {
        cookies.Follow(*page.profile()->cookieStore());
        channel.registerObject(QStringLiteral("mltHost"), &host);
        page.scripts().insert(script);
        // Every page finds the host object, which serves trusted pages alone and asks again at every call; the
        // components of a page live as long as the page.
        page.setWebChannel(&channel);
        QObject::connect(&page, &QWebEnginePage::loadStarted, &host, [this] { host.ReleaseObjects(); });
    }

    ~Impl()
    {
        // The components go first, while the page and the rest of this object can still serve
        // whatever they call on the way out.
        host.ReleaseObjects();
        page.setWebChannel(nullptr);
        // The script is found by comparison with the inserted one, which is why a copy is kept as
        // a member.
        page.scripts().remove(script);
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    bool IsPageTrusted() const { return trust(page.url()); }

    QString CookieText() const { return cookies.DocumentCookie(page.url()); }

    CString DocumentCookie() const override { return FromQString(CookieText()); }
    CString DocumentAddress() const override { return FromQString(page.url().toString(QUrl::FullyEncoded)); }
    LRESULT ShowMessage(const CString& text, const CString& caption, DWORD type) override
    {
        return messageBox(text, caption, type);
    }

    QWebEnginePage& page;
    PageTrust trust;
    ComponentMessageBox messageBox;
    QWebEngineScript script;
    // Declared before the host, so it is destroyed after it.
    CCookieJar cookies;
    CHostObject host;
    QWebChannel channel;
};

CPageBridge::CPageBridge(QWebEnginePage& page, PageTrust trust, ComponentMessageBox messageBox)
    : m_impl(std::make_unique<Impl>(page, std::move(trust), std::move(messageBox)))
{}

CPageBridge::~CPageBridge() = default;

bool CPageBridge::IsPageTrusted() const
{
    return m_impl->IsPageTrusted();
}

QString CPageBridge::DocumentCookie() const
{
    return m_impl->CookieText();
}

LRESULT ShowPlainMessageBox(QWidget* owner, const CString& text, const CString& caption, DWORD type)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    // The icon is a value within the mask and not a single bit: a warning is 0x30 and an error
    // 0x10, so testing the error bit alone would match both. Other icons, such as the question
    // mark, show as information.
    if ((type & MB_ICONMASK) == MB_ICONWARNING)
        icon = QMessageBox::Warning;
    else if ((type & MB_ICONMASK) == MB_ICONERROR)
        icon = QMessageBox::Critical;
    QMessageBox box(icon, ToQString(caption), ToQString(text), QMessageBox::Ok, owner);
    box.exec();
    // The buttons named in the type are not read, so the answer is the same however the box is
    // closed.
    return IDOK;
}

} // namespace mlt::page_bridge
