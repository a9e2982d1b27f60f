#pragma once
// What the catalogue tells the windows above it. The main window and the thumbnail panel implement these
// interfaces and install themselves at start-up; the catalogue never includes a window class. Calls are made
// on the catalogue's calling thread (often a worker), never while a catalogue lock is held.

#include "CString.h"
#include "WinTypes.h"

// Posted to the main window (wParam 0, lParam 0) when pictures or nodes were added to the pending view lists.
constexpr UINT WM_CATALOG_PICTURES_CHANGED = WM_USER + 302;
constexpr UINT WM_SEARCH_FOLDERS_CHANGED = WM_USER + 303;

class ICatalogMainWindow {
public:
    virtual ~ICatalogMainWindow() = default;
    // The main window's handle; the catalogue calls and posts only while IsWindow holds for it.
    virtual HWND GetSafeHwnd() const = 0;
    virtual void AddDateToDateTree(const CString& date) = 0;
    virtual void AddTagToTagTree(const CString& word) = 0;
    virtual void RemoveDateFromDateTree(const CString& date) = 0;
    virtual void RemoveTagFromTagTree(const CString& word) = 0;
    // Repaints the whole client area, background included.
    virtual void Invalidate() = 0;
    // Has the thumbnail panel drop or refresh the picture's cells and the information bar after the catalogue
    // changed it.
    virtual void RefreshPictureCell(int pictureId) = 0;
    // The path text that the thumbnail view shows.
    virtual CString GetCurrentFolderPath() = 0;
    // The handlers of WM_CATALOG_PICTURES_CHANGED and WM_SEARCH_FOLDERS_CHANGED, called directly while a
    // search's results come in.
    virtual void OnCatalogPicturesChanged() = 0;
    virtual void OnSearchFoldersChanged() = 0;
};

class ICatalogThumbnailPanel {
public:
    virtual ~ICatalogThumbnailPanel() = default;
    virtual int NotifyAlbumChanged(int albumId) = 0;
    virtual int NotifyPersonChanged(int personId) = 0;
    // Copies the picture's cached size, thumbnail range and upload mark (and date text when asked) into its
    // cells; with reload the cells read their thumbnail again.
    virtual void RefreshPictureCell(int pictureId, BOOL withDate, BOOL reload) = 0;
    // The kind of list the view shows: 0 folder, 1 album, 2 date, 3 person, 4 search result, 5 tag.
    virtual int GetListKind() = 0;
};

// Installs the implementation (null removes it); the caller keeps it alive while installed.
void SetCatalogMainWindow(ICatalogMainWindow* mainWindow);
void SetCatalogThumbnailPanel(ICatalogThumbnailPanel* panel);

// The main window when one is installed and its window exists, else null.
ICatalogMainWindow* GetCatalogMainWindow();
ICatalogThumbnailPanel* GetCatalogThumbnailPanel();

// Posts the message to the main window when it exists; never waits.
void PostToCatalogMainWindow(UINT message);
