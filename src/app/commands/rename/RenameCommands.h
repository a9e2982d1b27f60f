#pragma once
// The renames of the main window: the in-place rename, an edit laid over the current cell's caption whose text
// becomes the item's new name when it loses the focus, and the batch rename of the selection behind the progress
// popup. A press on a selected caption may be the first of a double click, so the edit opens only once the
// double-click time has passed without a second press.

#include "CString.h"
#include "CmdTarget.h"
#include "FlatStyleEdit.h"

class CCmdUI;
class CFolderTreePane;

// What the renames ask of the window that holds them.
class IRenameCommandsHost {
public:
    // The grid's rectangle, client coordinates.
    virtual RECT* GetThumbnailRect(RECT* out) const = 0;
    // The bottom bar names the current item again once it took a new name.
    virtual void ShowCurrentItemTitle() = 0;

protected:
    ~IRenameCommandsHost() = default;
};

class CRenameCommands : public CCmdTarget {
public:
    // The edit's child id, by which its loss of the focus reaches the family.
    static constexpr UINT kEditId = 1;
    // The window's timer that opens the edit; the window's own timers keep clear of it.
    static constexpr UINT_PTR kOpenTimer = 2;

    // The window is the edit's parent and the owner of its timer; the folder pane follows a folder renamed in the
    // grid.
    CRenameCommands(IRenameCommandsHost& host, CWnd& window, CFolderTreePane& folderPane)
        : m_host(host),
          m_window(window),
          m_folderPane(folderPane)
    {}

    // The edit as a hidden child of the window; FALSE when it could not be made.
    BOOL CreateEdit();
    CFlatStyleEdit& Edit() { return m_edit; }
    // One selected item is renamed in place, several in the batch rename.
    void OnRename();
    // Whether the window is the edit while it is in charge of the name: open, or opened again after a rename that
    // failed. A click that only took the focus from it is not acted on.
    BOOL IsRenameEdit(CWnd* wnd) const;
    // A press in the window outside the edit (any message the window pre-translates) ends an open rename: taking
    // the focus from the edit commits it before the press is handled.
    void EndOnPressElsewhere(const MSG& msg);
    // A press on a selected caption opens the edit once the double-click time passed (kOpenTimer); any press
    // before that takes it back.
    void OpenEditUnlessDoubleClick();
    void CancelPendingEdit();
    // The window's timer: TRUE when it was the edit's, which then opened.
    BOOL OnTimer(UINT_PTR id);
    // The window closes: a rename still being typed is committed.
    void CommitOnClose();

protected:
    void OnBatchRename();
    void OnUpdateBatchRename(CCmdUI* ui);
    void OnEditKillFocus();

    DECLARE_MESSAGE_MAP()

private:
    // The result of the last commit, 0 while the edit is in charge of the name.
    void SetResult(int result);
    // The edit over the current cell's caption, with the caption's text selected.
    void OpenEdit();
    // The focus in the edit, with all of its text selected for typing over.
    void FocusEdit();

    IRenameCommandsHost& m_host;
    CWnd& m_window;
    CFolderTreePane& m_folderPane;
    CFlatStyleEdit m_edit;
    // 1 once the edit lost the focus, then the rename's result: 0 while the edit is in charge of the name.
    int m_result = 0;
};
