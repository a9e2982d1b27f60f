#pragma once
// What the album page needs of the windows around it, which live in libraries above or beside it: the left
// panel that holds it (the transfer queue, its messages, the web pictures page's table) and the main window whose
// folder and album trees take the albums and pictures dragged out of the page.

#include "CString.h"
#include "Rect.h"
#include "TransferJobs.h"
#include "WebAlbumRecords.h"

#include <map>
#include <vector>

class IWebAlbumPageHost {
public:
    virtual ~IWebAlbumPageHost() = default;
    // Hands the jobs to the transfer queue: 1 when they were queued (signed in, not empty), else 0.
    virtual int QueueDownloads(std::vector<DownloadJob> jobs) = 0;
    // A service call got no answer (message 1524 with lParam -1 to the left panel).
    virtual void ConnectionLost() = 0;
    // The albums must be loaded again (message 1535 to the left panel).
    virtual void ReloadAlbums() = 0;
    // The user's web pictures by web id, as the web pictures page holds them.
    virtual const std::map<CString, WebPictureInfo>& PictureTable() const = 0;
    // The web pictures page's operations on pictures of an open album: downloads into the user's picture folder,
    // deletion from the service, and adding them to another album.
    virtual void DownloadPictures(const std::vector<CString>& webIds) = 0;
    virtual void DeletePictures(const std::vector<CString>& webIds) = 0;
    virtual void AddPicturesToAlbum(const CString& albumId, const std::vector<CString>& webIds) = 0;
};

// A place of the main window under the dragging mouse.
struct WebAlbumDropTarget {
    enum class Kind {
        Elsewhere, // none of the main window's drop targets
        Refused, // a target that takes nothing here (no item under the mouse, a CD or removable drive ...)
        Folder, // a disk folder: the favourites tree, the folder tree or the thumbnails of a disk folder
        LocalAlbum, // a local album: the album tree or the thumbnails of an album
    };
    Kind kind = Kind::Elsewhere;
    CString target; // the folder path or the album name
};

class IWebAlbumDropSite {
public:
    virtual ~IWebAlbumDropSite() = default;
    // The target under the screen point; with mark, its tree item is painted hovered until ClearDropMarks.
    virtual WebAlbumDropTarget TargetAt(CPoint screen, bool mark) = 0;
    virtual void ClearDropMarks() = 0;
};
