#pragma once
// CWnd: a window object. It owns (or, after SubclassWindow, has taken over) one window of the window layer,
// addressed by its HWND handle from any thread. Messages reach the object's WindowProc, which runs the
// handler of its message map or else the default handling of the window's class (DefWindowProc).
//
// Every operation may be called from any thread. From a worker, questions (rectangles, visibility, parent,
// children, texts, styles, focus, capture) are answered from what the window publishes, without waiting; changes
// (invalidating, redrawing, moving, showing, texts, styles, timers) are posted to the user-interface thread and
// not waited for, so a worker sees its own change once that thread has made it. Creating, destroying and
// subclassing a window are carried there and waited for; so are SendMessage and CDialog::DoModal.

#include "CString.h"
#include "CmdTarget.h"
#include "DC.h"
#include "Gdi.h"
#include "WinUser.h"
#include "WindowMessages.h"

#include <atomic>
#include <functional>

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)

public:
    CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    // Destroys the window when it still exists.
    ~CWnd() override;

    // The object attached to a window (the subclassing object, or a plain CWnd for a control nobody took over);
    // null when the handle is stale.
    static CWnd* FromHandle(HWND window);

    // Window classes: "Button", "Static", "#32770" (dialogs), "Tooltip", null or "MltWnd" for a plain window, or
    // a name from AfxRegisterWndClass.
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
        UINT id, void* param = nullptr);
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
        void* param = nullptr);
    virtual BOOL DestroyWindow();
    // Takes over an existing window: its messages come to this object first.
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    CWnd* GetDlgItem(int id) const;
    // The window's own top-level window (itself when it is one).
    CWnd* GetTopLevelParent() const;

    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;

    void GetWindowRect(LPRECT rect) const; // screen coordinates
    void GetClientRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    // The window takes over a copy of the region; null removes it. Coordinates are the window's.
    int SetWindowRgn(HRGN region, BOOL redraw);
    int GetWindowRgn(HRGN region) const;

    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT update = nullptr, CRgn* updateRegion = nullptr,
        UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void (*unused)(HWND, UINT, UINT_PTR, DWORD) = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // The message loop's hook: TRUE when the message was dealt with and must not be dispatched.
    virtual BOOL PreTranslateMessage(MSG* msg);

    std::atomic<HWND> m_hWnd{nullptr};

protected:
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A notification a parent reflects to its control (WM_DRAWITEM ...); TRUE when handled.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // After the last message (WM_NCDESTROY), when the object is no longer attached.
    virtual void PostNcDestroy();
    // The default handling of the message being handled now.
    LRESULT Default();

    // Base handlers: each hands the message to the default handling.
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnDestroy();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    LRESULT OnNcHitTest(CPoint point);
    void OnTimer(UINT_PTR id);
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseHover(UINT flags, CPoint point);
    void OnMouseLeave();
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);

    DECLARE_MESSAGE_MAP()

private:
    friend struct CWndAccess;
    void AttachHandle(HWND window);
};

// A window class of its own: the returned name stays valid for the program's life.
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr);

// Runs the call with the window's object on the user-interface thread, behind what was posted before, and
// returns at once: how a worker hands a result or a step to a window. Dropped when the window is gone by then;
// FALSE when it does not exist now.
BOOL PostWindowCall(HWND window, std::function<void(CWnd& object)> call);

#include "MessageMap.h"
