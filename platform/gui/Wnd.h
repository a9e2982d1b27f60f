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

class CScrollBar;
class CFrameWnd;
class CMenu;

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
    // The check of a check box among the children (BST_CHECKED or BST_UNCHECKED); 0 when there is no such child.
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks the radio button `check` among the children with ids first to last, and clears the others.
    void CheckRadioButton(int first, int last, int check);
    // The id of the first checked button among the children with ids first to last; 0 when none is.
    int GetCheckedRadioButton(int first, int last) const;
    // The window's own top-level window (itself when it is one).
    CWnd* GetTopLevelParent() const;

    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    // The icon the window shows for itself: the desktop's one window icon serves as the big and the small one.
    // The window takes a copy of the picture; it keeps no record of the handles, so the answer is always null.
    HICON SetIcon(HICON icon, BOOL bigIcon);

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

    // Turns the window's drawing off while many changes are made (a control filled item by item) and on again.
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }

    // Scrolling: the window's own scroll bars (SB_HORZ, SB_VERT). A window shows a bar while it has the style
    // (WS_HSCROLL, WS_VSCROLL); setting a range that needs no scrolling hides it, unless SIF_DISABLENOSCROLL
    // keeps it, disabled. Workers read what the window publishes and post their changes.
    int SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL) const;
    int SetScrollPos(int bar, int position, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minimum, int maximum, BOOL redraw = TRUE);
    void GetScrollRange(int bar, int* minimum, int* maximum) const;
    // The largest position the bar reaches: its maximum less its page.
    int GetScrollLimit(int bar) const;
    void ShowScrollBar(int bar, BOOL show = TRUE);
    BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH);
    // The scroll bar control that stands in for the window's own bar; null: the window's bars are its own.
    virtual CScrollBar* GetScrollBarCtrl(int bar) const;
    // Moves the pixels of the client area (or of the rectangle) by (dx, dy) and invalidates what they uncover;
    // children move with them when the whole client area scrolls.
    void ScrollWindow(int dx, int dy, LPCRECT scrollRect = nullptr, LPCRECT clipRect = nullptr);
    // SW_SCROLLCHILDREN moves children inside the rectangle, SW_INVALIDATE (SW_ERASE) invalidates (and erases)
    // the uncovered area; the region and rectangle receive it. Returns the region's kind.
    int ScrollWindowEx(
        int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect, CRgn* update, LPRECT updateRect, UINT flags);

    std::atomic<HWND> m_hWnd{nullptr};

    // --- Frames, menus, keyboard and drag and drop ---
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    // Raises and activates the window's top-level window.
    BOOL SetForegroundWindow();
    static CWnd* GetActiveWindow();
    static CWnd* GetForegroundWindow();
    // WM_DROPFILES brings files dropped on the window.
    void DragAcceptFiles(BOOL accept = TRUE);
    BOOL SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags);
    // The window's menu bar (top-level windows); null when it has none.
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar();
    // The frame window the window belongs to (itself for a frame); null when none.
    CFrameWnd* GetParentFrame() const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    // Places of SetWindowPos: the top or bottom of the z-order, above every window, back among the others.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

protected:
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A command from a menu, an accelerator or a control; a control's goes first to the control itself.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A notification from a control (WM_NOTIFY): first to the control itself (ON_NOTIFY_REFLECT), then to this
    // window's ON_NOTIFY entries. TRUE when handled, with the notification's result.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A message the parent hands back to the control that sent it (WM_COMMAND, WM_NOTIFY, WM_CTLCOLORxxx,
    // WM_DRAWITEM); TRUE when the control dealt with it. The default looks in the control's map.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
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
    // Hands the message to the control first (ON_WM_CTLCOLOR_REFLECT), then to the default handling.
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    // Frames, keyboard, menus and drag and drop.
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnChar(UINT character, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
    void OnSysChar(UINT character, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    void OnNcPaint();
    BOOL OnNcActivate(BOOL active);
    void OnNcLButtonDown(UINT hitTest, CPoint point);
    void OnNcLButtonUp(UINT hitTest, CPoint point);
    void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    void OnNcMouseMove(UINT hitTest, CPoint point);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnWindowPosChanging(WINDOWPOS* position);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnMove(int x, int y);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    LRESULT OnMenuChar(UINT character, UINT flags, CMenu* menu);
    void OnMeasureItem(int controlId, LPMEASUREITEMSTRUCT measureItem);
    void OnDropFiles(HDROP drop);

    DECLARE_MESSAGE_MAP()

private:
    friend struct CWndAccess;
    void AttachHandle(HWND window);
    // The four places of SetWindowPos.
    struct PlaceTag {};
    CWnd(PlaceTag, HWND place);
};

// A window class of its own: the returned name stays valid for the program's life.
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr);

// Runs the call with the window's object on the user-interface thread, behind what was posted before, and
// returns at once: how a worker hands a result or a step to a window. Dropped when the window is gone by then;
// FALSE when it does not exist now.
BOOL PostWindowCall(HWND window, std::function<void(CWnd& object)> call);

#include "MessageMap.h"
