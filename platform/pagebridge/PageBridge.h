#pragma once
// The bridge through which a web page's script reaches the components registered in the registry stand-in, as
// a browser lets a page script its controls. Every page of the view gets, before its own script, the web
// channel's client and mltCreateObject:
//
//     mltCreateObject("MLTWEBUPLOAD.MltWebUploadCtrl.1").then(control => control.GetVersion())
//
// The bridge creates only classes registered as safe for scripting (or objects that vouch for their dispatch
// interface), and only while the view trusts the page's address: it asks at every creation and at every call,
// so a page that went elsewhere reaches nothing. A component gets a client site whose document is the page: it
// reads the page's cookies and address there and shows its message boxes through it. The components of a page
// are let go when another page starts loading. The page host and the program's HTML view both use it.

#include "CString.h"
#include "WinTypes.h"

#include <functional>
#include <memory>

class QString;
class QUrl;
class QWebEnginePage;
class QWidget;

namespace mlt::page_bridge {

// Whether the page at the address may create and script components.
using PageTrust = std::function<bool(const QUrl& address)>;
// Shows a component's message box over the page and returns the button pressed (IDOK and friends).
using ComponentMessageBox = std::function<LRESULT(const CString& text, const CString& caption, DWORD type)>;

class CPageBridge {
public:
    // Offers the components to the page's scripts from its next document on. The bridge must go before the
    // page.
    CPageBridge(QWebEnginePage& page, PageTrust trust, ComponentMessageBox messageBox);
    CPageBridge(const CPageBridge&) = delete;
    CPageBridge& operator=(const CPageBridge&) = delete;
    // Lets the page's components go and takes the channel from the page.
    ~CPageBridge();

    bool IsPageTrusted() const;
    // The page's cookies as its own script reads them: "name=value; name=value".
    QString DocumentCookie() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A plain modal message box over the owner, with the icon the type asks for and an OK button; IDOK.
LRESULT ShowPlainMessageBox(QWidget* owner, const CString& text, const CString& caption, DWORD type);

} // namespace mlt::page_bridge
