#pragma once
// The page host: a web view in which pages of the picture service script registered components through the
// page bridge (platform/pagebridge/PageBridge.h), for a page whose address lies under the service's host:
//
//     mltCreateObject("MLTWEBUPLOAD.MltWebUploadCtrl.1").then(control => control.GetVersion())
//
// Only this library's sources include the web engine; users of this header see its classes by name alone.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWebEngineView;
class QWidget;

namespace mlt::page_host {

struct PageHostSettings {
    // The service's host: pages of it and of its subdomains may script components.
    std::string serviceHost = "mirelto.com";
    // Other hosts (their subdomains included) whose pages may be shown, without scripting components. The page
    // goes to no other address: no other site, no file, and never another program's scheme.
    std::vector<std::string> otherHosts;
    // A profile kept on disk under this name; empty: a private profile that forgets everything at the end.
    std::string profileName;
};

// Makes the calling thread, which runs the pages, the user-interface thread of the components' waits
// (UiThread.h): while a component waits there (the download of the face search's Init), the pages go on
// painting and the web engine goes on working. Call once, before the first page. A program that runs the window
// layer passes what the layer's own waits deliver (mlt::gui::DeliverWaitingCalls), so that its windows' calls
// from other threads go on too.
void InstallUiThreadPump(std::function<void()> alsoDeliver = {});

// Shows a component's message box; returns the button pressed (IDOK and friends).
using MessageBoxHandler = std::function<long(const std::string& text, const std::string& caption, unsigned type)>;

class CPageHost {
public:
    explicit CPageHost(PageHostSettings settings, QWidget* parent = nullptr);
    CPageHost(const CPageHost&) = delete;
    CPageHost& operator=(const CPageHost&) = delete;
    ~CPageHost();

    QWebEngineView* View() const;
    const PageHostSettings& Settings() const;

    void Open(const std::string& address);
    // The shown page's address.
    std::string Address() const;
    // Whether the shown page may script components.
    bool IsPageTrusted() const;
    // The page's cookies as its own script reads them: "name=value; name=value".
    std::string DocumentCookie() const;

    // Replaces the standard message box (a modal box over the view), e.g. for tests.
    void SetMessageBoxHandler(MessageBoxHandler handler);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace mlt::page_host
