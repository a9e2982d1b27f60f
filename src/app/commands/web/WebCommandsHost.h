#pragma once
// What the web side of the main window asks of the window that holds it.

#include "CString.h"
#include "TreeCtrl.h"
#include "WinTypes.h"

#include <vector>

class CWnd;
class CLeftPanelDlg;
class CFolderTreePane;
class CAlbumTreePane;
class CPersonTreePane;

class IWebCommandsHost {
public:
    // The main window: the parent of the transfer window and of the dialogs, and what the thumbnail area's
    // client coordinates are relative to.
    virtual CWnd& FrameWindow() = 0;
    // The web panel: the sign-in, the album pages and the transfer manager.
    virtual CLeftPanelDlg& LeftPanel() = 0;
    virtual CFolderTreePane& FolderPane() = 0;
    virtual CAlbumTreePane& AlbumPane() = 0;
    virtual CPersonTreePane& PersonPane() = 0;
    // The page the left tab shows (PaneTabCtrl's LeftPage codes).
    virtual int LeftPage() const = 0;
    // The browse area's view (MainFrameView's codes).
    virtual int GetViewMode() const = 0;
    virtual RECT* GetThumbnailRect(RECT* out) const = 0;
    // The folder path the thumbnail area shows; empty when it shows none.
    virtual CString ViewKey() = 0;
    // The mount points of the removable drives and discs, which take no web pictures.
    virtual const std::vector<CString>& RemovableDrives() const = 0;
    // The catalogue's folder of the favourite's item; empty for an item without a favourite.
    virtual CString FavouriteFolderOf(HTREEITEM item) = 0;
    // Ends whatever a left press in the browse area began, before a dialog takes the mouse.
    virtual void AbandonMouseDrags() = 0;

protected:
    ~IWebCommandsHost() = default;
};
