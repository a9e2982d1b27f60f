#pragma once
// The folder and file commands of the menus and context menus: a new folder and a rename in the shell tree,
// favourites, opening a folder cell, finding faces in a folder, the folder's name as its pictures' tag; the current
// file or the tree's folder shown in the desktop's file manager; pictures taken out of the shown album; the shown
// folder reloaded; the selection or the tree's folder deleted to the trash; and the properties window filled for
// what the grid has selected, or for the shown folder when nothing is.

#include "CString.h"
#include "CmdTarget.h"
#include "FileCommandsHost.h"
#include "FileLocator.h"
#include "PropertiesDlg.h"

class CCmdUI;
class CWnd;

class CFolderCommands : public CCmdTarget {
public:
    CFolderCommands(IFileCommandsHost& host, CWnd& window) : m_host(host), m_window(window) {}

    // A favourite for the folder, in the catalogue and the favourites tree; nothing for the computer.
    void AddFavouriteFolder(const CString& path);
    // The shown properties window turned to the current item of the browse area, when that exists on disk.
    void FollowCurrentItemInProperties();
    // What shows files in the desktop's file manager.
    CFileLocator& FileLocator() { return m_fileLocator; }
    // The properties window, which the holder creates with its own window.
    CPropertiesDlg& PropertiesWindow() { return m_propertiesWindow; }

protected:
    void OnNewFolder();
    void OnRenameFolder();
    void OnLocateOnDisk();
    void OnLocateFolderOnDisk();
    void OnUpdateLocateOnDisk(CCmdUI* ui);
    void OnRemoveFromAlbum();
    void OnAddFolderToFavourites();
    void OnAddFolderCellToFavourites();
    void OnBrowseFolderCell();
    void OnFindFacesInFolderCell();
    void OnAddFolderNameToTags();
    void OnRefreshView();
    void OnUpdateRefreshView(CCmdUI* ui);
    void OnDeleteFromDisk();
    void OnUpdateDeleteFromDisk(CCmdUI* ui);
    void OnDeleteFolder();
    void OnProperties();

    DECLARE_MESSAGE_MAP()

private:
    // Shows the file or folder selected in the desktop's file manager; a name that is no path (a drive's cell)
    // is taken as the selected tree folder's sub-folder of that name; nothing when neither exists.
    void LocateOnDisk(CString path);
    // The properties window placed in the middle of the screen's room for windows.
    void PlacePropertiesWindow();

    IFileCommandsHost& m_host;
    CWnd& m_window;
    CFileLocator m_fileLocator;
    CPropertiesDlg m_propertiesWindow;
};
