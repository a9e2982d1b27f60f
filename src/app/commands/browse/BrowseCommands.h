#pragma once
// The main window's short browse commands: the large and small views of the menu, folding the side panes, the
// tips, the list of the pending search results, the persons button's click asked by command, the selection
// commands of the grid, and the commands that nothing handles on purpose.

#include "CmdTarget.h"
#include "WinTypes.h"

class CWnd;
class CSideSplitter;
class CBottomBar;

// What the browse commands ask of the window that holds them.
class IBrowseCommandsHost {
public:
    // The bars around the browse area, which folding the side panes moves.
    struct FrameBars {
        CSideSplitter& left;
        CSideSplitter& right;
        CBottomBar& bottom;
    };

    // The main window: the parent of the tips and of the bars, and what the rectangles are relative to.
    virtual CWnd& FrameWindow() = 0;
    virtual FrameBars Bars() = 0;
    // The toolbar row, whose persons button a command clicks.
    virtual CWnd& Toolbar() = 0;
    virtual RECT* GetThumbnailRect(RECT* out) const = 0;
    virtual RECT* GetViewRect(RECT* out) const = 0;
    virtual int UpdateInfoBar() = 0;
    // The view switches of the view buttons.
    virtual void OnShowThumbnails() = 0;
    virtual void OnShowSinglePicture() = 0;
    // The pending search results as a new list in the grid.
    virtual void ShowSearchResults() = 0;

protected:
    ~IBrowseCommandsHost() = default;
};

class CBrowseCommands : public CCmdTarget {
public:
    explicit CBrowseCommands(IBrowseCommandsHost& host) : m_host(host) {}

protected:
    void OnLargeView();
    void OnSmallView();
    // Folds the side splitters and the bottom bar to the window's edges, or back to their places when folded.
    void OnCollapseSidePanes();
    void OnTips();
    void OnShowPersons();
    void OnShowSearchResultsList();
    void OnSelectAll();
    void OnClearSelection();
    void OnInvertSelection();
    // The commands that nothing handles on purpose; they stay enabled because nothing greys them.
    void OnNothing();

    DECLARE_MESSAGE_MAP()

private:
    IBrowseCommandsHost& m_host;
};
