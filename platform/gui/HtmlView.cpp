#include "HtmlView.h"

#include "DialogResults.h"
#include "MessageMap.h"
#include "PageBridge.h"
#include "impl/Hosted.h"
#include "impl/QtConvert.h"
#include "impl/Window.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickWidget>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <chrono>
#include <map>

#include <unistd.h>

// The view's protected hooks, for the browser's page and widget.
struct CHtmlViewHooks {
    static BOOL BeforeNavigate(CHtmlView& view, const QUrl& url, DWORD flags)
    {
        BOOL cancel = FALSE;
        std::vector<BYTE> postedData;
        const CString address = mlt::gui::impl::FromQString(url.toString(QUrl::FullyEncoded));
        view.OnBeforeNavigate2(address, flags, u"", postedData, u"", &cancel);
        return cancel;
    }
    static DWORD HostFlags(CHtmlView& view) { return view.OnGetHostFlags(); }
    static BOOL ContextMenu(CHtmlView& view, CPoint point) { return view.OnShowContextMenu(point); }
    static BOOL Message(CHtmlView& view, const QString& text, UINT type)
    {
        return view.OnShowMessage(mlt::gui::impl::FromQString(text), type);
    }
    static bool AllowComponents(CHtmlView& view, const QUrl& url)
    {
        return view.OnAllowComponents(mlt::gui::impl::FromQString(url.toString(QUrl::FullyEncoded))) != FALSE;
    }
    static LRESULT ComponentMessage(CHtmlView& view, const CString& text, const CString& caption, DWORD type)
    {
        return view.OnShowComponentMessage(text, caption, type);
    }
};

