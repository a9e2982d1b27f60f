#pragma once
// The HTML view: a view whose client area is a web browser (the toolkit's web engine, in a child window with
// the id of the first pane). The program navigates it and is asked before every navigation of the top page
// (OnBeforeNavigate2), which it may cancel, and told whether the user started it. Addresses of schemes the
// engine does not know are never handed to another program. A page reads no local file: local content is shown
// as folder pages (ServeFolderPage), never as file:// pages. A page the view trusts (OnAllowComponents) may
// create and script the registered components that are safe for scripting, as a browser lets a page script its
// controls (platform/pagebridge). Only this view's own library links the web engine; its header carries none of
// it. The engine starts with the first page that is not blank.

#include "View.h"

#include <memory>
#include <vector>

// Host flags a view answers the browser with (OnGetHostFlags).
constexpr DWORD DOCHOSTUIFLAG_DIALOG = 0x00000001;
constexpr DWORD DOCHOSTUIFLAG_DISABLE_HELP_MENU = 0x00000002;
constexpr DWORD DOCHOSTUIFLAG_NO3DBORDER = 0x00000004;
constexpr DWORD DOCHOSTUIFLAG_SCROLL_NO = 0x00000008;
constexpr DWORD DOCHOSTUIFLAG_OPENNEWWIN = 0x00000020;

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

// The flag of OnBeforeNavigate2 for a navigation the user started: a link followed on a click or key of the
// user's, soon after it (or a redirect of such a navigation), never one of a script on its own. One click or key
// starts at most one such navigation.
constexpr DWORD kNavigationStartedByUser = 0x1;

class CHtmlView : public CView {
    DECLARE_DYNAMIC(CHtmlView)

public:
    CHtmlView();
    ~CHtmlView() override;

    // Creates the view and its browser; FALSE when either cannot be made (the view's window is then gone).
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
        void* context = nullptr);

    void Navigate(LPCTSTR url);
    // Posts the form (application/x-www-form-urlencoded) to the address and shows the answer.
    void NavigatePostedForm(LPCTSTR url, const std::vector<BYTE>& form);
    // The shown page's address and title.
    CString GetLocationURL() const;
    CString GetLocationName() const;
    // TRUE while a page loads.
    BOOL GetBusy() const;
    // FALSE: files dropped on the page do not open in it.
    void SetRegisterAsDropTarget(BOOL accept);

    // Serves the folder's files by their plain names under the site (a lower-case name) and returns the address
    // of the named page there, "mltfolder://<site>/<name>", which any view may show. The page belongs to no web
    // site and to none of the file system: it reads no other file, and nothing of other sites beyond what any
    // page may.
    static CString ServeFolderPage(LPCTSTR site, LPCTSTR folder, LPCTSTR name);

protected:
    // Before the top page goes to the address; *cancel = TRUE keeps it where it is.
    virtual void OnBeforeNavigate2(LPCTSTR url, DWORD flags, LPCTSTR targetFrameName, std::vector<BYTE>& postedData,
        LPCTSTR headers, BOOL* cancel);
    // The host flags (DOCHOSTUIFLAG_xxx) a page is shown with; asked as each page starts.
    virtual DWORD OnGetHostFlags();
    // TRUE: the view has dealt with the user's request for a context menu, and the browser shows none.
    virtual BOOL OnShowContextMenu(CPoint screenPoint);
    // TRUE: the view has answered a page script's message box (alert, confirm, prompt), and the browser shows
    // none; the script goes on as if the box was closed.
    virtual BOOL OnShowMessage(LPCTSTR text, UINT type);
    // TRUE: the page at the address may create and script components (mltCreateObject); asked before every
    // creation and every call of the page's script. The base trusts no page.
    virtual BOOL OnAllowComponents(LPCTSTR url);
    // A component of the page shows a message box; returns the button pressed (IDOK and friends). The base
    // shows a plain modal box over the view.
    virtual LRESULT OnShowComponentMessage(LPCTSTR text, LPCTSTR caption, UINT type);

    void OnDraw(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    friend struct CHtmlViewHooks;
    struct Browser;

    // The browser, started on the first page asked for.
    class QWebEngineView& StartedBrowser();

    std::unique_ptr<Browser> m_browser;
    // The browser's window: a child of the view with the id AFX_IDW_PANE_FIRST.
    CWnd m_browserWindow;
};
