#pragma once
// The album and person trees of the main window and the favourites: their items follow what the catalogue
// announces, and the commands that add, delete and edit albums, persons and favourites. Every change is written
// to the catalogue first; a tree follows only once the catalogue took it. The view reload reads an album's or a
// person's list through it on its own thread.

#include "CmdTarget.h"
#include "TreeCtrl.h"

class CCmdUI;
class CPictureInfoBar;
class CWnd;

// What the album commands ask of the window that holds them.
class IAlbumCommandsHost {
public:
    // The page of the left tab shown (MainFrameView.h's LeftPage codes): the tree commands act on its tree.
    virtual int LeftPage() const = 0;
    // The album or person whose list the view shows, -1 for none.
    virtual int ViewNodeId() const = 0;
    // The browse area's view (MainFrameView's codes).
    virtual int GetViewMode() const = 0;
    // The grid's rectangle, client coordinates, repainted when a shown album or person changes.
    virtual RECT* GetThumbnailRect(RECT* out) const = 0;
    // The list of the left page read again, on the view reload thread.
    virtual void StartViewReload() = 0;
    // While the picture search pane lies over the trees, a double click on them opens nothing.
    virtual bool IsSearchPaneShown() const = 0;

protected:
    ~IAlbumCommandsHost() = default;
};

// The trees the commands act on, and the information bar, whose album menu lists the albums.
struct AlbumCommandTrees {
    CTreeCtrl& favourites;
    CTreeCtrl& albums;
    CTreeCtrl& persons;
    CPictureInfoBar& infoBar;
};

class CAlbumCommands : public CCmdTarget {
public:
    // window: the main window, parent of the properties dialog and told of a tree item selected.
    CAlbumCommands(IAlbumCommandsHost& host, CWnd& window, const AlbumCommandTrees& trees)
        : m_host(host),
          m_window(window),
          m_trees(trees)
    {}

    // The view reload's album or person list, on the reload thread; false when the reload was stopped.
    static bool LoadNodeList(int page, int nodeId);
    // Selects the root item of that id, else the first one, and the window shows its list.
    void SelectRememberedNode(CTreeCtrl& tree, int nodeId);
    // The tree of the left page whose items the tree commands act on (the favourites on the disk page).
    CTreeCtrl* LeftPageTree();

protected:
    LRESULT OnAlbumAdded(WPARAM albumRecord, LPARAM);
    LRESULT OnPersonAdded(WPARAM personId, LPARAM);
    LRESULT OnAlbumChanged(WPARAM albumId, LPARAM);
    LRESULT OnPersonChanged(WPARAM personId, LPARAM);
    LRESULT OnPersonRemoved(WPARAM personId, LPARAM);
    LRESULT OnTreeDoubleClick(WPARAM, LPARAM);
    void OnNewAlbum();
    void OnNewTreeItem();
    void OnDeleteTreeItem();
    void OnTreeItemProperties();
    void OnUpdateTreeItemCommand(CCmdUI* ui);

    DECLARE_MESSAGE_MAP()

private:
    // The left page tree's selected item (never the favourites' root).
    HTREEITEM SelectedNodeItem();
    void RepaintThumbnails();

    IAlbumCommandsHost& m_host;
    CWnd& m_window;
    const AlbumCommandTrees m_trees;
};
