#pragma once
// The date and tag pages of the main window: a date or tag chosen in its tree becomes the shown list's key, and
// the view reload thread loads that list through it. The chosen dates' and tags' node maps are read by the
// reload thread and the sort worker too, so they are kept under a lock of their own.

#include "CmdTarget.h"
#include "Sync.h"

#include <functional>
#include <map>
#include <utility>

// Shows the date list of the key a WPARAM points to (a const CString*), as the date page does.
enum DateTagPagesMessage : UINT {
    WM_SHOW_DATE = WM_USER + 604,
};

class CDateTreePane;
class CScrollBar;
class CTagTreePane;
class CWnd;

// What the date and tag pages ask of the window that holds them.
class IDateTagPagesHost {
public:
    virtual CDateTreePane& GetDatePane() = 0;
    virtual CTagTreePane& GetTagPane() = 0;
    // The key of the shown list (a folder path, a date key or a tag), guarded by the window: the reload thread
    // reads it.
    virtual CString ViewKey() = 0;
    virtual void SetViewKey(const CString& key) = 0;
    // The album or person whose list the view shows, -1 for none.
    virtual void SetViewNodeId(int nodeId) = 0;
    // The list of the left page read again, on the view reload thread.
    virtual void StartViewReload() = 0;
    // On the reload thread, once the list is loaded: the panel sorted and shown.
    virtual void FinishListReload() = 0;
    // The main window: the information bar's pending edits are saved through it, and its browse area repainted.
    virtual CWnd& FrameWindow() = 0;
    // The browse area's view (MainFrameView's codes) and its rectangles, client coordinates.
    virtual int GetViewMode() const = 0;
    virtual RECT* GetThumbnailRect(RECT* out) const = 0;
    virtual RECT* GetScrollBarRect(RECT* out) = 0;

protected:
    ~IDateTagPagesHost() = default;
};

class CDateTagPages : public CCmdTarget {
public:
    // thumbScrollBar: the grid's scroll bar, back at the top for a new list. reportShownDate tells the folder
    // monitor's side the date a loaded date list shows, on the user-interface thread.
    CDateTagPages(
        IDateTagPagesHost& host, CScrollBar& thumbScrollBar, std::function<void(const CString&)> reportShownDate)
        : m_host(host),
          m_thumbScrollBar(thumbScrollBar),
          m_reportShownDate(std::move(reportShownDate))
    {}

    // The selected node of the pane's tree taken as the shown list; the list reloads when it changed.
    void ChooseDateTreeItem();
    void ChooseTagTreeItem();
    // On the view reload thread: the chosen date's or tag's pictures loaded and shown.
    void LoadDateList();
    void LoadTagList();
    // Copies of the chosen nodes, for a reload in another sort order on any thread.
    std::map<int, int> SelectedDates();
    std::map<int, int> SelectedTags();

protected:
    LRESULT OnShowDate(WPARAM dateKey, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // Before a list loads: the grid scrolled to the top and the information bar's edits saved.
    void PrepareListLoad();

    IDateTagPagesHost& m_host;
    CScrollBar& m_thumbScrollBar;
    const std::function<void(const CString&)> m_reportShownDate;
    CCriticalSection m_selectionLock;
    // Guarded by m_selectionLock.
    std::map<int, int> m_selectedDates;
    std::map<int, int> m_selectedTags;
    // On the user-interface thread only.
    CString m_lastShownDateKey;
};
