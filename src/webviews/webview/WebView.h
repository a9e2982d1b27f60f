#pragma once
// The program's window for the service's pages: the left panel's information page and web strip, and the main
// window's web page view. Pages of the service's web host are shown; an http(s) address elsewhere that the user
// followed opens in the user's browser instead, and any other address is refused, unless the program itself
// asked for it. A page that goes to the service's logout page signs the program's user out too. Pages of the
// service's web host, and no others, may script the registered components that are safe for scripting (the
// upload control); their message boxes are the program's.

#include "HtmlView.h"

// Signs the program's user out; the login panel installs itself (null: nobody is signed in to sign out).
class ISignOut {
public:
    virtual void Logout() = 0;

protected:
    ~ISignOut() = default;
};
void SetSignOut(ISignOut* signOut);

// What the view answers the browser about its document: the host flags and the double-click behaviour.
class CWebBrowserSite {
public:
    DWORD GetHostFlags() const { return m_hostFlags; }
    void SetHostFlags(DWORD flags) { m_hostFlags = flags; }
    DWORD GetDoubleClick() const { return m_doubleClick; }
    // TRUE: the browser shows no context menu of its own.
    BOOL ShowContextMenu() const { return (m_hostFlags & DOCHOSTUIFLAG_DISABLE_HELP_MENU) != 0; }

private:
    DWORD m_doubleClick = 0;
    DWORD m_hostFlags = 0;
};

class CWebView : public CHtmlView {
    DECLARE_DYNCREATE(CWebView)

public:
    CWebView();
    explicit CWebView(LPCTSTR url);

    // Shows the kept address, without dropping files on the page, with the host flags of a dialog-like page
    // that scrolls by itself and opens new windows.
    void OnInitialUpdate() override;

    // Keeps the address and goes there.
    void NavigateTo(LPCTSTR url);
    // Keeps the address and posts the form there (a sign-in form of the service's pages).
    void NavigateWithForm(LPCTSTR url, const std::vector<BYTE>& form);
    // Goes again to the address kept last.
    void Reload();
    // The site's host flags become their old value with these bits added.
    void SetHostFlags(DWORD bits);

    // The service's logout page: the address that signs the user out.
    static CString LogoutPageAddress();

protected:
    void OnBeforeNavigate2(LPCTSTR url, DWORD flags, LPCTSTR targetFrameName, std::vector<BYTE>& postedData,
        LPCTSTR headers, BOOL* cancel) override;
    DWORD OnGetHostFlags() override;
    BOOL OnShowContextMenu(CPoint screenPoint) override;
    BOOL OnShowMessage(LPCTSTR text, UINT type) override;
    BOOL OnAllowComponents(LPCTSTR url) override;
    LRESULT OnShowComponentMessage(LPCTSTR text, LPCTSTR caption, UINT type) override;

private:
    CWebBrowserSite m_site;
    CString m_address;
};