namespace {

constexpr char kFolderScheme[] = "mltfolder";
// Larger files of a served folder are refused: the folder holds small pages and their pictures.
constexpr qint64 kMaxFolderFileBytes = qint64{16} << 20;

// The sites of folder pages and their folders, on the user-interface thread.
std::map<QString, QString>& ServedFolders()
{
    static std::map<QString, QString> folders;
    return folders;
}

// Answers a folder page's requests with the files of its site's folder, named plainly: no path, no link, nothing
// too large, nothing but reading.
class CFolderPageHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        const auto folder = ServedFolders().find(url.host());
        const QString name = url.path(QUrl::FullyDecoded).mid(1);
        if (job->requestMethod() != "GET" || folder == ServedFolders().end() || !IsPlainName(name)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString path = folder->second + u'/' + name;
        const QFileInfo file(path);
        auto* device = new QFile(path, job);
        if (file.isSymLink() || !file.isFile() || file.size() > kMaxFolderFileBytes
            || !device->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply(QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toUtf8(), device);
    }

private:
    static bool IsPlainName(const QString& name)
    {
        return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
            && !name.contains(QChar(0));
    }
};

// Before the engine's first start: the web engine refuses to start for the superuser unless told to go without
// its sandbox, which cannot work for root anyway (a program run as root, in a container or by hand, says so);
// and the folder pages' scheme is known to the engine only when registered before it starts.
void PrepareTheEngine()
{
    static const bool prepared = [] {
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (::geteuid() == 0 && !flags.contains("--no-sandbox"))
            qputenv(
                "QTWEBENGINE_CHROMIUM_FLAGS", flags.isEmpty() ? QByteArray("--no-sandbox") : flags + " --no-sandbox");
        QWebEngineUrlScheme scheme(kFolderScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        QWebEngineUrlScheme::registerScheme(scheme);
        return true;
    }();
    static_cast<void>(prepared);
}

// Once the engine runs: the folder pages' requests go to their handler.
void InstallFolderPageHandler()
{
    static const bool installed = [] {
        QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
        profile->installUrlSchemeHandler(kFolderScheme, new CFolderPageHandler(profile));
        return true;
    }();
    static_cast<void>(installed);
}

// The user's clicks and keys on the page, which no script can make: only a navigation they start may leave the
// view for the user's browser. Each lets one link be followed soon after it, as browsers let a page open one
// pop-up for a click; a navigation so started carries over to the redirects that continue it.
class CUserGestures {
public:
    void Note(const QEvent& event)
    {
        if (IsGesture(event)) {
            m_at = Clock::now();
            m_unused = true;
        }
    }

    // Whether the user started the navigation of the top page about to be answered.
    bool StartedByUser(QWebEnginePage::NavigationType type)
    {
        if (type == QWebEnginePage::NavigationTypeRedirect)
            return m_redirectsCarryOn;
        if (type != QWebEnginePage::NavigationTypeLinkClicked || !m_unused || Clock::now() - m_at > kLifetime)
            return false;
        m_unused = false;
        return true;
    }
    // The view's answer to the navigation: only one the user started, and which goes on, hands its start on.
    void Answered(bool startedByUser, bool cancelled) { m_redirectsCarryOn = startedByUser && !cancelled; }
    void LoadEnded() { m_redirectsCarryOn = false; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kLifetime = std::chrono::seconds(5);

    static bool IsGesture(const QEvent& event)
    {
        if (event.type() == QEvent::MouseButtonRelease)
            return static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
        if (event.type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<const QKeyEvent&>(event).key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }

    Clock::time_point m_at;
    bool m_unused = false;
    bool m_redirectsCarryOn = false;
};

// The page asks the view before the top page goes anywhere, before a script's message box shows and before
// its script creates or calls a component. Frames inside a page load as the page asks. No page reads local
// files, nor, being local, other sites.
class CHtmlViewPage : public QWebEnginePage {
public:
    CHtmlViewPage(CHtmlView& view, CUserGestures& gestures, QObject* parent)
        : QWebEnginePage(parent),
          m_view(view),
          m_gestures(gestures),
          m_bridge(
              *this, [&view](const QUrl& url) { return CHtmlViewHooks::AllowComponents(view, url); },
              [&view](const CString& text, const CString& caption, DWORD type) {
                  return CHtmlViewHooks::ComponentMessage(view, text, caption, type);
              })
    {
        settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        const bool startedByUser = m_gestures.StartedByUser(type);
        const BOOL cancelled
            = CHtmlViewHooks::BeforeNavigate(m_view, url, startedByUser ? kNavigationStartedByUser : 0);
        m_gestures.Answered(startedByUser, cancelled != FALSE);
        return !cancelled;
    }

    void javaScriptAlert(const QUrl& origin, const QString& text) override
    {
        if (!CHtmlViewHooks::Message(m_view, text, MB_OK | MB_ICONWARNING))
            QWebEnginePage::javaScriptAlert(origin, text);
    }

    bool javaScriptConfirm(const QUrl& origin, const QString& text) override
    {
        if (CHtmlViewHooks::Message(m_view, text, MB_OKCANCEL | MB_ICONQUESTION))
            return false;
        return QWebEnginePage::javaScriptConfirm(origin, text);
    }

    bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value, QString* result) override
    {
        if (CHtmlViewHooks::Message(m_view, text, MB_OKCANCEL))
            return false;
        return QWebEnginePage::javaScriptPrompt(origin, text, value, result);
    }

private:
    CHtmlView& m_view;
    CUserGestures& m_gestures;
    mlt::page_bridge::CPageBridge m_bridge;
};

// The engine takes the input in a child widget of the view, made with the page's first load: the view watches it
// there for the user's gestures.
class CHtmlViewWidget : public QWebEngineView {
public:
    CHtmlViewWidget(CHtmlView& view, CUserGestures& gestures) : m_view(view), m_gestures(gestures) {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
        }
        return QWebEngineView::event(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        m_gestures.Note(*event);
        return QWebEngineView::eventFilter(watched, event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        const QPoint at = event->globalPos();
        if (CHtmlViewHooks::ContextMenu(m_view, CPoint(at.x(), at.y())))
            event->accept();
        else
            QWebEngineView::contextMenuEvent(event);
    }

private:
    CHtmlView& m_view;
    CUserGestures& m_gestures;
};

// Until a page is asked for, the browser window shows a blank placeholder: the web engine costs its processes and
// a good part of a second, and a window such as the main window's left panel may never show a page. The placeholder
// carries a hidden texture-drawn child so that the top-level window is made for such children from the start; the
// engine's view then joins it without the window system's window being made anew, which would lose its keyboard
// focus and anything that knows it by its id.
QWidget* MakeBlankPlaceholder()
{
    auto* placeholder = new QWidget;
    placeholder->setAutoFillBackground(true);
    QPalette palette = placeholder->palette();
    palette.setColor(QPalette::Window, Qt::white);
    placeholder->setPalette(palette);
    (new QQuickWidget(placeholder))->hide();
    return placeholder;
}

bool IsBlankAddress(LPCTSTR url)
{
    return CString(url) == u"about:blank";
}

} // namespace

struct CHtmlView::Browser {
    QPointer<QWebEngineView> view;
    QPointer<QWidget> placeholder;
    CUserGestures gestures;
    bool busy = false;
    bool acceptsDrops = true;
};

IMPLEMENT_DYNAMIC(CHtmlView, CView)

BEGIN_MESSAGE_MAP(CHtmlView, CView)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CHtmlView::CHtmlView() : m_browser(std::make_unique<Browser>()) {}

CHtmlView::~CHtmlView()
{
    // The page calls back into this object: it goes first.
    delete m_browser->view.data();
}

BOOL CHtmlView::Create(
    LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void* context)
{
    if (!CView::Create(className, windowName, style | WS_CHILD, rect, parent, id, context))
        return FALSE;
    const mlt::gui::impl::WindowPtr window
        = m_browserWindow.Create(u"MltHostedWidget", nullptr, WS_CHILD | WS_VISIBLE, CRect(), this, AFX_IDW_PANE_FIRST)
        ? mlt::gui::impl::FindWindowPtr(m_browserWindow.GetSafeHwnd())
        : nullptr;
    if (!window) {
        DestroyWindow();
        return FALSE;
    }
    m_browser->placeholder = MakeBlankPlaceholder();
    mlt::gui::impl::Host(*window, m_browser->placeholder);
    CRect client;
    GetClientRect(&client);
    m_browserWindow.MoveWindow(&client);
    return TRUE;
}

QWebEngineView& CHtmlView::StartedBrowser()
{
    if (m_browser->view)
        return *m_browser->view;
    PrepareTheEngine();
    auto* view = new CHtmlViewWidget(*this, m_browser->gestures); // owned by the browser window's widget once hosted
    auto* page = new CHtmlViewPage(*this, m_browser->gestures, view);
    InstallFolderPageHandler();
    view->setPage(page);
    view->setAcceptDrops(m_browser->acceptsDrops);
    m_browser->view = view;
    QObject::connect(page, &QWebEnginePage::loadStarted, view, [this, page] {
        m_browser->busy = true;
        const bool scrollBars = !(OnGetHostFlags() & DOCHOSTUIFLAG_SCROLL_NO);
        page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, scrollBars);
    });
    QObject::connect(page, &QWebEnginePage::loadFinished, view, [this] {
        m_browser->busy = false;
        m_browser->gestures.LoadEnded();
    });
    if (const mlt::gui::impl::WindowPtr window = mlt::gui::impl::FindWindowPtr(m_browserWindow.GetSafeHwnd()))
        mlt::gui::impl::Host(*window, view);
    delete m_browser->placeholder.data();
    return *view;
}

void CHtmlView::Navigate(LPCTSTR url)
{
    if (!m_browser->view && IsBlankAddress(url))
        return; // the placeholder is blank already
    StartedBrowser().setUrl(QUrl(mlt::gui::impl::ToQString(url)));
}

void CHtmlView::NavigatePostedForm(LPCTSTR url, const std::vector<BYTE>& form)
{
    QWebEngineHttpRequest request(QUrl(mlt::gui::impl::ToQString(url)), QWebEngineHttpRequest::Post);
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    // A signed-in page is never taken from a cache.
    request.setHeader("Cache-Control", "no-cache");
    request.setPostData(QByteArray(reinterpret_cast<const char*>(form.data()), static_cast<qsizetype>(form.size())));
    StartedBrowser().load(request);
}

CString CHtmlView::GetLocationURL() const
{
    return m_browser->view ? mlt::gui::impl::FromQString(m_browser->view->url().toString(QUrl::FullyEncoded))
                           : CString(u"about:blank");
}

CString CHtmlView::GetLocationName() const
{
    return m_browser->view ? mlt::gui::impl::FromQString(m_browser->view->title()) : CString();
}

BOOL CHtmlView::GetBusy() const
{
    return m_browser->busy;
}

void CHtmlView::SetRegisterAsDropTarget(BOOL accept)
{
    m_browser->acceptsDrops = accept != FALSE;
    if (m_browser->view)
        m_browser->view->setAcceptDrops(accept != FALSE);
}

CString CHtmlView::ServeFolderPage(LPCTSTR site, LPCTSTR folder, LPCTSTR name)
{
    const QString host = mlt::gui::impl::ToQString(site);
    ServedFolders()[host] = mlt::gui::impl::ToQString(folder);
    QUrl address;
    address.setScheme(QString::fromLatin1(kFolderScheme));
    address.setHost(host);
    address.setPath(u'/' + mlt::gui::impl::ToQString(name));
    return mlt::gui::impl::FromQString(address.toString(QUrl::FullyEncoded));
}

void CHtmlView::OnBeforeNavigate2(LPCTSTR, DWORD, LPCTSTR, std::vector<BYTE>&, LPCTSTR, BOOL*) {}

DWORD CHtmlView::OnGetHostFlags()
{
    return 0;
}

BOOL CHtmlView::OnShowContextMenu(CPoint)
{
    return FALSE;
}

BOOL CHtmlView::OnShowMessage(LPCTSTR, UINT)
{
    return FALSE;
}

BOOL CHtmlView::OnAllowComponents(LPCTSTR)
{
    return FALSE;
}

LRESULT CHtmlView::OnShowComponentMessage(LPCTSTR text, LPCTSTR caption, UINT type)
{
    return mlt::page_bridge::ShowPlainMessageBox(m_browser->view, text, caption, type);
}

void CHtmlView::OnDraw(CDC*) {}

void CHtmlView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    if (m_browserWindow.GetSafeHwnd())
        m_browserWindow.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CHtmlView::OnEraseBkgnd(CDC*)
{
    return TRUE; // the browser covers the client area
}
