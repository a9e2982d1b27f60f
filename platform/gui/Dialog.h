#pragma once
// Dialogs made from dialog templates of the resource module: modal (DoModal, nested as deep as needed) or
// modeless (Create). Controls are created from the template; member objects take them over in
// DoDataExchange (DDX_Control).

#include "Wnd.h"

#include <atomic>
#include <limits>

class CDataExchange;
struct DialogTemplate;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog();
    CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog until EndDialog and returns its result; the dialog blocks every other window from its
    // first message on. -1 when it could not be created. Called off the user-interface thread it runs there
    // while the caller waits, once that thread is back in its loop (never inside a bounded wait); -1 when the
    // window system stops first or its message loop has ended.
    virtual INT_PTR DoModal();
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Dialogs from a template the program made rather than one of the resource module (a property sheet's);
    // the template and its texts must outlive the dialog's window.
    BOOL InitModalIndirect(const DialogTemplate* dialog, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DialogTemplate* dialog, CWnd* parent = nullptr);
    // Ends a modal dialog (hides a modeless one) with the result; the first result given stands. From a worker
    // it is posted to the dialog's window, and kept until that window exists when it does not yet.
    void EndDialog(int result);

    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // Dialog units to pixels, from the template font.
    void MapDialogRect(LPRECT rect) const;

    BOOL PreTranslateMessage(MSG* msg) override;

    // Called by the window layer when the dialog's window and controls exist.
    virtual BOOL OnInitDialog();

protected:
    virtual void DoDataExchange(CDataExchange* dx);
    virtual void OnOK();
    virtual void OnCancel();
    // A modal dialog whose window is destroyed by someone else ends its modal loop.
    void PostNcDestroy() override;

    UINT m_nIDHelp = 0; // the template id
    CWnd* m_pParentWnd = nullptr;
    const DialogTemplate* m_lpDialogTemplate = nullptr; // a template of the program's own, in place of the id

    DECLARE_MESSAGE_MAP()

private:
    void OnOKCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }
    LRESULT HandleInitDialog(WPARAM, LPARAM);
    // Keyboard handling of dialogs: Enter, Escape and Tab, unless the control with the focus wants them.
    BOOL IsDialogMessage(MSG* msg);
    LRESULT FocusedControlWants(MSG& msg) const;
    void MoveFocusToNextTabStop(bool backwards);
    // A modal dialog blocks the other windows from its first message on.
    BOOL CreateFromTemplate(CWnd* parent, bool modal);
    BOOL CreateModeless(CWnd* parent);
    // Carries out the end a worker asked for, if any (user-interface thread).
    void TakeEndRequest();

    static constexpr int kNoEndRequest = std::numeric_limits<int>::min();

    struct ModalLoop;
    ModalLoop* m_modalLoop = nullptr;
    int m_result = -1;
    bool m_ended = false;
    bool m_showAfterInit = false;
    std::atomic<int> m_endRequest{kNoEndRequest};
};

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Makes the control object take over the dialog's control (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
// A check box's state: BST_UNCHECKED, BST_CHECKED (or BST_INDETERMINATE).
void DDX_Check(CDataExchange* dx, int id, int& value);
// A radio group's choice: the index of the checked button counted from the group's first (id), -1 for none. The
// group is the radio buttons of consecutive ids from the first, up to one that starts a group of its own.
void DDX_Radio(CDataExchange* dx, int id, int& value);
