#pragma once
// What the file commands ask of the window that holds them: the panes they act on, what the browse area shows,
// and the repaints and reloads that follow a change of the files. The window itself (the clipboard's owner, the
// dialogs' parent, where a command passed on is sent) is given to each family with its host.

#include "CString.h"
#include "WinTypes.h"

class CFolderTreePane;
class CTreeCtrl;

class IFileCommandsHost {
public:
    // The browse area's view (MainFrameView's codes) and the left page shown (LeftPage's codes).
    virtual int GetViewMode() const = 0;
    virtual int LeftPage() const = 0;
    // The disk page's pane: the shell tree and the favourites.
    virtual CFolderTreePane& FolderPane() = 0;
    // The tree of the left page whose items the tree commands act on; null on a page without one.
    virtual CTreeCtrl* LeftPageTree() = 0;
    // What the browse area shows: the folder's path, and the album's or person's id.
    virtual CString ViewKey() = 0;
    virtual void SetViewKey(const CString& key) = 0;
    virtual int ViewNodeId() const = 0;
    virtual void SetViewNodeId(int nodeId) = 0;
    // What the selection holds (SelectionKind's codes).
    virtual int GetSelectionKind() const = 0;
    // FALSE when the user would not end the edit of a selected picture.
    virtual BOOL QueryEndEditOfSelection() = 0;
    // The grid repainted (and its scroll bar brought in step) when changed is set; returns changed.
    virtual BOOL InvalidateThumbnailsIf(BOOL changed) = 0;
    virtual void ScrollGridTo(int position) = 0;
    virtual int UpdateInfoBar() = 0;
    // The shown list loaded anew for the view key and node.
    virtual void StartViewReload() = 0;
    // Files were catalogued into a folder: the folder monitor watches it at once.
    virtual void FolderCatalogued() = 0;
    // A folder the commands took away themselves, which the folder monitor does not report back: the tree and the
    // grid let it go as they do one the monitor sees go.
    virtual void FolderRemoved(const CString& path) = 0;

protected:
    ~IFileCommandsHost() = default;
};
