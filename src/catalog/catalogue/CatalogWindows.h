#pragma once
// What the catalogue tells the windows above it. The main window and the thumbnail panel implement these
// interfaces and install themselves at start-up; the catalogue never includes a window class. Calls are made
// on the catalogue's calling thread (often a worker), never while a catalogue lock is held.

#include "CString.h"
#include "CatalogRecords.h"
#include "WinTypes.h"

#include <atomic>

// Posted to the main window (wParam 0, lParam 0) when pictures or nodes were added to the pending view lists.
constexpr UINT WM_CATALOG_PICTURES_CHANGED = WM_USER + 302;
constexpr UINT WM_SEARCH_FOLDERS_CHANGED = WM_USER + 303;
// Posted to the main window when a catalogue search has ended without an error; wParam is the search's number
// (SearchRun.h), lParam 0.
constexpr UINT WM_SEARCH_FINISHED = WM_USER + 304;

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
    // Has the thumbnail panel take the path of the picture's cells anew from the caches.
    virtual void RefreshPicturePath(int pictureId) = 0;
    // Whether the user is logged in to the web service.
    virtual bool IsLoggedIn() = 0;
    // Has the web service forget the person of that web id; its answer is not awaited by the catalogue.
    virtual void DeleteFaceNameOnWebService(int personWebId) = 0;
    // Shows the text in a message box with an OK button and returns once the user has closed it; from any
    // thread.
    virtual void ShowMessageBox(const CString& text) = 0;

    // --- Faces.
    // Whether the picture view draws the boxes of the faces found; a stored face then repaints it.
    virtual bool IsShowingFaceBoxes() = 0;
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
    // A new album or person for the trees (and the information bar's album menu).
    virtual void NotifyAlbumAdded(const AlbumRecord& album) = 0;
    virtual void NotifyPersonAdded(const PersonRecord& person) = 0;
    // Copies the picture's cached path, date, tag, place and description into its cells.
    virtual void RefreshPictureTexts(int pictureId) = 0;
    // Stops the panel's thumbnail loader before the blob files are compacted.
    virtual void StopThumbnailLoader() {}
};

// The progress popup of a long operation that a worker runs: the worker steps it once per item and stops when
// the user has cancelled it.
class ICatalogProgressPopup {
public:
    virtual ~ICatalogProgressPopup() = default;
    virtual bool IsCancelled() = 0;
    // Advances the popup by one item when its window exists.
    virtual void Step() = 0;
};

// --- Faces.
// Posted to the main window (wParam 0, lParam 0) when the face search starts, and when it has ended or was
// stopped (possibly twice for one search).
constexpr UINT WM_FACE_SEARCH_STARTED = WM_USER + 312;
constexpr UINT WM_FACE_SEARCH_ENDED = WM_USER + 313;
// Posted to the main window (wParam 0, lParam 0) once the pictures with faces are in the caches; the main
// window's handler of its move message shows them.
constexpr UINT WM_FACE_PICTURES_LOADED = 0x0003;

// The face-search progress window: the face search reports the pictures it has to search, each face it stored
// and the running number of faces.
class ICatalogFaceSearchProgress {
public:
    virtual ~ICatalogFaceSearchProgress() = default;
    virtual void SetPictureCount(int count) = 0;
    virtual void SetFaceCount(int count) = 0;
    // The JPEG crop of the face just stored; the bytes are the window's to copy during the call.
    virtual void ShowFaceImage(const BYTE* data, int length) = 0;
};

void SetCatalogFaceSearchProgress(ICatalogFaceSearchProgress* progress);
ICatalogFaceSearchProgress* GetCatalogFaceSearchProgress();
// ---

// Installs the implementation (null removes it); the caller keeps it alive while installed.
void SetCatalogMainWindow(ICatalogMainWindow* mainWindow);
void SetCatalogThumbnailPanel(ICatalogThumbnailPanel* panel);
void SetCatalogProgressPopup(ICatalogProgressPopup* popup);

// The main window when one is installed and its window exists, else null.
ICatalogMainWindow* GetCatalogMainWindow();
ICatalogThumbnailPanel* GetCatalogThumbnailPanel();
ICatalogProgressPopup* GetCatalogProgressPopup();

// Posts the message to the main window when it exists; never waits.
void PostToCatalogMainWindow(UINT message, WPARAM wParam = 0);

// Tells the user, once a run, that changes to the catalogue cannot be saved because its disk is full or its file
// is read-only; the program goes on with the catalogue as it is. Called with no database lock held.
void TellCatalogueNotWritable();
// Set once the user has been told.
extern std::atomic<bool> g_catalogueNotWritableTold;
