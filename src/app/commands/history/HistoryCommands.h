#pragma once
// The folder history of the disk page (back, forward, up) and the path box above the browse area. Moving through
// the history only selects a folder in the shell tree; the tree's selection reloads the folder, and the end of
// that reload records the place unless it came from the history itself.

#include "CString.h"
#include "CmdTarget.h"
#include "TreeCtrl.h"
#include "WinTypes.h"

#include <deque>
#include <list>

class CWnd;
class CFolderTreePane;
class CSearchComboBox;

// The history's steps asked by message, as the buttons' commands ask them.
enum HistoryMessage : UINT {
    WM_HISTORY_BACK = WM_USER + 524,
    WM_FOLDER_UP = WM_USER + 525,
    WM_HISTORY_FORWARD = WM_USER + 526,
};

// The path box's id among the main window's children.
inline constexpr UINT kPathComboId = 729;

// What the folder history asks of the window that holds it.
class IHistoryCommandsHost {
public:
    // The main window: the parent of the back, forward and up buttons (each with its command's id), and the
    // receiver of the shell tree's selection notices.
    virtual CWnd& FrameWindow() = 0;
    virtual CFolderTreePane& FolderPane() = 0;
    // The path box: the places typed or visited, the shown folder's path in its face.
    virtual CSearchComboBox& PathBox() = 0;
    virtual RECT* GetThumbnailRect(RECT* out) const = 0;
    // The disk page brought up from another one, as a click on its tab brings it up.
    virtual void ShowDiskPage() = 0;
    virtual void ScrollGridToSelection() = 0;
    virtual int UpdateInfoBar() = 0;

protected:
    ~IHistoryCommandsHost() = default;
};

class CHistoryCommands : public CCmdTarget {
public:
    explicit CHistoryCommands(IHistoryCommandsHost& host) : m_host(host) {}

    // Back and forward follow the history, up the shown folder's parent; all three are off (enable FALSE) where
    // no folder history applies, and up is off at the computer.
    int UpdateHistoryButtons(BOOL atRoot, BOOL enable);
    // On the user-interface thread once a folder's reload ended: the path box and the history take the place,
    // and the cell a step through the history left for selection is selected.
    void FinishFolderReload(const CString& path);
    // The folder (or the computer) selected in the folder tree and its list shown, even when the tree holds it
    // selected already.
    void ShowDiskFolder(const CString& path);
    // The cell selected in the place being left, selected again when the history leads back to it.
    void RememberSelectedIndex(int index);
    // The shown folder was renamed (both with one trailing separator): the path box names it by its new name.
    void FollowRenamedFolder(const CString& oldFolder, const CString& newFolder);

protected:
    void OnHistoryBack();
    void OnHistoryForward();
    void OnFolderUp();
    LRESULT OnHistoryBackMessage(WPARAM, LPARAM);
    LRESULT OnFolderUpMessage(WPARAM, LPARAM);
    LRESULT OnHistoryForwardMessage(WPARAM, LPARAM);
    LRESULT OnPathBoxEnter(WPARAM, LPARAM);
    void OnPathBoxSelChange();

    DECLARE_MESSAGE_MAP()

private:
    // A place of the folder history: the shell tree's item and the cell to select once it is loaded.
    struct HistoryEntry {
        HTREEITEM item = nullptr;
        int index = -1;
    };

    void GoToHistoryEntry(const HistoryEntry& entry);
    void RecordPathInBox(const CString& path);
    void SelectTypedPath(const CString& path);

    IHistoryCommandsHost& m_host;
    std::deque<HistoryEntry> m_backHistory;
    std::deque<HistoryEntry> m_forwardHistory;
    int m_pendingSelectIndex = -1;
    BOOL m_historyNavigating = FALSE;
    // The places the path box lists, as added.
    std::list<CString> m_pathHistory;
};
