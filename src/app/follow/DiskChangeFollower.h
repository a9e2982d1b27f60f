#pragma once
// The main window following the disk and the catalogue: files and folders that another program adds, removes or
// renames, and pictures that the catalogue adds, removes or moves. The main window's links (MainWindowLinks.h)
// bring each report here on the user-interface thread; the shell folder tree and the thumbnail panel take it, and
// what changed is repainted.

#include "CString.h"
#include "WinTypes.h"

class CFolderTreePane;

// What the follower asks of the main window.
class IDiskChangeFollowerHost {
public:
    virtual CFolderTreePane& FolderPane() = 0;
    // The folder the thumbnail panel shows, with one trailing separator.
    virtual CString ViewKey() = 0;
    // Repaints the grid when changed is set; returns changed.
    virtual BOOL InvalidateThumbnailsIf(BOOL changed) = 0;
    virtual int UpdateInfoBar() = 0;
    // The path box and its history name the shown folder by its new name.
    virtual void RenameShownFolderInPathBox(const CString& oldFolder, const CString& newFolder) = 0;

protected:
    ~IDiskChangeFollowerHost() = default;
};

class CDiskChangeFollower {
public:
    explicit CDiskChangeFollower(IDiskChangeFollowerHost& host) : m_host(host) {}

    void OnFolderRenamed(const CString& oldPath, const CString& newPath);
    void OnFolderRemoved(const CString& path);
    void OnFolderAdded(const CString& path);
    // A folder the thumbnail panel moved: the tree takes it from its old place to its new one.
    void OnFolderMoved(const CString& from, const CString& to);
    void OnFileRenamed(const CString& oldPath, const CString& newPath);
    void OnFileRemoved(const CString& path);
    void OnFileAdded(const CString& path);
    // The picture's cells take its new path; the catalogue removed it; the catalogue added it.
    void RefreshPicturePath(int pictureId);
    void RefreshPictureCell(int pictureId);
    void RefreshPictureWebState(int pictureId);

private:
    IDiskChangeFollowerHost& m_host;
};
