#pragma once
// The picture search's results on their way into the main window: the pictures the catalogue's search worker
// finds stream into the grid, the folders into the search pane's tree, and the pane's form is ready again once
// the newest search ended.

#include "CmdTarget.h"

class CScrollBar;
class CSearchPane;
class CWnd;

// What the search results ask of the window that holds them.
class ISearchResultCommandsHost {
public:
    // The grid's scroll bar and the grid, client coordinates; both are repainted when results come in.
    virtual RECT* GetScrollBarRect(RECT* out) = 0;
    virtual RECT* GetThumbnailRect(RECT* out) const = 0;

protected:
    ~ISearchResultCommandsHost() = default;
};

class CSearchResultCommands : public CCmdTarget {
public:
    // window: the main window the grid is painted in; scrollBar: the grid's.
    CSearchResultCommands(ISearchResultCommandsHost& host, CWnd& window, CSearchPane& pane, CScrollBar& scrollBar)
        : m_host(host),
          m_window(window),
          m_pane(pane),
          m_scrollBar(scrollBar)
    {}

protected:
    LRESULT OnCatalogPicturesChanged(WPARAM, LPARAM);
    LRESULT OnSearchFoldersChanged(WPARAM, LPARAM);
    LRESULT OnSearchFinished(WPARAM searchNumber, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // The results queued so far into the grid; keepPosition appends them to the shown results, else the grid
    // starts anew.
    void ShowPendingSearchResults(BOOL keepPosition);

    ISearchResultCommandsHost& m_host;
    CWnd& m_window;
    CSearchPane& m_pane;
    CScrollBar& m_scrollBar;
    // An update of the grid from the search results is posted and not yet run.
    bool m_resultsUpdateQueued = false;
};
