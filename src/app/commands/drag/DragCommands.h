#pragma once
// The drag of the selected cells: a press on a selected cell becomes a drag once the pointer is more than the
// threshold away from it. The window under the pointer decides where the cells would land, and the cursor says
// whether they may: over the grid the panel opens a gap where the pictures would land or marks the folder cell
// under the pointer; over the folder and favourites trees the folder under the pointer is marked, over the album
// tree the album; a hover over the album tab (or, from the disk and date pages, the disk tab) opens that page, so
// that its tree can be reached. The release drops there: a new place in the hand order, a move into a folder (the
// grid's folder cell, a folder of the trees or a favourite's folder), new favourites for folders dropped on the
// favourites tree, the pictures added to an album, the selection kept in the information bar's strip, or an
// upload from the web panel's pages. The window's mouse handlers drive it (client coordinates).

#include "CString.h"
#include "TreeCtrl.h"
#include "WinUser.h"

#include <vector>

class CAlbumTreePane;
class CFolderTreePane;
class CPaneTabCtrl;
class CPictureInfoBar;
class CWnd;
class IWebUploads;

// What the drag asks of the window that holds it.
class IDragCommandsHost {
public:
    // StartMovePictures' mode that adds the selected pictures to the album the target names.
    static constexpr int kSelectionToAlbum = 1;

    // The browse area's view (MainFrameView's codes): cells are dragged in the grid alone.
    virtual int GetViewMode() const = 0;
    // The grid's rectangle, client coordinates.
    virtual RECT* GetThumbnailRect(RECT* out) const = 0;
    // What the selection holds (SelectionKind): folders go to no album.
    virtual int GetSelectionKind() const = 0;
    // The grid repainted, with its scroll bar, when changed is set.
    virtual BOOL InvalidateThumbnailsIf(BOOL changed) = 0;
    virtual int UpdateInfoBar() = 0;
    // The left page whose list the grid shows, whichever page a hover opened meanwhile.
    virtual int LeftPage() const = 0;
    // The folder the grid shows; it takes no drop of its own cells.
    virtual CString ViewKey() = 0;
    // The mount points of the removable drives and discs, which take no drop.
    virtual const std::vector<CString>& RemovableDrives() const = 0;
    // The web panel, whose pages take uploads.
    virtual IWebUploads& WebUploads() = 0;
    // The catalogue's folder of the favourite's item; empty for an item without a favourite.
    virtual CString FavouriteFolderOf(HTREEITEM item) = 0;
    virtual void AddFavouriteFolder(const CString& path) = 0;
    // The selection moved or added to the target (kSelectionToAlbum: the album of that name).
    virtual void StartMovePictures(const CString& target, int mode) = 0;
    // The selection uploaded without an album, or into the web album under the pointer.
    virtual void UploadDroppedSelection(bool intoAlbumUnderPointer) = 0;
    // The marks of a drop over the web panel taken away.
    virtual void EndDrop() = 0;

protected:
    ~IDragCommandsHost() = default;
};

// The panes the cells are dragged over.
struct DragPanes {
    CPictureInfoBar& infoBar;
    CFolderTreePane& folderPane;
    CAlbumTreePane& albumPane;
    CPaneTabCtrl& leftTab;
};

class CDragCommands {
public:
    // The window is the one whose mouse handlers drive the drag.
    CDragCommands(IDragCommandsHost& host, CWnd& window, DragPanes panes)
        : m_host(host),
          m_window(window),
          m_panes(panes)
    {}

    // A press on a selected cell, which holds the mouse until its release.
    void Press(CPoint client);
    bool IsPressed() const { return m_pressed; }
    // The drag begins once the pointer left the press point by more than the threshold.
    void BeginPastThreshold(CPoint client);
    // The drag followed over the grid, the trees, the left tabs, the information bar's strip and the web panel.
    void Track(CPoint client);
    // The button that held the cells went up (or the other one did): the mouse is let go and a drag drops there.
    void Release(CPoint client);
    // A press whose list went away meanwhile: the drag ends without a drop.
    void Abandon();
    // The cursor the window shows while cells are dragged; the selection changed resets it.
    HCURSOR Cursor() const { return m_cursor; }
    void SetDragCursor(HCURSOR cursor) { m_cursor = cursor; }

private:
    // What lies under a screen point while cells are dragged, and so what a drop there does.
    struct DropSpot;
    DropSpot DropSpotAt(CPoint screen);
    DropSpot ShellTreeDropSpot(CPoint screen);
    DropSpot FavouritesDropSpot(CPoint screen);
    DropSpot AlbumTreeDropSpot(CPoint screen);
    DropSpot LeftTabDropSpot(CPoint screen);
    // The folder's drop spot: refused for a folder on a removable drive or disc and for the folder shown.
    DropSpot FolderDropSpot(const CString& folder, CTreeCtrl& tree, HTREEITEM item);
    void Drop(CPoint client);
    // Takes the marks of the drag away; a left page opened on the way becomes the page shown, as its tab's click.
    void End();
    void MoveSelectionIntoFolder(const CString& folder);
    // Each selected folder becomes a favourite, up to the first cell that names no folder.
    void AddSelectedFoldersToFavourites();

    IDragCommandsHost& m_host;
    CWnd& m_window;
    DragPanes m_panes;
    BOOL m_pressed = FALSE;
    // Where the press was, client coordinates.
    CPoint m_pressPoint;
    HCURSOR m_cursor = nullptr;
};
